/*
 * Passes mail messages to a registered sender, or keeps them in a list while there is none.
 */
#include "core/base/EnviaCorreo.h"

#include <QtGlobal>

namespace kstr {

void EnviaCorreo::Registra(Envio f) { emisor_ = std::move(f); }
bool EnviaCorreo::Configurado() const { return bool(emisor_); }

void EnviaCorreo::Envia(const CorreoAuto& c) {
    if (emisor_) {
        emisor_(c);
        return;
    }
    // Registering a sender later does not send the kept messages; they stay listed until
    // OlvidaNoEnviados.
    pendientes_.push_back(c);
    qWarning("Mail is not configured: the message %s to %s was not sent.", qPrintable(c.Content), qPrintable(c.Para));
}

const std::vector<CorreoAuto>& EnviaCorreo::NoEnviados() const { return pendientes_; }
void EnviaCorreo::OlvidaNoEnviados() { pendientes_.clear(); }

}  // namespace kstr
