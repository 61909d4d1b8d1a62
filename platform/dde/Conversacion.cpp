/*
 * Carries on a request and answer dialogue with a local server over a socket, one escaped text
 * line each way. Inicia finds the socket from the application half of the topic, connects and
 * sends INITIATE; Pide and Envia then go through the same exchange, which sends a line and waits
 * for the reply line. The socket and the buffer of bytes not yet consumed are shared by these
 * steps and are dropped together, so a new conversation starts with neither. Failures surface as
 * ErrorVB exceptions.
 */
#include "platform/dde/Conversacion.h"

#include "platform/ErrorVB.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QRegularExpression>

namespace kstr::dde {

QString RutaServidor(const QString& aplicacion) {
    // The first character may not be a dot or a dash, which rules out names such as "..".
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,63}$"));
    if (!valido.match(aplicacion).hasMatch()) return {};
    QString carpeta = qEnvironmentVariable("KSTR_DDE");
    if (carpeta.isEmpty()) carpeta = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (carpeta.isEmpty()) carpeta = QDir::tempPath();
    return QDir(carpeta).filePath(QStringLiteral("kstr-dde-") + aplicacion.toLower());
}

QByteArray LineaProtocolo(const QStringList& campos) {
    QByteArray r;
    for (qsizetype i = 0; i < campos.size(); ++i) {
        if (i > 0) r += '\t';
        // Escaping byte by byte is sound in UTF-8, where the bytes of a multi-byte character are
        // all above 127 and cannot look like a TAB, LF or backslash.
        for (const char c : campos[i].toUtf8()) {
            switch (c) {
            case '\\': r += "\\\\"; break;
            case '\t': r += "\\t"; break;
            case '\r': r += "\\r"; break;
            case '\n': r += "\\n"; break;
            default: r += c;
            }
        }
    }
    return r + '\n';
}

QStringList PartesProtocolo(const QByteArray& linea) {
    QStringList r;
    QByteArray campo;
    for (qsizetype i = 0; i < linea.size(); ++i) {
        const char c = linea[i];
        if (c == '\t') {
            r << QString::fromUtf8(campo);
            campo.clear();
        } else if (c == '\\' && i + 1 < linea.size()) {
            const char e = linea[++i];
            // An unknown escape yields the character itself, which is also how a doubled backslash
            // becomes a single one.
            campo += e == 't' ? '\t' : e == 'r' ? '\r' : e == 'n' ? '\n' : e;
        } else {
            campo += c;
        }
    }
    r << QString::fromUtf8(campo);
    return r;
}

Conversacion::Conversacion(int msEspera) : espera_(msEspera) {}

Conversacion::~Conversacion() {
    try {
        Termina();
    } catch (...) {
        // ending quietly: the server drops a conversation whose socket closes
    }
}

bool Conversacion::Abierta() const { return s_ && s_->state() == QLocalSocket::ConnectedState; }

void Conversacion::Falla(long numero, const QString& texto) {
    // A conversation that failed is over: the next step must initiate again.
    if (s_) s_->abort();
    // The socket is gone once this throws, so callers must not touch s_ after a call to Falla.
    s_.reset();
    resto_.clear();
    throw ErrorVB(numero, texto, QStringLiteral("DDE"));
}

void Conversacion::Inicia(const QString& tema) {
    Termina();
    tema_ = tema;
    // The split is at the first bar: "app|a|b" asks application "app" for topic "a|b". Without a
    // bar the topic is empty and the call is refused before a socket exists.
    const qsizetype barra = tema.indexOf('|');
    const QString aplicacion = barra < 0 ? tema : tema.left(barra);
    const QString topico = barra < 0 ? QString() : tema.mid(barra + 1);
    const QString ruta = RutaServidor(aplicacion);
    if (ruta.isEmpty() || topico.isEmpty())
        throw ErrorVB(err::SinRespuesta, QString::fromUtf8("Ninguna aplicación respondió a la conversación DDE: ") + tema,
                      QStringLiteral("DDE"));
    s_ = std::make_unique<QLocalSocket>();
    s_->connectToServer(ruta);
    if (!s_->waitForConnected(espera_))
        Falla(err::SinRespuesta, QString::fromUtf8("Ninguna aplicación respondió a la conversación DDE: ") + tema);
    Intercambia({QStringLiteral("INITIATE"), topico});
}

QString Conversacion::Pide(const QString& item) {
    const QStringList r = Intercambia({QStringLiteral("REQUEST"), item});
    return r.value(1);
}

void Conversacion::Envia(const QString& item, const QString& texto) { Intercambia({QStringLiteral("POKE"), item, texto}); }

void Conversacion::Termina() {
    if (!s_) return;
    if (s_->state() == QLocalSocket::ConnectedState) {
        s_->write(LineaProtocolo({QStringLiteral("TERMINATE")}));
        s_->waitForBytesWritten(espera_);
        s_->disconnectFromServer();
    }
    s_.reset();
    // Bytes left from this conversation would otherwise be read as the first answer of the next
    // one.
    resto_.clear();
}

QStringList Conversacion::Intercambia(const QStringList& pedido) {
    if (!Abierta())
        throw ErrorVB(err::SinCanal, QString::fromUtf8("Operación DDE sin conversación abierta"), QStringLiteral("DDE"));
    // One deadline covers the whole exchange, so an answer that trickles in by pieces does not
    // restart the wait.
    const QDeadlineTimer plazo(espera_);
    // The request leaves with the wait for its answer.
    s_->write(LineaProtocolo(pedido));
    s_->flush();
    for (;;) {
        const qsizetype lf = resto_.indexOf('\n');
        if (lf >= 0) {
            const QStringList r = PartesProtocolo(resto_.left(lf));
            // Bytes after the LF stay buffered, since a read does not have to end at a line
            // boundary.
            resto_.remove(0, lf + 1);
            // A refusal leaves the conversation open.
            if (r.value(0) == QLatin1String("ERR"))
                throw ErrorVB(err::Rehusada,
                              QString::fromUtf8("La aplicación no realiza la operación DDE: ") +
                                  pedido.join(' ') + " (" + r.value(1) + ")",
                              QStringLiteral("DDE"));
            if (r.value(0) != QLatin1String("OK") && r.value(0) != QLatin1String("VALUE"))
                Falla(err::Rehusada, QString::fromUtf8("Respuesta DDE inesperada: ") + r.join(' '));
            return r;
        }
        // The wait is at least 1 ms; a negative value would make Qt wait without limit.
        if (plazo.hasExpired() || !s_->waitForReadyRead(int(std::max<qint64>(plazo.remainingTime(), 1)))) {
            // A server may answer and close at once, so a lost connection only counts as the end
            // when no bytes are left to read.
            if (s_->state() != QLocalSocket::ConnectedState && s_->bytesAvailable() == 0)
                Falla(err::SinRespuesta, QString::fromUtf8("La aplicación DDE terminó la conversación: ") + tema_);
            if (plazo.hasExpired())
                Falla(err::TiempoAgotado, QString::fromUtf8("Se agotó la espera de la respuesta DDE: ") + tema_);
        }
        resto_ += s_->readAll();
    }
}

}  // namespace kstr::dde
