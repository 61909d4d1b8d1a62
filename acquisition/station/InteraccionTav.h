#pragma once
// The station's dialogs: the standard ones, except that input boxes are the suite's
// SuperInputBox, with button captions from the language table.
#include "core/settings/Idioma.h"
#include "platform/widgets/InteraccionQt.h"

namespace kstr {

class InteraccionTav : public InteraccionQt {
public:
    explicit InteraccionTav(const TablaIdioma* lang = nullptr) : lang_(lang) {}
    void PonIdioma(const TablaIdioma* lang) { lang_ = lang; }
    ResultadoEntrada Entrada(const SolicitudEntrada& s) override;
    Respuesta Mensaje(const QString& texto, int estilo = mb::OK, const QString& titulo = QString()) override;
    // The station is ending: the box shown is closed (as its default answer) and no other is
    // shown, so no person is waited for.
    void Termina();

private:
    const TablaIdioma* lang_;
    bool terminando_ = false;
};

}  // namespace kstr
