// Charts 22 (MIL-STD-414) and 25 (ANSI Z1.9) on a variables column of a sheet of 100,000
// rows, redrawn by their windows: the plan from its table file, the sample window of the
// newest n values, the analysis query, mean and deviation, the estimates, the OC curve and
// the page with its header, against the plain analysis query of the same sample window read
// alone (target: within 2 times; "veces" gives the ratio, "mejor" that of the fastest
// redraw). The second argument is 0 for 414, 1 for Z1.9.
#include "analysis/sampling/Mues414.h"
#include "bench/MuestreoBanco.h"

#include <benchmark/benchmark.h>

using namespace kstr;
using namespace kstr::banco;

namespace {

void BM_Mues414(benchmark::State& st) {
    const bool z19 = st.range(1) != 0;
    VentanaBanco<Mues414> d(int(st.range(0)), z19 ? 25 : 22, [](KstrContexto& ctx) {
        ctx.Hoja.Columnas[1].Anali = "V";
        ctx.GrafParm.Lote414 = 600000, ctx.GrafParm.Nivel414 = "V", ctx.GrafParm.NCA414 = 1.0f;      // n 200
        ctx.GrafParm.LoteZ19 = 600000, ctx.GrafParm.NivelZ19 = "III", ctx.GrafParm.NCAZ19 = 1.0f;    // n 200
    });
    if (d.v && d.v->Res.Muestra.Cuenta != 200) {
        st.SkipWithError(qPrintable("not 200 values: " + d.p.ui.Textos().join(" | ")));
        return;
    }
    ComparaConConsulta(st, d);
}
BENCHMARK(BM_Mues414)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return CorreBancos(argc, argv, [] { Plantas().clear(); });
}
