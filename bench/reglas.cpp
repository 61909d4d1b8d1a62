// The run-rule engine over long series with all twelve tests on, against one pass computing
// the mean and standard deviation of the same points, both reading the chart's series array.
#include "bench/Banco.h"
#include "core/stats/ReglasCorrida.h"
#include "core/output/Series.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

using namespace kstr;

namespace {

Matriz<double> Serie(int n) {
    Matriz<double> v(n, 5);
    std::mt19937 rnd(1);
    std::normal_distribution<double> d(10, 1);
    for (int i = 1; i <= n; ++i) {
        v(i, 1) = d(rnd);
        v(i, 3) = 13.5;   // specification limits
        v(i, 4) = 6.5;
    }
    return v;
}

GrafParmRec TodasLasPruebas() {
    GrafParmRec gp;
    // The k of m of the shipped chart settings, every test switched on.
    const int km[13][2] = {{0, 0}, {1, 1}, {2, 3}, {6, 6}, {8, 8}, {4, 5}, {15, 15}, {14, 14},
                           {9, 9}, {10, 11}, {12, 14}, {14, 17}, {16, 20}};
    for (int t = 1; t <= 12; ++t) {
        const size_t e = size_t(EntradaRegla(2, t));
        gp.ReglaActiva[e] = 1;
        gp.ReglaK[e] = int16_t(km[t][0]);
        gp.ReglaM[e] = int16_t(km[t][1]);
    }
    gp.LimEspec = "E";
    return gp;
}

// Mean and standard deviation in one pass over column 1 of the array, read where it lies.
double MediaDesviacion(const Matriz<double>& v) {
    const double* x = &v(0, 1);
    const std::ptrdiff_t paso = &v(1, 1) - &v(0, 1);
    const int n = v.Puntos();
    double s = 0, ss = 0;
    for (int i = 1; i <= n; ++i) {
        s += x[i * paso];
        ss += x[i * paso] * x[i * paso];
    }
    const double m = s / n;
    return m + std::sqrt(std::max(0.0, (ss - s * m) / (n - 1)));
}

double SegundosMediaDesviacion(const Matriz<double>& v) {
    std::vector<double> t;
    for (int k = 0; k < 15; ++k) {
        auto a = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(MediaDesviacion(v));
        t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void BM_EvaluaReglas(benchmark::State& st) {
    const int n = int(st.range(0));
    const Matriz<double> v = Serie(n);
    Matriz<int32_t> bits(n, 5);
    const GrafParmRec gp = TodasLasPruebas();
    const double base = SegundosMediaDesviacion(v);
    double total = 0;
    long vueltas = 0;
    for (auto _ : st) {
        auto a = std::chrono::steady_clock::now();
        EvaluaReglas(gp, "VAR", v, 7, 10, 13, 10, 0, bits, 1, 2, "B");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
        ++vueltas;
        benchmark::DoNotOptimize(bits(n, 1));
    }
    st.SetComplexityN(n);
    st.counters["veces_media_desv"] = total / double(vueltas) / base;
    st.counters["ns_por_punto"] = total / double(vueltas) / n * 1e9;
}
BENCHMARK(BM_EvaluaReglas)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluaReglas)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_MediaDesviacion(benchmark::State& st) {
    const Matriz<double> v = Serie(int(st.range(0)));
    for (auto _ : st) benchmark::DoNotOptimize(MediaDesviacion(v));
}
BENCHMARK(BM_MediaDesviacion)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
