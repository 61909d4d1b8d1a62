#pragma once
// The database password file KSTRPASS.ZUL, shared by every program of the suite: one line of
// printable characters (33..126) between a leading and a trailing framing character. The text
// between them is the password in a reversible protected form, one stored character per
// password character. The password itself is never shown or logged.
#include "platform/Interaccion.h"

#include <QString>

namespace kstr {

// The password stored in `ruta`; "" when the file is missing or empty. A stored character
// outside 33..126 is reported (`aviso` with %1 the character) and skipped.
QString LeeArchivoClave(const QString& ruta, Interaccion& ui, const QString& aviso = "El caracter [%1] no es admitido");
// Writes `clave` to `ruta` atomically. Throws ErrorVB 5 when a character lies outside
// 33..126 (it could not be stored one for one).
void GrabaArchivoClave(const QString& ruta, const QString& clave);

// The protected form of a password of characters 33..126, and back. Both keep the length.
QString ProtegeClave(const QString& clave);
QString DesprotegeClave(const QString& guardada);

}  // namespace kstr
