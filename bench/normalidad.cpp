// The normal probability plot's computation over 1,000,000 values (one pass with the kept
// values, the classes, the quartiles, the plotted shares and r) against one plain pass over
// the same values summing them (target: within three times; "veces" gives the ratio to the
// fastest plain pass).
#include "analysis/normal/EstNormProc.h"
#include "bench/Banco.h"
#include "platform/Interaccion.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <limits>

using namespace kstr;

namespace {

constexpr int kValores = 1000000;

const std::vector<double>& Valores() {
    static const std::vector<double> v = [] {
        std::vector<double> r;
        r.reserve(kValores);
        for (int i = 0; i < kValores; ++i) r.push_back(10.0 + double((i * 7919LL) % 201 - 100) * 0.001);
        return r;
    }();
    return v;
}

PasoValores Paso(const std::vector<double>& v) {
    return [&v](const std::function<void(double)>& f) {
        for (double x : v) f(x);
    };
}

double PasadaPlana(const PasoValores& paso) {
    double suma = 0;
    paso([&](double x) { suma += x; });
    return suma;
}

void BM_PasadaPlana(benchmark::State& st) {
    const PasoValores paso = Paso(Valores());
    for (auto _ : st) benchmark::DoNotOptimize(PasadaPlana(paso));
}
BENCHMARK(BM_PasadaPlana)->Unit(benchmark::kMillisecond);

void BM_EstNorm(benchmark::State& st) {
    const PasoValores paso = Paso(Valores());
    double plana = std::numeric_limits<double>::max();
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(PasadaPlana(paso));
        plana = std::min(plana, double(t.nsecsElapsed()));
    }
    InteraccionGuion ui;
    TablaIdioma lang;
    lang.Dimensiona(1, 100, 100);
    ColCarac col;
    col.Clave = "C01", col.Anali = "V", col.Limit = "B", col.TSubG = 5;
    GrafParmRec gp;
    EntornoDat tablas;
    tablas.ui = &ui;
    tablas.Lang = &lang;
    tablas.DirParam = KSTR_PLANT_TEMPLATE "/ZUL/";
    double total = 0;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        const ResultadoNormal r = CalculaEstNorm(paso, col, gp, tablas);
        if (r.H.n != kValores) {
            st.SkipWithError("not every value");
            break;
        }
        benchmark::DoNotOptimize(r.r);
        total += double(t.nsecsElapsed());
    }
    st.counters["veces"] = total / double(std::max<int64_t>(1, st.iterations())) / plana;
}
BENCHMARK(BM_EstNorm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return banco::CorreBancos(argc, argv); }
