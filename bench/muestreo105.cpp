// Chart 23 on an attribute column of a sheet of 100,000 rows, redrawn by its window: the
// MIL-STD-105 plan from its table file, the sample window of the newest n values, the
// analysis query, the count, the OC curve and the page with its header, against the plain
// analysis query of the same sample window read alone (target: within 2 times; "veces" gives
// the ratio, "mejor" that of the fastest redraw), and the same on a sheet of 1,000 rows
// (target: the two redraws within 1.5 times of each other; compare the two BM_Mues105 times).
#include "bench/MuestreoBanco.h"

#include <benchmark/benchmark.h>

using namespace kstr;
using namespace kstr::banco;

namespace {

void BM_Mues105(benchmark::State& st) {
    VentanaBanco<Mues105> d(int(st.range(0)), 23, [](KstrContexto& ctx) {
        ctx.Hoja.Columnas[1].Anali = "A";
        ctx.GrafParm.Lote105 = 5000, ctx.GrafParm.Nivel105 = "II", ctx.GrafParm.NCA105 = 0.65f;   // n 200
    });
    if (d.v && d.v->Res.Conteo.Cuenta != 200) {
        st.SkipWithError(qPrintable("not 200 values: " + d.p.ui.Textos().join(" | ")));
        return;
    }
    ComparaConConsulta(st, d);
}
BENCHMARK(BM_Mues105)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return CorreBancos(argc, argv, [] { Plantas().clear(); });
}
