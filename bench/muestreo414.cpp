// Charts 22 (MIL-STD-414) and 25 (ANSI Z1.9) on a sheet of 100,000 rows: the plan from its
// table file, the sample window of the newest n values up to the grid's last row, the analysis
// query, mean and deviation, the estimates, the OC curve and the page drawn on the window's
// picture (kept between drawings, cleared before each, no recording, as the window does),
// against the plain analysis query of the same sample window read alone (target: within 2
// times; "veces" gives the ratio, "mejor" that of the fastest drawing). The second argument is 0 for 414, 1 for Z1.9.
#include "analysis/sampling/Mues414Proc.h"
#include "core/stats/TablasEstadisticas.h"
#include "bench/MuestreoBanco.h"

#include <benchmark/benchmark.h>

using namespace kstr;
using namespace kstr::banco;

namespace {

struct Preparada : MuestraBanco {
    explicit Preparada(int filas) : MuestraBanco(filas) {
        ColCarac& c = p.ctx.Hoja.Columnas[1];
        c.Anali = "V", c.TSubG = 1;
        p.ctx.GrafParm.Lote414 = 600000, p.ctx.GrafParm.Nivel414 = "V", p.ctx.GrafParm.NCA414 = 1.0f;
        p.ctx.GrafParm.LoteZ19 = 600000, p.ctx.GrafParm.NivelZ19 = "III", p.ctx.GrafParm.NCAZ19 = 1.0f;
    }
};

// Nanoseconds spent in the plan lookup and in the page, for the counters.
double gPlan = 0, gPagina = 0;

// One drawing of chart 22 or 25 as the window does it; the count of values read.
long Dibujo(Preparada& d, bool z19) {
    KstrContexto& ctx = d.p.ctx;
    const EntornoDat e = EntornoDat::De(ctx);
    QElapsedTimer t;
    t.start();
    const Plan414 plan = z19 ? CalculaPlanZ19(ctx.GrafParm, e) : CalculaPlan414(ctx.GrafParm, e);
    gPlan += double(t.nsecsElapsed());
    VentanaMuestra(ctx.SeleData, plan.n, 1);
    (void)RangoRenglones(d.hoja, 1, d.cursor, ctx.Hoja, ctx.SeleData, ctx.ui);
    ado::Connection c;
    ado::Recordset r;
    if (!IniDataProcOK("C01", 1, 0, EntornoRangoDe(ctx), c, r)) return -1;
    const int i = r.IndiceCampo("C01");
    const Muestra414 m = MuestraVariables(
        [&](const std::function<void(const QVariant&)>& valor) {
            for (r.MoveFirst(); !r.Eof(); r.MoveNext()) valor(r.Value(i));
        },
        plan.n);
    t.restart();
    const Estimador414 estima = [&](double q, int letra) {
        return z19 ? Stat_TablaZ19B5(q, letra, e) : Stat_Tabla414(q, letra, e);
    };
    const ResultadoMues414 res = EvaluaMues414(plan, m, "B", m.Media - 2 * m.S, m.Media + 2 * m.S, estima, e);
    std::unique_ptr<ObjSalida> o = d.cuadro.Salida();
    Salida s(ctx);
    s.Obj = o.get();
    DibujaMues414(s, res, DibujoMues414{});
    o->Termina();
    gPagina += double(t.nsecsElapsed());
    return m.Cuenta;
}

void BM_Mues414(benchmark::State& st) {
    Preparada d(int(st.range(0)));
    const bool z19 = st.range(1) != 0;
    if (Dibujo(d, z19) != 200) {
        st.SkipWithError(qPrintable("not 200 values: " + d.p.ui.Textos().join(" | ")));
        return;
    }
    ComparaConConsulta(
        st, [&] { benchmark::DoNotOptimize(ConsultaMuestra(d.p.ctx)); },
        [&] { benchmark::DoNotOptimize(Dibujo(d, z19)); }, gPlan, gPagina);
}
BENCHMARK(BM_Mues414)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return CorreBancos(argc, argv, [] { Plantas().clear(); });
}
