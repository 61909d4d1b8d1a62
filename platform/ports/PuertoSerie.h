#pragma once
// A serial-port control in the manner instrument code expects: settings made before opening
// (port number or device, "9600,N,8,1" settings text, input length, receive threshold,
// buffer size, DTR/RTS, handshaking, tag), open/close, characters waiting, read, write, a
// DTR pulse, and one receive event carrying the control's index and the event kind.
//
// Events are Qt signals, delivered on the thread that owns the control (the window's
// thread), from its event loop; a handler never runs nested inside another handler of the
// same control. Data arriving while a handler runs raises one more event after it returns.
//
// Errors are ErrorVB with these numbers (source "kstr"):
//   380  invalid property value (settings text, handshaking, threshold, sizes)
//   68   device unavailable: the device exists but cannot be opened (in use, no access)
//   8000 operation not valid while the port is open (changing port number or device)
//   8002 invalid port number: no such device
//   8005 port already open
//   8012 the device is not open (read, write, pulse or count on a closed port)
//   8015 the device refused the settings
#include "platform/ErrorVB.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <functional>

namespace kstr {

// Event kinds of the receive event.
namespace com {
constexpr int EvRecibido = 2;              // at least `UmbralRecepcion` characters are waiting
constexpr int EvDesbordeRecepcion = 1008;  // the input buffer overflowed; the excess was lost
constexpr int EvDispositivoPerdido = 1012; // the device failed or was removed; the port is closed
}  // namespace com

// Parsed settings text "baud,parity,data bits,stop bits".
struct ConfigSerie {
    qint32 baudios = 9600;
    QSerialPort::Parity paridad = QSerialPort::NoParity;
    QSerialPort::DataBits datos = QSerialPort::Data8;
    QSerialPort::StopBits parada = QSerialPort::OneStop;
    // Parses e.g. "9600,N,8,1" or "4800,e,7,1.5"; throws ErrorVB 380 on anything else.
    static ConfigSerie Lee(const QString& texto);
};

class PuertoSerie : public QObject {
    Q_OBJECT
public:
    explicit PuertoSerie(int indice = 0, QObject* parent = nullptr);
    ~PuertoSerie() override;

    int Indice() const { return indice_; }
    void PonIndice(int i) { indice_ = i; }

    // Port number n names the device given by the resolver (by default /dev/ttyS<n-1>).
    // An explicit device path, when set, wins over the number. Both only while closed (8000).
    void PonNumeroPuerto(int n);
    int NumeroPuerto() const { return numero_; }
    void PonDispositivo(const QString& ruta);
    QString Dispositivo() const { return dispositivo_; }
    // The device path this control would open now.
    QString RutaEfectiva() const;
    // Process-wide mapping from port numbers to device paths (e.g. from a plant setting);
    // an empty function restores the default.
    static void PonResolutor(std::function<QString(int)> f);
    static QString RutaDePuerto(int n);

    // Settings text; applied at once when the port is open. Throws 380 on a bad text.
    void PonConfiguracion(const QString& texto);
    QString Configuracion() const { return configuracion_; }
    // Characters one read takes: 0 = everything waiting.
    void PonLongitudEntrada(int n);
    int LongitudEntrada() const { return longitudEntrada_; }
    // Kept for callers that set it; received bytes are never replaced.
    void PonCaracterParidad(const QString& c) { caracterParidad_ = c; }
    QString CaracterParidad() const { return caracterParidad_; }
    // Characters kept waiting at most (default 1024); more raises the overflow event.
    void PonTamanoBufferEntrada(int n);
    int TamanoBufferEntrada() const { return tamanoBuffer_; }
    // With `si`, the buffer size is a minimum: the buffer grows beyond it and no received
    // character is dropped (no overflow event).
    void PonBufferCreciente(bool si) { crece_ = si; }
    bool BufferCreciente() const { return crece_; }
    // Characters waiting that raise the receive event; 0 raises none.
    void PonUmbralRecepcion(int n);
    int UmbralRecepcion() const { return umbral_; }
    // Control lines; applied at once when open. Lines a device cannot drive (a pseudo
    // terminal) keep the setting without an error.
    void PonDTR(bool on);
    bool DTR() const { return dtr_; }
    void PonRTS(bool on);
    bool RTS() const { return rts_; }
    // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both (served as RTS/CTS). Throws 380 outside 0..3.
    void PonHandshaking(int h);
    int Handshaking() const { return handshaking_; }
    void PonEtiqueta(const QString& t) { etiqueta_ = t; }
    QString Etiqueta() const { return etiqueta_; }

    void Abre();
    void Cierra();   // no error when already closed; what was waiting is dropped
    bool EstaAbierto() const { return serie_.isOpen(); }

    // Characters waiting, including those the device holds but the event loop has not yet
    // delivered, so a caller that polls without yielding still sees them arrive.
    int CaracteresEsperando();
    // Takes what is waiting, up to the input length, and removes it (Windows-1252 text).
    QString Lee();
    QByteArray LeeBytes();
    // Sends the text (Windows-1252) without waiting for the line.
    void Escribe(const QString& texto);
    void EscribeBytes(const QByteArray& datos);
    // DTR off, a busy wait of `ms` milliseconds, DTR on.
    void PulsoDTR(int ms = 10);

    int UltimoEvento() const { return ultimoEvento_; }

signals:
    // One signal for every event kind (com::Ev*).
    void Recibe(int indice, int evento);

private:
    void AlLeer();
    void AlError(QSerialPort::SerialPortError e);
    void Absorbe();
    void Entrega(int evento);
    void Emite(int evento);
    void AplicaConfiguracion();
    void AplicaLineas();
    void ExigeAbierto() const;

    QSerialPort serie_;
    int indice_;
    int numero_ = 1;
    QString dispositivo_;
    QString configuracion_ = "9600,N,8,1";
    ConfigSerie config_;
    int longitudEntrada_ = 0;
    QString caracterParidad_ = "?";
    int tamanoBuffer_ = 1024;
    int umbral_ = 0;
    bool dtr_ = false;
    bool rts_ = false;
    int handshaking_ = 0;
    QString etiqueta_;
    qsizetype Esperando() const { return buffer_.size() - leido_; }

    QByteArray buffer_;
    qsizetype leido_ = 0;   // bytes at the start of buffer_ already read
    bool crece_ = false;
    int ultimoEvento_ = 0;
    bool entregando_ = false;
    bool llegoDuranteEntrega_ = false;
    bool desbordePendiente_ = false;
};

}  // namespace kstr
