#include "mainwin/VentanasPrograma.h"

#include <map>

namespace kstr {

namespace {
std::map<QString, VentanasPrograma::Modal>& Modales() {
    static std::map<QString, VentanasPrograma::Modal> m;
    return m;
}
VentanasPrograma::Principal& LaPrincipal() {
    static VentanasPrograma::Principal p;
    return p;
}
}  // namespace

void VentanasPrograma::Registra(const QString& nombre, Modal f) { Modales()[nombre] = std::move(f); }
void VentanasPrograma::RegistraPrincipal(Principal f) { LaPrincipal() = std::move(f); }

void VentanasPrograma::Quita(const QString& nombre) {
    if (nombre == kVentanaPrincipal) LaPrincipal() = nullptr;
    else Modales().erase(nombre);
}

const VentanasPrograma::Modal* VentanasPrograma::Busca(const QString& nombre) {
    auto it = Modales().find(nombre);
    return it == Modales().end() || !it->second ? nullptr : &it->second;
}

const VentanasPrograma::Principal* VentanasPrograma::BuscaPrincipal() {
    return LaPrincipal() ? &LaPrincipal() : nullptr;
}

}  // namespace kstr
