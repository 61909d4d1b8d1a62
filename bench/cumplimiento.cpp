// The compliance report. Its statistics over 100,000 values of 20 sheets, against one plain
// read of the same rows (target: within 2.5 times); and the first preview page of a BR5 of
// 100,000 rows against one of 1,000 rows (target: within 3 times, rows being read only up
// to the page shown).
#include "bench/Banco.h"
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "core/stats/TablasEstadisticas.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "reports/CumplenProc.h"

#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace kstr;

namespace {

constexpr int kHojas = 20, kPorHoja = 5000;
const QDateTime kInicio(QDate(2024, 1, 1), QTime(0, 0));

// Twenty sheets of 5,000 rows each (a date a minute apart, a log text now and then, one value).
struct Hojas {
    QTemporaryDir dir;
    std::vector<QString> rutas;
    Hojas() {
        for (int h = 0; h < kHojas; ++h) {
            const QString ruta = dir.path() + QString("/H%1.mdb").arg(h);
            CreaModeloHoja(ruta);
            ado::Connection c;
            c.Open(ConnStr(ConexionRec{}, kJet4, ruta));
            c.Execute("ALTER TABLE Datos ADD [X] DOUBLE");
            c.BeginTrans();
            for (int i = 0; i < kPorHoja; ++i)
                c.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR, BITACORA, X) VALUES (?, 1, 'A', ?, ?)",
                          {kInicio.addSecs(60 * i), i % 50 == 0 ? QVariant("@X <RA> 1") : QVariant(),
                           5.0 + (i % 17) * 0.1});
            c.CommitTrans();
            rutas.push_back(ruta);
        }
    }
};
Hojas& LasHojas() {
    static Hojas h;
    return h;
}

const QString kConsulta = "Select N, Fecha, Bitacora, X from Datos order by Fecha,N";

void BM_LecturaSola(benchmark::State& st) {
    Hojas& h = LasHojas();
    for (auto _ : st) {
        long n = 0;
        for (const QString& r : h.rutas) {
            ado::Connection c;
            c.Open(ConnStr(ConexionRec{}, kJet4, r));
            ado::Recordset rs;
            rs.Open(kConsulta, c);
            for (; !rs.Eof(); rs.MoveNext())
                for (int i = 0; i < rs.FieldCount(); ++i) n += rs.Value(i).isValid();
        }
        benchmark::DoNotOptimize(n);
    }
}

void BM_Estadisticas(benchmark::State& st) {
    Hojas& h = LasHojas();
    EntornoDat e;
    e.DirParam = QString(KSTR_PLANT_TEMPLATE) + "/ZUL/";
    const ArchivoDat ktacnt = AbreKTacnt(e);
    // Limits that change twice over each sheet.
    TablaSpecsRec t;
    t.Columna.resize(2);
    for (int k = 2; k >= 0; --k)
        t.Columna[1].push_back({kInicio.addSecs(60 * k * kPorHoja / 3), 4.0 + k * 0.01, 5.5, 7.0, 4.5, 5.5, 6.5});
    cumplen::Carac c;
    c.Clave = "X";
    for (auto _ : st) {
        size_t resultados = 0;
        for (const QString& r : h.rutas) {
            ado::Connection cnx;
            cnx.Open(ConnStr(ConexionRec{}, kJet4, r));
            ado::Recordset rs;
            rs.Open(kConsulta, cnx);
            cumplen::Tramos tr(c, t, 1, ktacnt);
            for (; !rs.Eof(); rs.MoveNext()) tr.Toma(cumplen::FechaDe(rs.Value(1)), rs.Value(2), rs.Value(3));
            resultados += tr.Termina().size();
        }
        if (resultados != size_t(3 * kHojas)) st.SkipWithError("unexpected stretches");
        benchmark::DoNotOptimize(resultados);
    }
}

// A work database whose BR5 holds `filas` rows, made once per size.
struct Trabajo {
    QTemporaryDir dir;
    ado::Connection cnx;
    explicit Trabajo(int filas) {
        const QString ruta = dir.path() + "/KSTRWORK.MDB";
        CreaBaseTrabajo(ruta, QString());
        cnx.Open(ConnStr(ConexionRec{}, kJet4, ruta));
        cumplen::PreparaBR5(cnx, kJet4);
        cnx.BeginTrans();
        ado::Recordset rs;
        rs.Open("Select * from BR5", cnx);
        cumplen::ResultadoTramo r;
        r.n = 10, r.Media = 5, r.DesvStd = 0.5, r.pDentroControl = 90, r.pDentroEspec = 95, r.Cpk = 1.2, r.Ppk = 1.1;
        for (int i = 0; i < filas; ++i)
            cumplen::Grabar(rs, {"F1 Formato", QString("M%1 Maquina").arg(i % 7), QString("P%1 Producto").arg(i / 500),
                                 "Producto", cumplen::TextoCaracteristica(i % 90 + 1, QString("C%1").arg(i % 90)), r});
        rs.Close();
        cnx.CommitTrans();
    }
};
Trabajo& De(int filas) {
    static std::map<int, std::unique_ptr<Trabajo>> t;
    auto& p = t[filas];
    if (!p) p = std::make_unique<Trabajo>(filas);
    return *p;
}

void BM_PrimeraPaginaBR5(benchmark::State& st) {
    Trabajo& w = De(int(st.range(0)));
    const rep::Definicion d = cumplen::DefinicionBR5();
    const rep::Consulta q = rep::ArmaConsulta(d, {}, {{"BR5.Caracteristica", false}});
    for (auto _ : st) {
        rep::Paginador p(d, rep::EncabezadosDe(d, [](const QString&) { return QString("x"); }), w.cnx, q);
        QImage img(int(p.Ancho() * 96 / 72), int(p.Alto() * 96 / 72), QImage::Format_RGB32);
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        img.fill(Qt::white);
        ObjSalida o(&img);
        p.Dibuja(1, o);
        o.Termina();
    }
}

}  // namespace

BENCHMARK(BM_LecturaSola)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Estadisticas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrimeraPaginaBR5)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
