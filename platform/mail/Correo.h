#pragma once
// One mail message (sender, recipients, subject, text, one attached file) and the two ways it
// leaves the program: an SMTP server (libcurl, MIME body with the file in base64 under its own
// name), or the desktop's mail program (xdg-email) for the user to send. Widget-free; the
// caller shows what happened.
#include <QString>
#include <QStringList>
#include <functional>

namespace kstr::correo {

struct Mensaje {
    QString De;          // sender address (SMTP)
    QStringList Para;    // recipient addresses, at least one
    QString Asunto;
    QString Cuerpo;      // lines ended by CR LF
    QString Adjunto;     // full path of the attached file; empty for none
};

// How the connection is protected: none, STARTTLS when the server offers it (the default),
// STARTTLS required, or TLS from the first byte.
enum class Seguridad { Ninguna, StartTlsSiHay, StartTls, Ssl };
// "no", "starttls", "ssl" (any case, blanks ignored); anything else: StartTlsSiHay.
Seguridad SeguridadDe(const QString& texto);

struct Servidor {
    QString Host;
    int Puerto = 25;
    QString Usuario;     // empty: no login
    QString Clave;       // never written into the progress text
    Seguridad Tls = Seguridad::StartTlsSiHay;
    QString ArchivoCA;   // certificates to trust besides the system's; empty: the system's only
    long EsperaSeg = 30; // connection and reply timeout
};

struct Resultado {
    bool Enviado = false;
    int Porcentaje = 0;  // of the message handed over; 100 when the server took it
    QString Avance;      // the dialogue with the server, one line each, logins masked
    QString Error;       // why it was not sent; empty when sent
};

// Sends `m` to `s`; `avance` (may be empty) is called with the percentage and the progress
// text as they grow. A missing attachment, no recipient or no host is refused before
// connecting. Never throws.
Resultado EnviaSmtp(const Servidor& s, const Mensaje& m, const std::function<void(int, const QString&)>& avance = {});

// Hands `m` to the desktop's mail program: `programa` (found on PATH) with --subject, --body,
// --attach and the addresses. False with `error` set when the program is missing or fails.
bool EntregaEscritorio(const Mensaje& m, QString* error, const QString& programa = QStringLiteral("xdg-email"));

// The subject line as MIME writes it: plain ASCII as it stands, else RFC 2047 UTF-8 base64.
QByteArray AsuntoMime(const QString& asunto);

}  // namespace kstr::correo
