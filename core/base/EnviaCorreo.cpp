#include "core/base/EnviaCorreo.h"

#include <QtGlobal>

namespace kstr {

namespace {
EnviaCorreo::Envio& Emisor() {
    static EnviaCorreo::Envio f;
    return f;
}
std::vector<CorreoAuto>& Pendientes() {
    static std::vector<CorreoAuto> v;
    return v;
}
}  // namespace

void EnviaCorreo::Registra(Envio f) { Emisor() = std::move(f); }
bool EnviaCorreo::Configurado() { return bool(Emisor()); }

void EnviaCorreo::Envia(const CorreoAuto& c) {
    if (Emisor()) {
        Emisor()(c);
        return;
    }
    Pendientes().push_back(c);
    qWarning("Mail is not configured: the message %s to %s was not sent.", qPrintable(c.Content), qPrintable(c.Para));
}

const std::vector<CorreoAuto>& EnviaCorreo::NoEnviados() { return Pendientes(); }
void EnviaCorreo::OlvidaNoEnviados() { Pendientes().clear(); }

}  // namespace kstr
