#pragma once
// A conversation with an item server in place of a DDE link: a topic ("application|topic")
// is reached over a local socket named after its application, and the conversation asks for
// items, pokes texts into them and ends. Every step waits at most the conversation's time-out.
// The item server of the suite is tools/dde-items; its line protocol (README) is the one of
// LineaProtocolo and PartesProtocolo below.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalSocket;

namespace kstr::dde {

namespace err {
constexpr long SinRespuesta = 282;   // no application answered the initiate
constexpr long Rehusada = 285;       // the application refused the operation (unknown topic or item)
constexpr long TiempoAgotado = 286;  // no answer within the time-out
constexpr long SinCanal = 293;       // a request or poke without an open conversation
}  // namespace err

// The socket an item server of application `aplicacion` listens on: "kstr-dde-<name>" (the
// name in lower case) in the folder KSTR_DDE names, else XDG_RUNTIME_DIR, else the temporary
// folder. Empty when the name holds anything but letters, digits, "_", "-" and "." (or is
// longer than 64 characters), so that a name never reaches another path.
QString RutaServidor(const QString& aplicacion);

// One line of the protocol: the fields joined by TAB, "\" TAB CR LF escaped, ended by LF.
QByteArray LineaProtocolo(const QStringList& campos);
// The fields of a line (without its LF), escapes undone.
QStringList PartesProtocolo(const QByteArray& linea);

class Conversacion {
public:
    static constexpr int kEsperaMs = 5000;
    explicit Conversacion(int msEspera = kEsperaMs);
    ~Conversacion();
    Conversacion(const Conversacion&) = delete;
    Conversacion& operator=(const Conversacion&) = delete;

    // Opens the conversation on `tema` ("application|topic"), ending one that was open.
    // Throws ErrorVB 282 when no server of that application answers, 285 when it does not
    // know the topic, 286 on the time-out.
    void Inicia(const QString& tema);
    // The item's text as the server replies it (a text followed by CR LF). Throws 285 for
    // an item the server does not know, 286, 293.
    QString Pide(const QString& item);
    // Pokes `texto` into `item`. Throws 285 when refused, 286, 293.
    void Envia(const QString& item, const QString& texto);
    // Ends the conversation; nothing when none is open.
    void Termina();
    bool Abierta() const;
    const QString& Tema() const { return tema_; }

private:
    QStringList Intercambia(const QStringList& pedido);
    [[noreturn]] void Falla(long numero, const QString& texto);

    int espera_;
    QString tema_;
    std::unique_ptr<QLocalSocket> s_;
    QByteArray resto_;
};

}  // namespace kstr::dde
