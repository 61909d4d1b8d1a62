#pragma once
// A TCP client control for instruments: remote host and port, connect, state, send a
// text, read what has arrived as text, close, and a data-arrival event carrying the
// control's index and the number of bytes waiting.
//
// Events are Qt signals delivered on the thread that owns the control, from its event
// loop. Connecting never blocks: the caller waits for state 7 while yielding to events.
// A connection that fails or that the peer drops goes back to state 0 (closed), so a
// caller that connects only closed controls can connect again; the reason stays readable
// in UltimoError().
//
// Errors are ErrorVB (source "kstr"): 40006 send on a control that is not connected,
// 40020 connect while not closed, 380 an invalid port number.
#include "platform/ErrorVB.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>

namespace kstr {

// States as instrument code tests them: 0 closed and 7 connected; the others are passing.
namespace tcp {
constexpr int Cerrado = 0;
constexpr int ResolviendoHost = 4;
constexpr int Conectando = 6;
constexpr int Conectado = 7;
constexpr int Cerrando = 8;
}  // namespace tcp

class ClienteTcp : public QObject {
    Q_OBJECT
public:
    explicit ClienteTcp(int indice = 0, QObject* parent = nullptr);

    int Indice() const { return indice_; }
    void PonIndice(int i) { indice_ = i; }

    void PonHostRemoto(const QString& h) { host_ = h; }
    QString HostRemoto() const { return host_; }
    void PonPuertoRemoto(int p);
    int PuertoRemoto() const { return puerto_; }

    // Starts connecting to the remote host and port; only from state 0 (else 40020).
    void Conecta();
    void Conecta(const QString& host, int puerto);
    int Estado() const;
    // Sends the text (Windows-1252); 40006 unless connected.
    void Envia(const QString& texto);
    void EnviaBytes(const QByteArray& datos);
    // Everything that has arrived, removed from the control (Windows-1252 text).
    QString LeeDatos();
    QByteArray LeeBytes();
    int BytesRecibidos() const { return int(socket_.bytesAvailable()); }
    // Closes the connection at once; no error when already closed.
    void Cierra();

    QString UltimoError() const { return ultimoError_; }

signals:
    void DatosLlegados(int indice, int bytes);

private:
    QTcpSocket socket_;
    int indice_;
    QString host_;
    int puerto_ = 0;
    QString ultimoError_;
};

}  // namespace kstr
