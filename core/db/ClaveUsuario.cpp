#include "core/db/ClaveUsuario.h"

namespace kstr {

QString HashClaveInicial(const QString& claveInicial) {
    if (claveInicial.isEmpty()) return {};
    if (EsHashClave(claveInicial)) return claveInicial;
    return HashClave(claveInicial);
}

bool ClaveUsuarioValida(const QString& guardada, const QString& clave) {
    if (guardada.trimmed().isEmpty()) return clave.isEmpty();
    return VerificaClave(guardada.trimmed(), clave);
}

}  // namespace kstr
