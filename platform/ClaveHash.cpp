#include "platform/ClaveHash.h"

#include <sodium.h>

#include <atomic>
#include <stdexcept>

namespace kstr {

namespace {
std::atomic<int> reducido{-1};  // -1 = not decided yet

bool Reducido() {
    int r = reducido.load();
    if (r < 0) {
        r = qEnvironmentVariable("KSTR_HASH_RAPIDO") == "1" ? 1 : 0;
        reducido.store(r);
    }
    return r == 1;
}

void IniciaSodium() {
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("password hashing library failed to start");
}
}  // namespace

void CosteHashReducido(bool r) { reducido.store(r ? 1 : 0); }

QString HashClave(const QString& clave) {
    IniciaSodium();
    QByteArray p = clave.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    unsigned long long ops = Reducido() ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    size_t mem = Reducido() ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    int rc = crypto_pwhash_str_alg(out, p.constData(), size_t(p.size()), ops, mem, crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(p.data(), size_t(p.size()));
    if (rc != 0) throw std::runtime_error("password hashing failed (out of memory)");
    return QString::fromLatin1(out);
}

bool EsHashClave(const QString& texto) {
    return texto.startsWith("$argon2id$v=") && texto.size() < int(crypto_pwhash_STRBYTES) &&
           texto.count('$') == 5;
}

bool VerificaClave(const QString& hash, const QString& clave) {
    if (!EsHashClave(hash)) return false;
    IniciaSodium();
    QByteArray h = hash.toLatin1();
    QByteArray p = clave.toUtf8();
    bool ok = crypto_pwhash_str_verify(h.constData(), p.constData(), size_t(p.size())) == 0;
    sodium_memzero(p.data(), size_t(p.size()));
    return ok;
}

}  // namespace kstr
