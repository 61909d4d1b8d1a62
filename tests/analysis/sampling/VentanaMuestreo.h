#pragma once
// The sampling windows on the sample sheet, opened as the program opens them: the main window
// with its launcher, the chart, analysis and sampling windows registered, the administrator in,
// no filter, and the grid's cursor on the last sample (the sample window ends there).
#include "mainwin/ApoyoHoja.h"
#include "mainwin/ApoyoLanzador.h"

#include "analysis/histogram/Histo.h"
#include "analysis/sampling/Mues105.h"
#include "charts/GrVar.h"
#include "charts/MarcoBase.h"
#include "mainwin/GraficaSustituta.h"
#include "mainwin/Lanzador.h"

namespace kstr::test {

class VentanaMuestreo : public HojaPrincipal {
protected:
    void SetUp() override {
        HojaPrincipal::SetUp();
        l = &test::VentanaConLanzador(ctx, w);
        RegistraGraficas(l->Graficas());
        RegistraAnalisis(l->Graficas());
        RegistraMuestreo(l->Graficas());
        Abre(*w);
        for (int i = 1; i <= ctx.Hoja.NumColumnas(); ++i) {
            if (ctx.Hoja.Columnas[size_t(i)].Clave.trimmed() == "RAYAS") rayas = i;
            if (ctx.Hoja.Columnas[size_t(i)].Clave.trimmed() == "DIAM") diam = i;
        }
        ASSERT_GT(diam, 0);
        ASSERT_GT(rayas, 0);
        ctx.SeleData.Filtro.clear();
        ASSERT_TRUE(w->Table2->PonFila(w->Table2->Filas() - 1));
        ui.Limpia();
    }
    void TearDown() override {
        test::CierraConLanzador(l, w);
        HojaPrincipal::TearDown();
    }
    // Chart `tipo` made by the launcher on column `c`, or null.
    template <class V>
    V* AbreGrafica(int tipo, int c) {
        ctx.TipoGrafica = tipo;
        l->MuestraGraf(c);
        for (VentanaGrafica* g : l->Abiertas())
            if (g->Tag == tipo && g->ColAbs == c) return dynamic_cast<V*>(g);
        return nullptr;
    }

    std::unique_ptr<KSTRMain> w;
    Lanzador* l = nullptr;
    int diam = 0, rayas = 0;
};

}  // namespace kstr::test
