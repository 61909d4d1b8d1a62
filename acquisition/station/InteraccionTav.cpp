#include "acquisition/station/InteraccionTav.h"

#include "platform/widgets/SuperInputBox.h"

namespace kstr {

ResultadoEntrada InteraccionTav::Entrada(const SolicitudEntrada& s) {
    return PideEntrada(s, lang_ ? lang_->T(0, 2) : QString(), lang_ ? lang_->T(4, 2) : QString());
}

}  // namespace kstr
