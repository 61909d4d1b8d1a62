// Chart 24 (MIL-STD-1916) on a sheet of 100,000 rows: the plan from its table file, the
// sample window of the newest n values up to the grid's last row, the analysis query, the
// count of defectives (attributes) or the criteria (variables), the OC curve and the page
// drawn on the window's picture (kept between drawings, cleared before each, no recording, as
// the window does), against the plain analysis query of the same sample window read alone
// (target: within 2 times; "veces" gives the ratio, "mejor" that of the fastest drawing). The second argument is 0 for the
// attributes plan (n 8192), 1 for the variables plan (n 86).
#include "analysis/sampling/Mues1916Proc.h"
#include "bench/MuestreoBanco.h"

#include <benchmark/benchmark.h>

using namespace kstr;
using namespace kstr::banco;

namespace {

struct Preparada : MuestraBanco {
    explicit Preparada(int filas) : MuestraBanco(filas) {
        p.ctx.Hoja.Columnas[1].TSubG = 1;
        // The largest plans: letter E, level VII tightened (column T).
        p.ctx.GrafParm.Lote1916 = 600000, p.ctx.GrafParm.NivelVerif1916 = 7, p.ctx.GrafParm.Etapa1916 = "A";
    }
};

// Nanoseconds spent in the plan lookup and in the page, for the counters.
double gPlan = 0, gPagina = 0;

// One drawing of chart 24 as the window does it; the count of values read.
long Dibujo(Preparada& d, bool variables) {
    KstrContexto& ctx = d.p.ctx;
    const EntornoDat e = EntornoDat::De(ctx);
    QElapsedTimer t;
    t.start();
    const Plan1916 plan = CalculaPlan1916(ctx.GrafParm, variables, e);
    gPlan += double(t.nsecsElapsed());
    VentanaMuestra(ctx.SeleData, plan.n, 1);
    (void)RangoRenglones(d.hoja, 1, d.cursor, ctx.Hoja, ctx.SeleData, ctx.ui);
    ado::Connection c;
    ado::Recordset r;
    if (!IniDataProcOK("C01", 1, 0, EntornoRangoDe(ctx), c, r)) return -1;
    const int i = r.IndiceCampo("C01");
    const PasoCampo paso = [&](const std::function<void(const QVariant&)>& valor) {
        for (r.MoveFirst(); !r.Eof(); r.MoveNext()) valor(r.Value(i));
    };
    std::unique_ptr<ObjSalida> o = d.cuadro.Salida();
    Salida s(ctx);
    s.Obj = o.get();
    long cuenta;
    double pagina = 0;
    if (variables) {
        const Muestra414 m = MuestraVariables(paso, plan.n);
        const double L = m.Media - 4 * m.S, U = m.Media + 4 * m.S;
        const ResultadoMues1916Var res = EvaluaMues1916Var(plan, m, CuentaFuera(paso, plan.n, "B", L, U), "B", L, U);
        t.restart();
        DibujaMues1916Var(s, res, DibujoMues1916{});
        pagina = double(t.nsecsElapsed());
        cuenta = m.Cuenta;
    } else {
        const ResultadoMues1916Atr res = EvaluaMues1916Atr(plan, CuentaDefectivos(paso, "A"));
        t.restart();
        DibujaMues1916Atr(s, res, DibujoMues1916{});
        pagina = double(t.nsecsElapsed());
        cuenta = res.Conteo.Cuenta;
    }
    o->Termina();
    gPagina += pagina;
    return cuenta;
}

void BM_Mues1916(benchmark::State& st) {
    Preparada d(int(st.range(0)));
    const bool variables = st.range(1) != 0;
    const long esperados = variables ? 86 : 8192;
    if (Dibujo(d, variables) != esperados) {
        st.SkipWithError(qPrintable("not " + QString::number(esperados) + " values: " + d.p.ui.Textos().join(" | ")));
        return;
    }
    ComparaConConsulta(
        st, [&] { benchmark::DoNotOptimize(ConsultaMuestra(d.p.ctx)); },
        [&] { benchmark::DoNotOptimize(Dibujo(d, variables)); }, gPlan, gPagina);
}
BENCHMARK(BM_Mues1916)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return CorreBancos(argc, argv, [] { Plantas().clear(); });
}
