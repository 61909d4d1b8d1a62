#pragma once
// Chart windows opened through the main window's launcher, as the chart buttons open them.
#include "charts/GrVar.h"
#include "charts/MarcoBase.h"
#include "mainwin/Contexto.h"
#include "mainwin/ApoyoLanzador.h"
#include "mainwin/Lanzador.h"

#include <QList>
#include <QStringList>
#include <vector>

namespace kstr::test {

// The X-R window of chart `numero` on column `col`, opened or found again by the launcher.
inline GrVar* AbreGrafica(Lanzador& l, KstrContexto& ctx, int numero, int col) {
    ctx.TipoGrafica = numero;
    l.MuestraGraf(col);
    for (VentanaGrafica* g : l.Abiertas())
        if (g->Tag == numero && g->ColAbs == col) return dynamic_cast<GrVar*>(g);
    return nullptr;
}

// The texts a window's page writes (their boxes in page units), as its next draw writes them.
inline std::vector<Trazo> TextosDePagina(MarcoBase& m) {
    std::vector<Trazo> r;
    m.G1->Registro = &r;
    m.Redibuja();
    m.G1->Registro = nullptr;
    std::erase_if(r, [](const Trazo& t) { return t.tipo != Trazo::Tipo::Texto; });
    return r;
}
// Those texts one after the other, a blank between (a text wrapped over lines reads whole).
inline QString Unidos(const std::vector<Trazo>& t) {
    QStringList r;
    for (const Trazo& x : t) r << x.texto;
    return r.join(' ');
}

}  // namespace kstr::test
