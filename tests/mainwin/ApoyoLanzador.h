#pragma once
// The main window with its launcher attached and the stand-in charts registered, as the
// program makes them; the chart tests register their own windows over the stand-ins.
#include "mainwin/GraficaSustituta.h"
#include "mainwin/HojaVentana.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/Lanzador.h"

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

}  // namespace kstr::test
