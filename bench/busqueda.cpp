// The general search over 50 sheets of 2,000 rows (format F1 on machines M1, M2 and 25
// products) against one plain read of the same rows; and a workbook template filled with the
// values of 100,000 records ("VR_" names) against writing the same values as tab text.
// Targets: the search within 3 times the plain read, the filling within 5 times the text;
// both linear (twice the rows within 2.2 times).
#include "bench/Banco.h"
#include "bench/PlantaF1.h"

#include "platform/ado/Recordset.h"
#include "core/stats/TablasEstadisticas.h"
#include "platform/office/Libro.h"
#include "reports/DialBuscGProc.h"
#include "reports/InformeLibro.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <zip.h>

using namespace kstr;

namespace {

constexpr int kProductos = 25;
const QStringList kMaquinas{"M1", "M2"};
QString Producto(int i) { return QString("Q%1").arg(i, 2, 10, QChar('0')); }

struct Plant : banco::PlantaF1 {
    explicit Plant(int filas) {
        for (int p = 1; p <= kProductos; ++p)
            for (const QString& hoja : Liga(Producto(p), kMaquinas))
                Llena(hoja, filas, [p](int i) { return ((i * 7 + p) % 21 - 10) * 0.001; });
        e.Hoja.ui = &ui;
        e.Hoja.Lang = &lang;
        e.Hoja.Cnx = &c;
        e.Hoja.CnxConf = &conf;
        e.Hoja.DirPrograma = raiz;
        e.Areas = [](double zl, double zu) {
            auto a = [](double z) { return 0.5 * std::erf(z / std::sqrt(2.0)); };
            return AreasNormales{a(zl) + a(zu), 0.5 - a(zl), 0.5 - a(zu)};
        };
        p.Columna = "DIAM";
        p.Desde = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
        p.Hasta = p.Desde.addYears(5);
        p.Formatos = {"F1"};
        p.Maquinas = kMaquinas;
        for (int k = 1; k <= kProductos; ++k) p.Productos << Producto(k);
    }
    EntornoBusqueda e;
    ParamBusqueda p;
};

Plant& LaPlanta(int filas) {
    static std::map<int, std::unique_ptr<Plant>> p;
    auto& x = p[filas];
    if (!x) x = std::make_unique<Plant>(filas);
    return *x;
}

std::map<int, double> plana;   // seconds of one plain read, by rows a sheet

void LecturaPlana(Plant& p) {
    for (const QString& m : kMaquinas)
        for (int k = 1; k <= kProductos; ++k) {
            ado::Connection h;
            h.Open(ConnStr(p.c, kJet4, p.Hoja(m, Producto(k))));
            ado::Recordset rs;
            rs.Open("SELECT * FROM Datos WHERE FECHA >= ? AND FECHA <= ?", h, {p.p.Desde, p.p.Hasta});
            double suma = 0;
            for (; !rs.Eof(); rs.MoveNext())
                for (int i = 0; i < rs.FieldCount(); ++i) benchmark::DoNotOptimize(suma += rs.Value(i).toDouble());
        }
}

void BM_LecturaPlana(benchmark::State& st) {
    Plant& p = LaPlanta(int(st.range(0)));
    QElapsedTimer t;
    t.start();
    for (auto _ : st) LecturaPlana(p);
    plana[int(st.range(0))] = t.nsecsElapsed() / 1e9 / double(std::max<int64_t>(1, st.iterations()));
}
BENCHMARK(BM_LecturaPlana)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_Busqueda(benchmark::State& st) {
    const int filas = int(st.range(0));
    Plant& p = LaPlanta(filas);
    if (plana[filas] <= 0) {
        QElapsedTimer t;
        t.start();
        LecturaPlana(p);
        plana[filas] = t.nsecsElapsed() / 1e9;
    }
    QElapsedTimer t;
    t.start();
    long n = 0;
    for (auto _ : st) {
        const ResultadoBusqueda r = Busca(p.p, p.e);
        n = r.Filas();
        benchmark::DoNotOptimize(r.Estad.back().Media);
    }
    const double una = t.nsecsElapsed() / 1e9 / double(std::max<int64_t>(1, st.iterations()));
    st.counters["filas"] = double(n);
    st.counters["veces"] = una / plana[filas];
}
BENCHMARK(BM_Busqueda)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// ---- the workbook

// A template of one sheet with the name VR_DIAM on A2, written as a workbook program would.
QString Plantilla(const QString& ruta) {
    const std::map<std::string, std::string> partes = {
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Datos" sheetId="1" r:id="rId1"/></sheets><definedNames><definedName name="VR_DIAM">Datos!$A$2</definedName></definedNames></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>DIAM</t></is></c></row></sheetData></worksheet>)"},
        {"xl/styles.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="1"><font/></fonts><fills count="1"><fill/></fills><borders count="1"><border/></borders><cellStyleXfs count="1"><xf/></cellStyleXfs><cellXfs count="1"><xf/></cellXfs></styleSheet>)"},
    };
    int e = 0;
    zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &e);
    for (const auto& [n, t] : partes)
        zip_file_add(z, n.c_str(), zip_source_buffer(z, t.data(), t.size(), 0), ZIP_FL_OVERWRITE);
    zip_close(z);
    return ruta;
}

ResultadoBusqueda Resultado(int filas) {
    ResultadoBusqueda r;
    r.Columnas.resize(11);
    r.Columnas[10].Clave = "DIAM";
    r.Columnas[10].Anali = "V";
    r.Valores.assign(size_t(filas) + 1, std::vector<QVariant>(11));
    for (int f = 1; f <= filas; ++f) r.Valores[size_t(f)][10] = 10.0 + (f % 97) * 0.001;
    r.Estad.resize(11);
    return r;
}

std::map<int, double> texto;

void BM_TextoPlano(benchmark::State& st) {
    const int filas = int(st.range(0));
    const ResultadoBusqueda r = Resultado(filas);
    QTemporaryDir d;
    QElapsedTimer t;
    t.start();
    for (auto _ : st) {
        QByteArray b;
        for (int f = 1; f <= filas; ++f) b += QByteArray::number(r.Valores[size_t(f)][10].toDouble(), 'g', 17) + "\t\n";
        QFile o(d.filePath("x.txt"));
        o.open(QIODevice::WriteOnly);
        o.write(b);
    }
    texto[filas] = t.nsecsElapsed() / 1e9 / double(std::max<int64_t>(1, st.iterations()));
}
BENCHMARK(BM_TextoPlano)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_LlenaLibro(benchmark::State& st) {
    const int filas = int(st.range(0));
    const ResultadoBusqueda r = Resultado(filas);
    QTemporaryDir d;
    const QString plantilla = Plantilla(d.filePath("Plantilla.xlsx"));
    QElapsedTimer t;
    t.start();
    for (auto _ : st) {
        office::Libro l(plantilla);
        FuenteLibro f;
        f.Resultado = &r;
        LlenaLibro(l, f);
        l.GuardaComo(d.filePath("Copia.xlsx"));
    }
    const double una = t.nsecsElapsed() / 1e9 / double(std::max<int64_t>(1, st.iterations()));
    if (texto[filas] > 0) st.counters["veces"] = una / texto[filas];
}
BENCHMARK(BM_LlenaLibro)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
