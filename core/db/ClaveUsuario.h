#pragma once
// User passwords as the catalog keeps them: only the salted one-way hash (Argon2id encoded
// string) stands in USU.USUCONTR, in the installation settings and anywhere else.
#include "platform/ClaveHash.h"

#include <QString>

namespace kstr {

// The hash new users get from the installation setting ClaveInicial: the setting itself when
// it already holds an encoded hash (its safe form), else the hash of the plain text it holds.
// Empty when the setting is empty (no password).
QString HashClaveInicial(const QString& claveInicial);

// True when `clave` is the password of a user whose stored USUCONTR is `guardada`: an empty
// stored value means no password (only an empty one matches).
bool ClaveUsuarioValida(const QString& guardada, const QString& clave);

}  // namespace kstr
