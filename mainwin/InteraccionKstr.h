#pragma once
// The main program's dialogs: the standard ones, except that input boxes are the program's
// own SuperInputBox and timed messages its MensaBox, with captions from the language table.
#include "core/settings/Idioma.h"
#include "platform/widgets/InteraccionQt.h"

namespace kstr {

class InteraccionKstr : public InteraccionQt {
public:
    explicit InteraccionKstr(const TablaIdioma* lang = nullptr) : lang_(lang) {}
    void PonIdioma(const TablaIdioma* lang) { lang_ = lang; }

    ResultadoEntrada Entrada(const SolicitudEntrada& s) override;
    void MensajeTemporal(const QString& texto, int icono, double segundos) override;

private:
    const TablaIdioma* lang_;
};

}  // namespace kstr
