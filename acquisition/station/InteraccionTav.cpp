#include "acquisition/station/InteraccionTav.h"

#include "platform/widgets/SuperInputBox.h"

#include <QApplication>
#include <QDialog>

namespace kstr {

ResultadoEntrada InteraccionTav::Entrada(const SolicitudEntrada& s) {
    if (terminando_) return {};
    return PideEntrada(s, lang_ ? lang_->T(0, 2) : QString(), lang_ ? lang_->T(4, 2) : QString());
}

Respuesta InteraccionTav::Mensaje(const QString& texto, int estilo, const QString& titulo) {
    if (terminando_) return RespuestaPredeterminada(estilo);
    return InteraccionQt::Mensaje(texto, estilo, titulo);
}

void InteraccionTav::Termina() {
    terminando_ = true;
    for (QWidget* w = QApplication::activeModalWidget(); w; w = QApplication::activeModalWidget()) {
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        else w->close();
        if (QApplication::activeModalWidget() == w) break;
    }
}

}  // namespace kstr
