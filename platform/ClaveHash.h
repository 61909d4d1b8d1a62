#pragma once
// Salted, slow one-way password hashes (Argon2id, encoded strings "$argon2id$v=19$m=...").
// One pair of routines serves every password the suite keeps: user passwords, the initial
// password of new users and the database password stored inside a file.
#include <QString>

namespace kstr {

// Encoded Argon2id hash of `clave` with a fresh random salt. Throws std::runtime_error only
// when the library cannot work (out of memory).
QString HashClave(const QString& clave);
// True when `clave` matches the encoded hash `hash`; false for any text that is not one.
bool VerificaClave(const QString& hash, const QString& clave);
// True when `texto` has the form of an encoded Argon2id hash.
bool EsHashClave(const QString& texto);

// Cost of new hashes: the interactive limits by default; the library's minimum when reduced
// (tests, or the environment variable KSTR_HASH_RAPIDO=1). Verification follows the cost
// written in each hash, so hashes of either cost verify anywhere.
void CosteHashReducido(bool reducido);

}  // namespace kstr
