/*
 * Wraps one asynchronous TCP client socket and reports arriving data by a signal that carries the
 * client's index. Connecting only starts the attempt; sending is refused until the event loop has
 * brought the socket to connected. Text travels as Windows-1252 bytes, and the last socket error
 * is kept to explain a refused send.
 */
#include "platform/ports/ClienteTcp.h"

#include "platform/ErrorVB.h"
#include "platform/ports/PuertoSerie.h"
#include "platform/Texto.h"

namespace kstr {

ClienteTcp::ClienteTcp(int indice, QObject* parent) : QObject(parent), indice_(indice) {
    connect(&socket_, &QTcpSocket::readyRead, this, [this]() {
        // A handler's failure must not cross the event loop; it is logged.
        try {
            // The count is everything still unread, not just the new part: with 10 bytes left over
            // and 5 arriving, handlers get 15.
            emit DatosLlegados(indice_, int(socket_.bytesAvailable()));
        } catch (const std::exception& x) {
            qCritical("%s", x.what());
        }
    });
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        ultimoError_ = socket_.errorString();
        // A refused or dropped connection goes back to closed; unread data stays readable.
        if (socket_.state() != QAbstractSocket::UnconnectedState && socket_.bytesAvailable() == 0) socket_.abort();
    });
}

void ClienteTcp::PonPuertoRemoto(int p) {
    // The upper bound keeps the quint16 cast in Conecta exact; 65536 would wrap to 0.
    if (p < 0 || p > 65535) throw ErrorVB(err::ValorPropiedadNoValido, "Invalid property value: remote port " + QString::number(p), "kstr");
    puerto_ = p;
}

void ClienteTcp::Conecta() {
    if (Estado() != tcp::Cerrado)
        throw ErrorVB(err::OperacionNoValidaEnEstado, "Invalid operation at current state", "kstr");
    // Cleared so that a later refused send quotes no error from an earlier attempt.
    ultimoError_.clear();
    socket_.connectToHost(host_, quint16(puerto_));
}

void ClienteTcp::Conecta(const QString& host, int puerto) {
    // Host and port are stored before the state check, so a call refused on an open connection
    // still changes both.
    PonHostRemoto(host);
    PonPuertoRemoto(puerto);
    Conecta();
}

int ClienteTcp::Estado() const {
    switch (socket_.state()) {
    case QAbstractSocket::HostLookupState: return tcp::ResolviendoHost;
    case QAbstractSocket::ConnectingState: return tcp::Conectando;
    case QAbstractSocket::ConnectedState: return tcp::Conectado;
    case QAbstractSocket::ClosingState: return tcp::Cerrando;
    default: return tcp::Cerrado;
    }
}

void ClienteTcp::Envia(const QString& texto) { EnviaBytes(A1252(texto)); }

void ClienteTcp::EnviaBytes(const QByteArray& datos) {
    if (Estado() != tcp::Conectado)
        throw ErrorVB(err::EstadoConexionIncorrecto,
                      "Wrong protocol or connection state for the requested transaction or request (" + host_ + ":" +
                          QString::number(puerto_) + (ultimoError_.isEmpty() ? QString() : ", " + ultimoError_) + ")",
                      "kstr");
    socket_.write(datos);
    socket_.flush();
}

QByteArray ClienteTcp::LeeBytes() { return socket_.readAll(); }

QString ClienteTcp::LeeDatos() { return Desde1252(LeeBytes()); }

void ClienteTcp::Cierra() {
    // Drops unsent data and closes at once, without passing through Cerrando, so Conecta can
    // follow immediately.
    socket_.abort();
}

}  // namespace kstr
