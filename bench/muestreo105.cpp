// Chart 23 on a sheet of 100,000 rows: the MIL-STD-105 plan from its table file, the sample
// window of the newest n values up to the grid's last row, the analysis query, the count, the
// OC curve and the page drawn on the window's picture (kept between drawings, cleared before
// each, no recording, as the window does), against the plain analysis query of the same
// sample window read alone (target: within 2 times; "veces" gives the ratio, "mejor" that of the fastest drawing), and the same
// drawing on a sheet of 1,000 rows (target: the two drawings within 1.5 times of each other;
// compare the two BM_Mues105 times).
#include "analysis/sampling/Mues105Proc.h"
#include "bench/MuestreoBanco.h"

#include <benchmark/benchmark.h>

using namespace kstr;
using namespace kstr::banco;

namespace {

struct Preparada : MuestraBanco {
    explicit Preparada(int filas) : MuestraBanco(filas) {
        ColCarac& c = p.ctx.Hoja.Columnas[1];
        c.Anali = "A", c.TSubG = 1;
        p.ctx.GrafParm.Lote105 = 5000, p.ctx.GrafParm.Nivel105 = "II", p.ctx.GrafParm.NCA105 = 0.65f;
    }
};

// Nanoseconds spent in the plan lookup and in the page, for the counters.
double gPlan = 0, gPagina = 0;

// One drawing of chart 23 as the window does it; the count of values read.
long Dibujo(Preparada& d) {
    KstrContexto& ctx = d.p.ctx;
    QElapsedTimer t;
    t.start();
    const Plan105 plan = CalculaPlan105(ctx.GrafParm, EntornoDat::De(ctx));
    gPlan += double(t.nsecsElapsed());
    VentanaMuestra(ctx.SeleData, plan.n, 1);
    (void)RangoRenglones(d.hoja, 1, d.cursor, ctx.Hoja, ctx.SeleData, ctx.ui);
    ado::Connection c;
    ado::Recordset r;
    if (!IniDataProcOK("C01", 1, 0, EntornoRangoDe(ctx), c, r)) return -1;
    const int i = r.IndiceCampo("C01");
    const Conteo105 conteo = CuentaDefectivos(
        [&](const std::function<void(const QVariant&)>& valor) {
            for (r.MoveFirst(); !r.Eof(); r.MoveNext()) valor(r.Value(i));
        },
        "A");
    t.restart();
    const ResultadoMues105 res = EvaluaMues105(plan, conteo);
    std::unique_ptr<ObjSalida> o = d.cuadro.Salida();
    Salida s(ctx);
    s.Obj = o.get();
    DibujaMues105(s, res, DibujoMues105{});
    o->Termina();
    gPagina += double(t.nsecsElapsed());
    return conteo.Cuenta;
}

void BM_Mues105(benchmark::State& st) {
    Preparada d(int(st.range(0)));
    if (Dibujo(d) != 200) {
        st.SkipWithError(qPrintable("not 200 values: " + d.p.ui.Textos().join(" | ")));
        return;
    }
    ComparaConConsulta(
        st, [&] { benchmark::DoNotOptimize(ConsultaMuestra(d.p.ctx)); },
        [&] { benchmark::DoNotOptimize(Dibujo(d)); }, gPlan, gPagina);
}
BENCHMARK(BM_Mues105)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return CorreBancos(argc, argv, [] { Plantas().clear(); });
}
