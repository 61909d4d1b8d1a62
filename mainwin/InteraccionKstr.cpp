#include "mainwin/InteraccionKstr.h"

#include "mainwin/MensaBox.h"
#include "mainwin/SuperInputBox.h"

#include <QApplication>

namespace kstr {

ResultadoEntrada InteraccionKstr::Entrada(const SolicitudEntrada& s) {
    SuperInputBox d(lang_, QApplication::activeWindow());
    d.Prompt = s.prompt;
    d.Title = s.titulo;
    d.Default = s.predeterminado;
    if (s.xTwips) d.XPos = *s.xTwips;
    if (s.yTwips) d.YPos = *s.yTwips;
    d.ColorFondo = s.colorFondo;
    d.PasswordChar = s.passwordChar;
    if (d.exec() == QDialog::Accepted) return {true, d.Resultado};
    return {};
}

void InteraccionKstr::MensajeTemporal(const QString& texto, int icono, double segundos) {
    MensaBox m(QApplication::activeWindow(), this);
    m.Mensaje = texto;
    m.Icono = int16_t(icono);
    m.Duracion = segundos;
    m.exec();
}

}  // namespace kstr
