#pragma once
// What the sampling benchmarks share: the sampling window of a chart opened by the launcher
// on column C01 of a plant of many rows, as the program opens it (the grid on its new row),
// redrawn by its own routine (palette, plan, sample window, analysis query, page and header
// on its picture), the plain query of its sample window and the comparison with it.
#include "analysis/sampling/Mues105.h"
#include "bench/PlantaBanco.h"
#include "charts/MarcoBase.h"
#include "core/sheet/RangoAnalisis.h"
#include "mainwin/Lanzador.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>

namespace kstr::banco {

// The window of chart `tipo` on column C01 of the plant of `filas` rows, with the column and
// the plan settings as `prepara` leaves them.
template <class V>
struct VentanaBanco {
    Planta& p;
    V* v = nullptr;
    VentanaBanco(int filas, int tipo, const std::function<void(KstrContexto&)>& prepara) : p(PlantaDe(filas)) {
        Lanzador* l = Lanzador::De(p.w.get());
        if (!l) {
            RegistraLanzador(p.ctx.Ventanas);
            l = &Lanzador::Adjunta(*p.w, p.ctx);
            RegistraMuestreo(l->Graficas());
        }
        prepara(p.ctx);
        p.ctx.Hoja.Columnas[1].TSubG = 1;
        p.ctx.TipoGrafica = tipo;
        p.ui.Limpia();
        l->MuestraGraf(1);
        for (VentanaGrafica* g : l->Abiertas())
            if (g->Tag == tipo && g->ColAbs == 1) v = dynamic_cast<V*>(g);
        if (v) v->Redibuja();   // with this benchmark's settings, should the window be open already
    }
    // Why the window cannot be measured, or empty.
    QString Falla(int dibujos) const {
        if (!v) return "the window did not open: " + p.ui.Textos().join(" | ");
        if (!p.ui.Textos().isEmpty()) return "the window said: " + p.ui.Textos().join(" | ");
        if (v->Dibujos < dibujos) return "the window did not draw";
        return {};
    }
};

// The sample window's query read alone: the plain analysis query of the same rows.
inline double ConsultaMuestra(KstrContexto& ctx) {
    ado::Connection c;
    ado::Recordset r;
    if (!IniDataProcOK("C01", 1, 0, EntornoRangoDe(ctx), c, r)) return -1;
    double suma = 0;
    const int i = r.IndiceCampo("C01");
    for (; !r.Eof(); r.MoveNext()) suma += r.Value(i).toDouble();
    return suma;
}

// A sampling window's redraw against the plain query of its sample window: the fastest of
// five queries against each redraw. Sets "consulta_ms", "veces" (the mean redraw against the
// fastest query) and "mejor" (the fastest redraw against it, like with like).
template <class V>
void ComparaConConsulta(benchmark::State& st, VentanaBanco<V>& d) {
    if (const QString f = d.Falla(1); !f.isEmpty()) {
        st.SkipWithError(qPrintable(f));
        return;
    }
    double plana = 1e300;
    for (int k = 0; k < 5; ++k) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(ConsultaMuestra(d.p.ctx));
        plana = std::min(plana, double(t.nsecsElapsed()));
    }
    double total = 0, mejor = 1e300;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        d.v->Redibuja();
        const double n = double(t.nsecsElapsed());
        total += n;
        mejor = std::min(mejor, n);
    }
    if (const QString f = d.Falla(1); !f.isEmpty()) st.SkipWithError(qPrintable(f));
    const double it = double(std::max<int64_t>(1, st.iterations()));
    st.counters["filas"] = double(st.range(0));
    st.counters["consulta_ms"] = plana / 1e6;
    st.counters["veces"] = total / it / plana;
    st.counters["mejor"] = mejor / plana;
}

}  // namespace kstr::banco
