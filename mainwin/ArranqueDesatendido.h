#pragma once
// What the user sees of an unattended run (a report keyword on the command line): nothing. Every
// message is written as one line to standard error and answered by its default button; input
// boxes and dialogs are cancelled.
#include "mainwin/Arranque.h"
#include "platform/Interaccion.h"

#include <QStringList>

namespace kstr {

// True for the command-line modes that run with no one at the screen (the scope reports).
bool ModoDesatendido(ModoComando modo);

class InteraccionDesatendida : public InteraccionGuion {
public:
    Respuesta Mensaje(const QString& texto, int estilo = mb::OK, const QString& titulo = QString()) override;
    void MensajeTemporal(const QString& texto, int icono, double segundos) override;
    ResultadoEntrada Entrada(const SolicitudEntrada& s) override;

    // One line: the message's lines joined by " / ".
    static QString Linea(const QString& texto);
};

}  // namespace kstr
