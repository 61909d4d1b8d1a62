// The EWMA computation on individual values, as a chart window redraws it (on the storage of
// its last draw), against one plain pass over the same rows that keeps their mean and mean
// moving range (target: within two times on 1,000,000 values; the counter "veces" gives the
// ratio to the fastest plain pass, "mejor" that of the fastest computation, "primera" that of
// a first draw on fresh storage, all in processor time of the thread), and the
// computation on 10,000 to 1,000,000 values, which must grow linearly.
#include "bench/PlantaBanco.h"
#include "charts/EWMAProc.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

using namespace kstr;

namespace {

// Processor time of this thread, so that other programs running on the machine do not count.
double Cpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

std::vector<FilaGVar> Filas(size_t n) {
    std::vector<FilaGVar> filas(n);
    const QDateTime inicio(QDate(2023, 1, 1), QTime(0, 0));
    for (size_t i = 0; i < n; ++i) {
        filas[i].N = int32_t(i + 1);
        filas[i].FechaV = inicio;
        filas[i].Valor = 10.0 + double((i * 7) % 21) * 0.01;
        if (i % 1000 == 0) filas[i].Bitacora = QString("@C01 (revisado)");
    }
    return filas;
}

// One plain pass: the mean and the mean moving range of the rows' values.
double PasadaPlana(const std::vector<FilaGVar>& filas) {
    double suma = 0, sumaMR = 0, previo = 0;
    long k = 0;
    for (const FilaGVar& f : filas) {
        if (!f.Valor) continue;
        const double x = *f.Valor;
        if (k > 0) sumaMR += std::fabs(x - previo);
        previo = x;
        suma += x;
        ++k;
    }
    return suma / double(k) + sumaMR / double(k - 1);
}

struct Carta {
    ColCarac col;
    GrafParmRec gp;
    Carta() {
        col.Clave = "C01";
        col.TSubG = 1;
        col.Etapa = "H";
        col.Limit = "B";
        gp.Alarmas = "S";
        gp.LambdaEWMA = 0.2;
    }
    ResultadoEWMA r;
    double Calcula(const std::vector<FilaGVar>& filas) {
        ParamEWMA p;
        p.Col = &col;
        gp.PuntosGrafica = 0;
        CalculaEWMA(filas, p, gp, r);
        return r.LSC;
    }
};

void BM_PasadaPlana(benchmark::State& st) {
    const std::vector<FilaGVar> filas = Filas(1000000);
    for (auto _ : st) benchmark::DoNotOptimize(PasadaPlana(filas));
}
BENCHMARK(BM_PasadaPlana)->Unit(benchmark::kMillisecond);

void BM_EWMAContraPasada(benchmark::State& st) {
    const std::vector<FilaGVar> filas = Filas(1000000);
    Carta c;
    double plana = std::numeric_limits<double>::max();
    for (int i = 0; i < 5; ++i) {
        const double t = Cpu();
        benchmark::DoNotOptimize(PasadaPlana(filas));
        plana = std::min(plana, Cpu() - t);
    }
    double t0 = Cpu();
    benchmark::DoNotOptimize(c.Calcula(filas));
    const double primera = Cpu() - t0;
    double total = 0, mejor = std::numeric_limits<double>::max();
    for (auto _ : st) {
        const double t = Cpu();
        benchmark::DoNotOptimize(c.Calcula(filas));
        const double d = Cpu() - t;
        total += d;
        mejor = std::min(mejor, d);
    }
    st.counters["veces"] = total / double(std::max<int64_t>(1, st.iterations())) / plana;
    st.counters["primera"] = primera / plana;
    st.counters["mejor"] = mejor / plana;
}
BENCHMARK(BM_EWMAContraPasada)->Unit(benchmark::kMillisecond);

void BM_CalculoEWMA(benchmark::State& st) {
    const std::vector<FilaGVar> filas = Filas(size_t(st.range(0)));
    Carta c;
    for (auto _ : st) benchmark::DoNotOptimize(c.Calcula(filas));
    st.SetComplexityN(st.range(0));
}
BENCHMARK(BM_CalculoEWMA)->Arg(10000)->Arg(100000)->Arg(1000000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return banco::CorreBancos(argc, argv); }
