#include "mainwin/VentanasPrograma.h"

namespace kstr {

namespace {
template <class M>
const typename M::mapped_type* Encuentra(const M& m, const QString& nombre) {
    auto it = m.find(nombre);
    return it == m.end() || !it->second ? nullptr : &it->second;
}
}  // namespace

void VentanasPrograma::Registra(const QString& nombre, Modal f) { modales_[nombre] = std::move(f); }
void VentanasPrograma::RegistraConMiembros(const QString& nombre, ModalMiembros f) {
    conMiembros_[nombre] = std::move(f);
}
void VentanasPrograma::RegistraAccion(const QString& nombre, Accion f) { acciones_[nombre] = std::move(f); }
void VentanasPrograma::RegistraPrincipal(Principal f) { principal_ = std::move(f); }

void VentanasPrograma::Quita(const QString& nombre) {
    if (nombre == kVentanaPrincipal) principal_ = nullptr;
    else {
        modales_.erase(nombre);
        conMiembros_.erase(nombre);
        acciones_.erase(nombre);
    }
}

const VentanasPrograma::Modal* VentanasPrograma::Busca(const QString& nombre) const {
    return Encuentra(modales_, nombre);
}

const VentanasPrograma::ModalMiembros* VentanasPrograma::BuscaConMiembros(const QString& nombre) const {
    return Encuentra(conMiembros_, nombre);
}

const VentanasPrograma::Accion* VentanasPrograma::BuscaAccion(const QString& nombre) const {
    return Encuentra(acciones_, nombre);
}

const VentanasPrograma::Principal* VentanasPrograma::BuscaPrincipal() const {
    return principal_ ? &principal_ : nullptr;
}

}  // namespace kstr
