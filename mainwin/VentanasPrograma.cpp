#include "mainwin/VentanasPrograma.h"

#include <map>

namespace kstr {

namespace {
std::map<QString, VentanasPrograma::Modal>& Modales() {
    static std::map<QString, VentanasPrograma::Modal> m;
    return m;
}
std::map<QString, VentanasPrograma::ModalMiembros>& ConMiembros() {
    static std::map<QString, VentanasPrograma::ModalMiembros> m;
    return m;
}
std::map<QString, VentanasPrograma::Accion>& Acciones() {
    static std::map<QString, VentanasPrograma::Accion> m;
    return m;
}
template <class M>
const typename M::mapped_type* Encuentra(M& m, const QString& nombre) {
    auto it = m.find(nombre);
    return it == m.end() || !it->second ? nullptr : &it->second;
}
VentanasPrograma::Principal& LaPrincipal() {
    static VentanasPrograma::Principal p;
    return p;
}
}  // namespace

void VentanasPrograma::Registra(const QString& nombre, Modal f) { Modales()[nombre] = std::move(f); }
void VentanasPrograma::RegistraConMiembros(const QString& nombre, ModalMiembros f) {
    ConMiembros()[nombre] = std::move(f);
}
void VentanasPrograma::RegistraAccion(const QString& nombre, Accion f) { Acciones()[nombre] = std::move(f); }
void VentanasPrograma::RegistraPrincipal(Principal f) { LaPrincipal() = std::move(f); }

void VentanasPrograma::Quita(const QString& nombre) {
    if (nombre == kVentanaPrincipal) LaPrincipal() = nullptr;
    else {
        Modales().erase(nombre);
        ConMiembros().erase(nombre);
        Acciones().erase(nombre);
    }
}

const VentanasPrograma::Modal* VentanasPrograma::Busca(const QString& nombre) { return Encuentra(Modales(), nombre); }

const VentanasPrograma::ModalMiembros* VentanasPrograma::BuscaConMiembros(const QString& nombre) {
    return Encuentra(ConMiembros(), nombre);
}

const VentanasPrograma::Accion* VentanasPrograma::BuscaAccion(const QString& nombre) {
    return Encuentra(Acciones(), nombre);
}

const VentanasPrograma::Principal* VentanasPrograma::BuscaPrincipal() {
    return LaPrincipal() ? &LaPrincipal() : nullptr;
}

}  // namespace kstr
