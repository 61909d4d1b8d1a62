#pragma once
// A router's global records: the station's start-up fills the same settings (the routers
// share its start form and its module routines), and the router adds its kind and the
// channel grid's state.
#include "acquisition/station/TavContexto.h"
#include "routers/Ruteador.h"

namespace kstr {

struct RuteadorContexto : TavContexto {
    RuteadorContexto(Interaccion& i, TipoRuteador t);

    const DatosRuteador& Datos;
    // The acquisition configuration database of the last load of the grid.
    QString RutaConfTav;
    // Polling runs: the grid is then read-only.
    bool Sondeando = false;
    // Text i of the router's own table.
    QString T(int item) const { return Lang.T(item, Datos.tablaIdioma); }
};

}  // namespace kstr
