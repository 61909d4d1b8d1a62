// The capability summary across a plant of 40 sheets (format F1 on machines M1, M2 and
// twenty products) of 5,000 samples each, over two periods, against one SUM query per sheet
// and period over the same columns. Target: the summary within 3 times the plain queries.
#include "bench/Banco.h"
#include "bench/PlantaF1.h"

#include "analysis/capability/HabilColProc.h"
#include "platform/ado/Recordset.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kstr;

namespace {

constexpr int kFilas = 5000, kProductos = 20;
const QStringList kMaquinas{"M1", "M2"};

QString Producto(int i) { return QString("P%1").arg(i, 2, 10, QChar('0')); }

struct Plant : banco::PlantaF1 {
    Plant() {
        for (int p = 1; p <= kProductos; ++p)
            for (const QString& hoja : Liga(Producto(p), kMaquinas))
                Llena(hoja, kFilas, [p](int i) { return ((i * 7 + p) % 21 - 10) * 0.001; });
        e.Hoja.ui = &ui;
        e.Hoja.Lang = &lang;
        e.Hoja.Cnx = &c;
        e.Hoja.CnxConf = &conf;
        e.Hoja.Visores = &visores;
        e.Hoja.DirPrograma = raiz;
        e.GrafParm = &gp;
        e.SeleData = &sd;
        e.Formatos = {"F1"};
        e.Maquinas = kMaquinas;
        for (int p = 1; p <= kProductos; ++p) e.Productos << Producto(p);
        // Two periods of about two weeks each; the third off.
        sd.FechaIni = QDateTime(QDate(2024, 1, 1), QTime(0, 0)), sd.FechaFin = QDateTime(QDate(2024, 1, 17), QTime(0, 0));
        sd.FechaIni2 = QDateTime(QDate(2024, 1, 18), QTime(0, 0)), sd.FechaFin2 = QDateTime(QDate(2024, 2, 4), QTime(0, 0));
        sd.FechaIni3 = sd.FechaFin3 = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
        gp.HabFuera = 1;
    }
    VisoresRec visores;
    GrafParmRec gp;
    SeleDataRec sd;
    EntornoHabil e;
};

std::unique_ptr<Plant>& LaPlanta() {
    static std::unique_ptr<Plant> p;
    if (!p) p = std::make_unique<Plant>();
    return p;
}

double plana = 0;   // seconds of one pass of the plain queries

void SumasPlanas(Plant& p) {
    const PeriodosHabil per = PeriodosDe(p.sd);
    for (const QString& m : kMaquinas)
        for (int k = 1; k <= kProductos; ++k) {
            ado::Connection h;
            h.Open(ConnStr(p.c, kJet4, p.Hoja(m, Producto(k))));
            for (int i : {1, 2}) {
                ado::Recordset rs;
                rs.Open("SELECT SUM(DIAM), SUM(LARGO), SUM(PESO), SUM(RAYAS) FROM Datos WHERE FECHA >= ? AND FECHA <= ?", h,
                        {per[size_t(i)].Desde(), per[size_t(i)].Hasta()});
                benchmark::DoNotOptimize(rs.Value(0));
            }
        }
}

void BM_SumasPlanas(benchmark::State& st) {
    Plant& p = *LaPlanta();
    QElapsedTimer t;
    t.start();
    for (auto _ : st) SumasPlanas(p);
    plana = t.nsecsElapsed() / 1e9 / double(std::max<int64_t>(1, st.iterations()));
}
BENCHMARK(BM_SumasPlanas)->Unit(benchmark::kMillisecond);

void BM_SumarioHabilidad(benchmark::State& st) {
    Plant& p = *LaPlanta();
    if (plana <= 0) {
        QElapsedTimer t;
        t.start();
        SumasPlanas(p);
        plana = t.nsecsElapsed() / 1e9;
    }
    QElapsedTimer t;
    t.start();
    int hojas = 0;
    for (auto _ : st) {
        const ResultadoHabil r = CalculaHabil(p.e);
        hojas = r.Hojas;
        benchmark::DoNotOptimize(r.CuentaCp[1][1]);
    }
    const double una = t.nsecsElapsed() / 1e9 / double(std::max<int64_t>(1, st.iterations()));
    st.counters["hojas"] = hojas;
    st.counters["veces"] = una / plana;
}
BENCHMARK(BM_SumarioHabilidad)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kstr::banco::CorreBancos(argc, argv, [] { LaPlanta().reset(); });
}
