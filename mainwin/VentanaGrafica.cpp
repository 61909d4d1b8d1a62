#include "mainwin/VentanaGrafica.h"

namespace kstr {

namespace {
bool Valido(int n) { return n >= 1 && n <= TablaGraficas::kNumeros; }
}  // namespace

void TablaGraficas::Registra(int n, Nueva f) {
    if (!Valido(n)) return;
    nuevas_[size_t(n)] = std::move(f);
    modales_[size_t(n)] = nullptr;
}

void TablaGraficas::RegistraModal(int n, Modal f) {
    if (!Valido(n)) return;
    modales_[size_t(n)] = std::move(f);
    nuevas_[size_t(n)] = nullptr;
}

void TablaGraficas::Quita(int n) {
    if (!Valido(n)) return;
    nuevas_[size_t(n)] = nullptr;
    modales_[size_t(n)] = nullptr;
}

const TablaGraficas::Nueva* TablaGraficas::BuscaNueva(int n) const {
    return Valido(n) && nuevas_[size_t(n)] ? &nuevas_[size_t(n)] : nullptr;
}

const TablaGraficas::Modal* TablaGraficas::BuscaModal(int n) const {
    return Valido(n) && modales_[size_t(n)] ? &modales_[size_t(n)] : nullptr;
}

}  // namespace kstr
