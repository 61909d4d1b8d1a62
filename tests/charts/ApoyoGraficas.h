#pragma once
// Chart windows opened through the main window's launcher, as the chart buttons open them.
#include "charts/GrVar.h"
#include "mainwin/Contexto.h"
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

// Closes every chart window the launcher holds.
inline void CierraGraficas(Lanzador* l) {
    for (VentanaGrafica* g : l ? l->Abiertas() : QList<VentanaGrafica*>()) delete g->Ventana();
}

}  // namespace kstr::test
