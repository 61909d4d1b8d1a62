#pragma once
// The whole run of a router program: its start form (the station's, with the router's
// differences), its splash and its main window, to the end the user or the session asks for.
#include "acquisition/station/TavCaratProc.h"
#include "routers/Ruteador.h"

namespace kstr {

// What a router's main() does; answers the program's exit status (0 normal, 1 after an error
// message that ended it).
int ArrancaRuteador(TipoRuteador tipo, int argc, char** argv);

// How the router's start form differs from the station's.
VarianteArranque VarianteDe(const DatosRuteador& d);

}  // namespace kstr
