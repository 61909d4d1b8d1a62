// Opening a data sheet of 30 characteristics in the main window, from the format's choice up
// to the first painted grid standing on the add-new row: a sheet of 100,000 rows against one
// of 1,000 (the target: at most twice as long, since the grid reads only the rows it shows).
// Each run closes the sheet and opens it again, as choosing the format again does; the
// opening's fixed one-second pause is passed at once by the benchmark's clock.
#include "bench/PlantaBanco.h"

#include <benchmark/benchmark.h>

using namespace kstr;
using namespace kstr::banco;

namespace {

void BM_AbreHoja(benchmark::State& st) {
    Planta& p = PlantaDe(int(st.range(0)));
    HojaVentana& h = *HojaVentana::De(p.w.get());
    for (auto _ : st) {
        h.CerrarHojaDatos();
        h.ComboForm_Close();
        p.w->repaint();
        if (!p.w->Table2->EnFilaNueva()) st.SkipWithError("not on the add-new row");
    }
    if (!p.ui.Textos().isEmpty()) st.SkipWithError(qPrintable(p.ui.Textos().join(" | ")));
    st.counters["filas"] = double(st.range(0));
}
BENCHMARK(BM_AbreHoja)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return CorreBancos(argc, argv, [] { Plantas().clear(); });
}
