/*
 * Copies the router's message time and its answer to a bad path into the shared station settings.
 */
#include "routers/RuteadorContexto.h"

namespace kstr {

RuteadorContexto::RuteadorContexto(Interaccion& i, TipoRuteador t) : TavContexto(i), Datos(kstr::Datos(t)) {
    SegundosAviso = Datos.segundosAviso;
    AlFallarRuta = Datos.avisaRutaAlAbrir ? FalloRuta::AvisaTermina : FalloRuta::Calla;
}

}  // namespace kstr
