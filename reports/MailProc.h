#pragma once
// The work of the mail window without widgets: the mail settings file KTMail.xml (its template
// blocks, sending method and SMTP settings, read item by item with the sequential reader),
// the recipients of the users table, and the sending by the chosen method with the messages
// the user sees (none in "AUTO" mode, where a failure goes to the log).
#include "core/settings/Idioma.h"
#include "platform/Interaccion.h"
#include "platform/mail/Correo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace kstr {

namespace ado {
class Connection;
}

// The four sending methods, in the order of the method list.
const QStringList& MetodosMail();

// What the load takes from the chosen block of KTMail.xml.
struct PlantillaMail {
    bool Existe = false;
    QString Asunto = QStringLiteral("Kestrion");   // kept when the block has no subject
    QString Cuerpo;                                // each body line followed by CR LF
    QString Metodo;                                // the last known method after the block; "" none
};

// Reads block `content` ("<Content1>" or "<Content2>") of the file at `ruta`; the first "%1"
// of the text becomes the attachment's file name (Content1) or `param1` (Content2).
// Existe = false when the file is missing. Throws ErrorVB when it cannot be read.
PlantillaMail LeePlantillaMail(const QString& ruta, const QString& content, const QString& adjunto, const QString& param1);

// The SMTP settings of the whole file; `metodosAjenos` gets the values of the "<Method>"
// items that are not "SMTP".
struct AjustesSmtp {
    correo::Servidor Servidor;
    QString De;
    QStringList MetodosAjenos;
};
AjustesSmtp LeeAjustesSmtp(const QString& ruta);

// Makes the plant's copy of the settings file (it may hold the SMTP password) readable by its
// owner only; nothing when it is missing.
void ProtegeKTMail(const QString& ruta);

// Every non-empty USUEMAIL of the users table, sorted, each once.
QStringList CorreosUsuarios(ado::Connection& cnxConf);

// One sending as the send button makes it.
struct PedidoEnvio {
    QString Para, Asunto, Adjunto, Cuerpo, Metodo;
    bool Auto = false;            // "AUTO": nothing shown, failures logged
    QString RutaKTMail;
    QDateTime Ahora;              // the subject of an SMTP mail starts with it
};
struct ResultadoEnvio {
    bool Enviado = false;
    QString Avance;               // SMTP dialogue (never the password)
    int Porcentaje = 0;
    QString Error;                // what was shown or logged; empty when sent
};
// Sends `p`: an empty recipient or an unknown method is refused (items 7 and 8 of table 66);
// "SMTP" goes to the server of KTMail.xml, the other three to the desktop's mail program
// (`programaEscritorio`). Outside "AUTO" the outcome is shown (item 6, or the method, item 9,
// the subject and the reason). `avance` (may be empty) follows the SMTP progress.
ResultadoEnvio EnviaMail(const PedidoEnvio& p, const TablaIdioma& lang, Interaccion& ui,
                         const std::function<void(int, const QString&)>& avance = {},
                         const QString& programaEscritorio = QStringLiteral("xdg-email"));

}  // namespace kstr
