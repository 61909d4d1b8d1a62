// Reading a sequential settings file of many items.
#include "bench/Banco.h"
#include "platform/Texto.h"

#include <benchmark/benchmark.h>

static void BM_LectorSecuencial(benchmark::State& st) {
    QString t;
    for (int i = 0; i < 10000; ++i) t += QString("\"texto %1\",%1\r\n").arg(i);
    for (auto _ : st) {
        auto l = kstr::LectorSecuencial::DeTexto(t);
        long s = 0;
        while (!l.Fin()) { l.Texto(); s += l.Entero(); }
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_LectorSecuencial);
int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
