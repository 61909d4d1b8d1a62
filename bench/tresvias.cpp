// The three-way chart's computation of 100,000 subgroups of five, with the limit history,
// the run rules of the limits on its three series and the capability, against one plain
// pass over the same rows that computes each subgroup's mean and range into two arrays
// (target: within two times; the counter "veces" gives the ratio of the mean computation to the
// fastest plain pass, "mejor" that of the fastest computation, like with like). And the
// computation on 10,000 to 1,000,000 subgroups, which must grow linearly.
#include "bench/PlantaBanco.h"
#include "charts/G3DProc.h"
#include "core/stats/ReglasCorrida.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <limits>

using namespace kstr;
using namespace kstr::banco;

namespace {

constexpr int kSubgrupos = 100000, kN = 5;

std::vector<FilaGVar> Filas(int subgrupos) {
    std::vector<FilaGVar> f(size_t(subgrupos) * kN);
    const QDateTime inicio(QDate(2023, 1, 1), QTime(0, 0));
    for (size_t i = 0; i < f.size(); ++i) {
        f[i].N = int32_t(i + 1);
        f[i].FechaV = inicio.addSecs(qint64(i) * 60);
        f[i].Valor = 10.0 + double((i * 7) % 21) * 0.01;
    }
    return f;
}

struct Carta {
    ColCarac col;
    TablaSpecsRec specs;
    GrafParmRec gp;
    Carta() {
        col.Clave = "C01";
        col.TSubG = kN;
        col.Etapa = "H";
        col.Limit = "B";
        specs.Columna.resize(2);
        specs.Columna[1].push_back(HistEsp{QDateTime(QDate(2020, 1, 1), QTime(0, 0)), 9.5, 10.1, 10.7, 9.9, 10.1, 10.3});
        gp.Alarmas = "S";
        for (int clase : {2, 3, 4}) gp.ReglaActiva[size_t(EntradaRegla(clase, 1))] = 1;
    }
    double Calcula(const std::vector<FilaGVar>& filas) {
        ParamG3D p;
        p.Col = &col;
        p.Specs = &specs;
        p.FechaFin = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
        gp.PuntosGrafica = 0;
        // As the window does: each drawing computes into the result of the one before.
        CalculaG3D(filas, p, gp, r);
        return r.Indice + r.Tramos.front().k;
    }
    ResultadoG3D r;
};

// One plain pass: the mean and range of every subgroup, as a chart needs them.
double PasadaPlana(const std::vector<FilaGVar>& filas) {
    std::vector<double> medias, rangos;
    medias.reserve(filas.size() / kN + 1);
    rangos.reserve(filas.size() / kN + 1);
    double sx = 0, mn = 1e300, mx = -1e300;
    int i = 0;
    for (const FilaGVar& f : filas) {
        if (!f.Valor) continue;
        const double x = *f.Valor;
        sx += x;
        mn = std::min(mn, x), mx = std::max(mx, x);
        if (++i % kN == 0) {
            medias.push_back(sx / kN);
            rangos.push_back(mx - mn);
            sx = 0, mn = 1e300, mx = -1e300;
        }
    }
    return medias.back() + rangos.back() + double(medias.size());
}

void BM_PasadaPlana(benchmark::State& st) {
    const std::vector<FilaGVar> filas = Filas(kSubgrupos);
    for (auto _ : st) benchmark::DoNotOptimize(PasadaPlana(filas));
}
BENCHMARK(BM_PasadaPlana)->Unit(benchmark::kMillisecond);

void BM_TresVias(benchmark::State& st) {
    const std::vector<FilaGVar> filas = Filas(kSubgrupos);
    Carta c;
    double plana = std::numeric_limits<double>::max();
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(PasadaPlana(filas));
        plana = std::min(plana, double(t.nsecsElapsed()));
    }
    double total = 0, mejor = std::numeric_limits<double>::max();
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(c.Calcula(filas));
        const double d = double(t.nsecsElapsed());
        total += d;
        mejor = std::min(mejor, d);
    }
    st.counters["veces"] = total / double(std::max<int64_t>(1, st.iterations())) / plana;
    st.counters["mejor"] = mejor / plana;
}
BENCHMARK(BM_TresVias)->Unit(benchmark::kMillisecond);

void BM_TresViasCrece(benchmark::State& st) {
    const int subgrupos = int(st.range(0));
    const std::vector<FilaGVar> filas = Filas(subgrupos);
    Carta c;
    for (auto _ : st) benchmark::DoNotOptimize(c.Calcula(filas));
    st.SetComplexityN(subgrupos);
}
BENCHMARK(BM_TresViasCrece)->Arg(10000)->Arg(100000)->Arg(1000000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return CorreBancos(argc, argv); }
