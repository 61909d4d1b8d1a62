// The capability summary of one column over a million values.
#include "bench/Banco.h"
#include "core/stats/Estimadores.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using namespace kstr;

static void BM_StatHabilidad(benchmark::State& st) {
    std::vector<double> v(size_t(st.range(0)));
    std::mt19937 rnd(3);
    std::normal_distribution<double> d(25.4, 0.02);
    for (double& x : v) x = d(rnd);
    InteraccionGuion ui;
    EntornoDat e;
    e.ui = &ui;
    e.DirParam = KSTR_PLANT_TEMPLATE "/ZUL/";
    for (auto _ : st) {
        for (int subgrupo : {1, 5}) {
            ResultadoHabilidad r = Stat_Habilidad(v, "B", 25.48, 25.32, subgrupo, e);
            benchmark::DoNotOptimize(r.Cpk);
        }
    }
    st.counters["valores"] = double(v.size());
}
BENCHMARK(BM_StatHabilidad)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
