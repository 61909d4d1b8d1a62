#pragma once
// Chart windows opened through the main window's launcher, as the chart buttons open them.
#include "charts/GrVar.h"
#include "mainwin/Contexto.h"
#include "mainwin/ApoyoLanzador.h"
#include "mainwin/Lanzador.h"

#include <QList>

namespace kstr::test {

// The X-R window of chart `numero` on column `col`, opened or found again by the launcher.
inline GrVar* AbreGrafica(Lanzador& l, KstrContexto& ctx, int numero, int col) {
    ctx.TipoGrafica = numero;
    l.MuestraGraf(col);
    for (VentanaGrafica* g : l.Abiertas())
        if (g->Tag == numero && g->ColAbs == col) return dynamic_cast<GrVar*>(g);
    return nullptr;
}

}  // namespace kstr::test
