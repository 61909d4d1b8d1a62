// Chart 24 (MIL-STD-1916) on a sheet of 100,000 rows, redrawn by its window: the plan from
// its table file, the sample window of the newest n values, the analysis query, the count of
// defectives (attributes) or the criteria (variables), the OC curve and the page with its
// header, against the plain analysis query of the same sample window read alone (target:
// within 2 times; "veces" gives the ratio, "mejor" that of the fastest redraw). The second
// argument is 0 for the attributes plan (n 8192), 1 for the variables plan (n 86).
#include "analysis/sampling/Mues1916.h"
#include "bench/MuestreoBanco.h"

#include <benchmark/benchmark.h>

using namespace kstr;
using namespace kstr::banco;

namespace {

void BM_Mues1916(benchmark::State& st) {
    const bool variables = st.range(1) != 0;
    VentanaBanco<Mues1916> d(int(st.range(0)), 24, [variables](KstrContexto& ctx) {
        ctx.Hoja.Columnas[1].Anali = variables ? "V" : "A";
        // The largest plans: letter E, level VII tightened (column T).
        ctx.GrafParm.Lote1916 = 600000, ctx.GrafParm.NivelVerif1916 = 7, ctx.GrafParm.Etapa1916 = "A";
    });
    const long esperados = variables ? 86 : 8192;
    const long leidos = !d.v ? 0 : variables ? d.v->ResVar.Muestra.Cuenta : d.v->ResAtr.Conteo.Cuenta;
    if (d.v && leidos != esperados) {
        st.SkipWithError(qPrintable("not " + QString::number(esperados) + " values: " + d.p.ui.Textos().join(" | ")));
        return;
    }
    ComparaConConsulta(st, d);
}
BENCHMARK(BM_Mues1916)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return CorreBancos(argc, argv, [] { Plantas().clear(); });
}
