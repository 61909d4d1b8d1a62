#pragma once
// The main window with its launcher attached and the stand-in charts registered, as the
// program makes them; the chart tests register their own windows over the stand-ins.
#include "charts/MarcoBase.h"
#include "mainwin/GraficaSustituta.h"
#include "mainwin/HojaVentana.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/Lanzador.h"

#include <QList>
#include <memory>

namespace kstr::test {

inline Lanzador& VentanaConLanzador(KstrContexto& ctx, std::unique_ptr<KSTRMain>& w) {
    RegistraLanzador(ctx.Ventanas);
    w = std::make_unique<KSTRMain>(ctx);
    HojaVentana::Adjunta(*w, ctx);
    Lanzador& l = Lanzador::Adjunta(*w, ctx);
    RegistraSustitutas(l.Graficas());
    return l;
}

// Closes every chart window the launcher holds.
inline void CierraGraficas(Lanzador* l) {
    for (VentanaGrafica* g : l ? l->Abiertas() : QList<VentanaGrafica*>()) delete g->Ventana();
}

// The chart windows' printed document ended and forgotten, every chart window closed and the
// main window gone.
inline void CierraConLanzador(Lanzador* l, std::unique_ptr<KSTRMain>& w) {
    Graficas().Printer.EndDoc();
    Graficas().Printer.ArchivoPDF.clear();
    CierraGraficas(l);
    w.reset();
}

}  // namespace kstr::test
