#include "mainwin/InteraccionKstr.h"

#include "mainwin/MensaBox.h"
#include "platform/widgets/SuperInputBox.h"

#include <QApplication>

namespace kstr {

ResultadoEntrada InteraccionKstr::Entrada(const SolicitudEntrada& s) {
    return PideEntrada(s, lang_ ? lang_->T(0, 2) : QString(), lang_ ? lang_->T(4, 2) : QString());
}

void InteraccionKstr::MensajeTemporal(const QString& texto, int icono, double segundos) {
    MensaBox m(QApplication::activeWindow(), this);
    m.Mensaje = texto;
    m.Icono = int16_t(icono);
    m.Duracion = segundos;
    m.exec();
}

}  // namespace kstr
