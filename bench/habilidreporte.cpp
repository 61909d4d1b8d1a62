// The capability report's sheets: 20 sheets of 4 columns, 20,000 samples each 30 s apart (all
// in one week), read over the first 10,000 and over all 20,000 rows. Each sheet is read by
// its sample query and written as a "Cp's" or a "Semanal" section, against one plain read of
// the same rows summing each column in the same run. Targets: "Cp's" within 2.5 times the
// plain read, "Semanal" within 3 times; twice the rows within 2.2 times the time (processor
// time of the thread, counters "veces" and "doble").
#include "bench/Banco.h"

#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "core/sheet/ColumnaCarac.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "reports/RHabilidProc.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>
#include <functional>
#include <map>
#include <memory>

using namespace kstr;

namespace {

constexpr int kHojas = 20, kFilas = 20000;
const QStringList kColumnas{"DIAM", "LARGO", "PESO", "ANCHO"};
const QDateTime kInicio(QDate(2024, 1, 3), QTime(0, 0));

struct Plant {
    Plant() {
        const QString modelo = dir.path() + "/MDBBASICA.MDB";
        CreaModeloHoja(modelo);
        for (int s = 0; s < kHojas; ++s) {
            const QString ruta = dir.path() + QString("/H%1.mdb").arg(s);
            QFile::copy(modelo, ruta);
            QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
            ado::Connection h;
            h.Open(ConnStr(ConexionRec{}, kJet4, ruta));
            for (const QString& k : kColumnas) h.Execute("ALTER TABLE Datos ADD [" + k + "] DOUBLE");
            h.BeginTrans();
            for (int i = 0; i < kFilas; ++i) {
                const double d = ((i * 7 + s) % 21 - 10) * 0.001;
                h.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR, BITACORA, FLAGS, DIAM, LARGO, PESO, ANCHO) "
                          "VALUES (?, 1, 'ADMIN', ?, 0, ?, ?, ?, ?)",
                          {kInicio.addSecs(qint64(i) * 30), i % 97 ? QVariant() : QVariant("@DIAM <RA>"), 10.0 + d,
                           50.0 + 3 * d, 30.0 + 10 * d, 5.0 + 2 * d});
            }
            h.CommitTrans();
            hojas << ruta;
        }
        int col = 0;
        for (const QString& k : kColumnas) {
            ColCarac c;
            c.Clave = k;
            c.Anali = "V";
            c.Limit = "B";
            c.TSubG = int16_t(col % 2 ? 1 : 5);
            c.Posic = int16_t(++col);
            c.Decim = 3;
            c.FmtDato = FmtDatoDe(3);
            c.FmtEstad = FmtEstadDe(3);
            columnas.push_back({col, c});
        }
        specs.Columna.resize(kColumnas.size() + 1);
        for (size_t i = 1; i <= size_t(kColumnas.size()); ++i)
            specs.Columna[i] = {{QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 0, 30, 60, 0, 30, 60}};
        lang.Dimensiona(1, 30, 40);
        e.DirParam = KSTR_PLANT_TEMPLATE "/ZUL/";
        e.ui = &ui;
    }
    QString Consulta() const {
        return "SELECT N, FECHA, BITACORA, [DIAM], [LARGO], [PESO], [ANCHO] FROM Datos WHERE FECHA >= ? AND FECHA <= ? "
               "ORDER BY FECHA, N";
    }
    QTemporaryDir dir;
    QStringList hojas;
    std::vector<ColumnaHabilid> columnas;
    TablaSpecsRec specs;
    TablaIdioma lang;
    InteraccionGuion ui;
    EntornoDat e;
};

std::unique_ptr<Plant>& LaPlanta() {
    static std::unique_ptr<Plant> p;
    if (!p) p = std::make_unique<Plant>();
    return p;
}

QDateTime Fin(int filas) { return kInicio.addSecs(qint64(filas - 1) * 30); }

void LecturaPlana(Plant& p, int filas) {
    for (const QString& ruta : p.hojas) {
        ado::Connection h;
        h.Open(ConnStr(ConexionRec{}, kJet4, ruta));
        ado::Recordset rs;
        rs.Open(p.Consulta(), h, {kInicio, Fin(filas)});
        double suma[4] = {0, 0, 0, 0};
        for (; !rs.Eof(); rs.MoveNext())
            for (int j = 0; j < 4; ++j) suma[j] += rs.Value(3 + j).toDouble();
        benchmark::DoNotOptimize(suma);
    }
}

void Informe(Plant& p, int filas, TipoHabilid tipo) {
    PaginaHabilid pg;
    pg.Tipo = tipo;
    pg.Lang = &p.lang;
    pg.Inicio = kInicio;
    QString pagina;
    QTextStream f(&pagina);
    for (const QString& ruta : p.hojas) {
        ado::Connection h;
        h.Open(ConnStr(ConexionRec{}, kJet4, ruta));
        ado::Recordset rs;
        rs.Open(p.Consulta(), h, {kInicio, Fin(filas)});
        HojaHabilid hoja(p.columnas, tipo, p.specs, kInicio);
        LeeFilasHabilid(rs, hoja);
        SeccionHabilid(f, pg, {"P1", "", "M1", ""}, hoja.Figuras(pg.Base, p.e));
    }
    f.flush();
    benchmark::DoNotOptimize(pagina);
}

std::map<int, double> plana;                         // seconds of one plain read by rows
std::map<std::pair<int, int>, double> informe;       // seconds by (kind, rows)

// Seconds of this thread's processor time: the machine may be shared, and the work runs on
// this one thread.
double Cpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double Mide(const std::function<void()>& f, benchmark::State& st) {
    const double t0 = Cpu();
    for (auto _ : st) f();
    return (Cpu() - t0) / double(std::max<int64_t>(1, st.iterations()));
}

void BM_LecturaPlana(benchmark::State& st) {
    Plant& p = *LaPlanta();
    const int filas = int(st.range(0));
    plana[filas] = Mide([&] { LecturaPlana(p, filas); }, st);
    st.counters["filas"] = double(filas) * kHojas;
}
BENCHMARK(BM_LecturaPlana)->Arg(kFilas / 2)->Arg(kFilas)->Unit(benchmark::kMillisecond);

void BM_Informe(benchmark::State& st) {
    Plant& p = *LaPlanta();
    const int tipo = int(st.range(0)), filas = int(st.range(1));
    if (!plana.count(filas)) {
        const double t0 = Cpu();
        LecturaPlana(p, filas);
        plana[filas] = Cpu() - t0;
    }
    const double una = Mide([&] { Informe(p, filas, TipoHabilid(tipo)); }, st);
    informe[{tipo, filas}] = una;
    st.SetLabel(tipo == int(TipoHabilid::Cps) ? "Cp's" : "Semanal");
    st.counters["veces"] = una / plana[filas];
    if (informe.count({tipo, kFilas / 2}) && filas == kFilas) st.counters["doble"] = una / informe[{tipo, kFilas / 2}];
}
BENCHMARK(BM_Informe)
    ->Args({int(TipoHabilid::Cps), kFilas / 2})
    ->Args({int(TipoHabilid::Cps), kFilas})
    ->Args({int(TipoHabilid::Semanal), kFilas / 2})
    ->Args({int(TipoHabilid::Semanal), kFilas})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kstr::banco::CorreBancos(argc, argv, [] { LaPlanta().reset(); });
}
