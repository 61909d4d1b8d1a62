#include "platform/ports/PuertoSerie.h"

#include "platform/ErrorVB.h"
#include "platform/Texto.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

namespace kstr {

namespace {

std::function<QString(int)>& Resolutor() {
    static std::function<QString(int)> f;
    return f;
}

[[noreturn]] void Falla(long numero, const QString& texto) { throw ErrorVB(numero, texto, "kstr"); }

}  // namespace

ConfigSerie ConfigSerie::Lee(const QString& texto) {
    const QStringList p = texto.split(',');
    auto mal = [&]() { Falla(err::ValorPropiedadNoValido, "Invalid property value: settings \"" + texto + "\""); };
    if (p.size() != 4) mal();
    ConfigSerie c;
    bool ok = false;
    c.baudios = p[0].trimmed().toInt(&ok);
    if (!ok || c.baudios <= 0) mal();
    const QString par = p[1].trimmed().toUpper();
    if (par == "N") c.paridad = QSerialPort::NoParity;
    else if (par == "E") c.paridad = QSerialPort::EvenParity;
    else if (par == "O") c.paridad = QSerialPort::OddParity;
    else if (par == "M") c.paridad = QSerialPort::MarkParity;
    else if (par == "S") c.paridad = QSerialPort::SpaceParity;
    else mal();
    const int bits = p[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8) mal();
    c.datos = static_cast<QSerialPort::DataBits>(bits);
    const QString s = p[3].trimmed();
    if (s == "1") c.parada = QSerialPort::OneStop;
    else if (s == "1.5") c.parada = QSerialPort::OneAndHalfStop;
    else if (s == "2") c.parada = QSerialPort::TwoStop;
    else mal();
    return c;
}

PuertoSerie::PuertoSerie(int indice, QObject* parent) : QObject(parent), indice_(indice) {
    connect(&serie_, &QSerialPort::readyRead, this, &PuertoSerie::AlLeer);
    connect(&serie_, &QSerialPort::errorOccurred, this, &PuertoSerie::AlError);
}

PuertoSerie::~PuertoSerie() {
    if (serie_.isOpen()) serie_.close();
}

void PuertoSerie::PonNumeroPuerto(int n) {
    if (serie_.isOpen()) Falla(err::PuertoAbiertoOperacion, "Operation not valid while the port is opened");
    if (n < 1) Falla(err::NumeroPuertoNoValido, "Invalid port number: " + QString::number(n));
    numero_ = n;
}

void PuertoSerie::PonDispositivo(const QString& ruta) {
    if (serie_.isOpen()) Falla(err::PuertoAbiertoOperacion, "Operation not valid while the port is opened");
    dispositivo_ = ruta;
}

void PuertoSerie::PonResolutor(std::function<QString(int)> f) { Resolutor() = std::move(f); }

QString PuertoSerie::RutaDePuerto(int n) {
    if (Resolutor()) return Resolutor()(n);
    return "/dev/ttyS" + QString::number(n - 1);
}

QString PuertoSerie::RutaEfectiva() const {
    return dispositivo_.isEmpty() ? RutaDePuerto(numero_) : dispositivo_;
}

void PuertoSerie::PonConfiguracion(const QString& texto) {
    ConfigSerie c = ConfigSerie::Lee(texto);
    config_ = c;
    configuracion_ = texto;
    if (serie_.isOpen()) AplicaConfiguracion();
}

void PuertoSerie::PonLongitudEntrada(int n) {
    if (n < 0) Falla(err::ValorPropiedadNoValido, "Invalid property value: input length");
    longitudEntrada_ = n;
}

void PuertoSerie::PonTamanoBufferEntrada(int n) {
    if (n < 1) Falla(err::ValorPropiedadNoValido, "Invalid property value: input buffer size");
    tamanoBuffer_ = n;
}

void PuertoSerie::PonUmbralRecepcion(int n) {
    if (n < 0) Falla(err::ValorPropiedadNoValido, "Invalid property value: receive threshold");
    umbral_ = n;
}

void PuertoSerie::PonDTR(bool on) {
    dtr_ = on;
    if (serie_.isOpen()) AplicaLineas();
}

void PuertoSerie::PonRTS(bool on) {
    rts_ = on;
    if (serie_.isOpen()) AplicaLineas();
}

void PuertoSerie::PonHandshaking(int h) {
    if (h < 0 || h > 3) Falla(err::ValorPropiedadNoValido, "Invalid property value: handshaking " + QString::number(h));
    handshaking_ = h;
    if (serie_.isOpen()) AplicaConfiguracion();
}

void PuertoSerie::AplicaConfiguracion() {
    const QSerialPort::FlowControl flujo = handshaking_ == 0   ? QSerialPort::NoFlowControl
                                           : handshaking_ == 1 ? QSerialPort::SoftwareControl
                                                               : QSerialPort::HardwareControl;
    if (!serie_.setBaudRate(config_.baudios) || !serie_.setParity(config_.paridad) ||
        !serie_.setDataBits(config_.datos) || !serie_.setStopBits(config_.parada) ||
        !serie_.setFlowControl(flujo)) {
        const QString detalle = serie_.errorString();
        serie_.clearError();
        Falla(err::EstadoNoAplicable, "Could not set comm state (" + configuracion_ + "): " + detalle);
    }
    AplicaLineas();
}

void PuertoSerie::AplicaLineas() {
    // Pseudo terminals and some adapters cannot drive the lines; the setting is kept.
    serie_.setDataTerminalReady(dtr_);
    if (serie_.flowControl() != QSerialPort::HardwareControl) serie_.setRequestToSend(rts_);
    serie_.clearError();
}

void PuertoSerie::Abre() {
    if (serie_.isOpen()) Falla(err::PuertoYaAbierto, "Port already open: " + RutaEfectiva());
    const QString ruta = RutaEfectiva();
    const QString nombre = dispositivo_.isEmpty() ? "COM" + QString::number(numero_) + " (" + ruta + ")" : ruta;
    if (ruta.isEmpty() || !QFileInfo::exists(ruta)) Falla(err::NumeroPuertoNoValido, "Invalid port number: " + nombre);
    serie_.setPortName(ruta);
    buffer_.clear();
    leido_ = 0;
    desbordePendiente_ = false;
    if (!serie_.open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError e = serie_.error();
        const QString detalle = serie_.errorString();
        serie_.clearError();
        if (e == QSerialPort::DeviceNotFoundError) Falla(err::NumeroPuertoNoValido, "Invalid port number: " + nombre);
        Falla(err::DispositivoNoDisponible, "Device unavailable: " + nombre + ": " + detalle);
    }
    try {
        AplicaConfiguracion();
    } catch (...) {
        serie_.close();
        throw;
    }
}

void PuertoSerie::Cierra() {
    if (serie_.isOpen()) serie_.close();
    serie_.clearError();
    buffer_.clear();
    leido_ = 0;
    desbordePendiente_ = false;
}

void PuertoSerie::ExigeAbierto() const {
    if (!serie_.isOpen()) Falla(err::DispositivoNoAbierto, "The device is not open: " + RutaEfectiva());
}

void PuertoSerie::Absorbe() {
    const QByteArray llegado = serie_.readAll();
    if (llegado.isEmpty()) return;
    if (leido_ > 0 && leido_ >= buffer_.size() / 2) {
        buffer_.remove(0, leido_);
        leido_ = 0;
    }
    buffer_.append(llegado);
    if (!crece_ && Esperando() > tamanoBuffer_) {
        buffer_.truncate(leido_ + tamanoBuffer_);
        desbordePendiente_ = true;
    }
    if (entregando_) llegoDuranteEntrega_ = true;
}

int PuertoSerie::CaracteresEsperando() {
    ExigeAbierto();
    // Pull what the device holds without yielding; readyRead is absorbed, not re-raised.
    const bool antes = entregando_;
    entregando_ = true;
    if (serie_.waitForReadyRead(0)) Absorbe();
    serie_.clearError();
    entregando_ = antes;
    if (!antes) llegoDuranteEntrega_ = false;
    return int(Esperando());
}

QByteArray PuertoSerie::LeeBytes() {
    ExigeAbierto();
    Absorbe();
    // A read moves a start mark; what was read goes when the next arrival is appended, so
    // taking one character at a time costs the same however much is waiting.
    const qsizetype n = longitudEntrada_ == 0 ? Esperando() : std::min<qsizetype>(longitudEntrada_, Esperando());
    QByteArray r = buffer_.mid(leido_, n);
    leido_ += n;
    if (leido_ == buffer_.size()) {
        buffer_.clear();
        leido_ = 0;
    }
    return r;
}

QString PuertoSerie::Lee() { return Desde1252(LeeBytes()); }

void PuertoSerie::Escribe(const QString& texto) { EscribeBytes(A1252(texto)); }

void PuertoSerie::EscribeBytes(const QByteArray& datos) {
    ExigeAbierto();
    if (serie_.write(datos) != datos.size()) {
        const QString detalle = serie_.errorString();
        serie_.clearError();
        Falla(err::DispositivoNoAbierto, "Error writing to " + RutaEfectiva() + ": " + detalle);
    }
    serie_.flush();
}

void PuertoSerie::PulsoDTR(int ms) {
    ExigeAbierto();
    serie_.setDataTerminalReady(false);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QThread::usleep(200);
    serie_.setDataTerminalReady(true);
    serie_.clearError();
    dtr_ = true;
}

void PuertoSerie::AlLeer() {
    Absorbe();
    if (entregando_) return;
    if (desbordePendiente_) {
        desbordePendiente_ = false;
        Entrega(com::EvDesbordeRecepcion);
    }
    if (umbral_ > 0 && Esperando() >= umbral_) Entrega(com::EvRecibido);
}

void PuertoSerie::Emite(int evento) {
    ultimoEvento_ = evento;
    // A handler's failure must not cross the event loop; it is logged and reception goes on.
    try {
        emit Recibe(indice_, evento);
    } catch (const std::exception& x) {
        qCritical("%s", x.what());
    }
}

void PuertoSerie::Entrega(int evento) {
    entregando_ = true;
    llegoDuranteEntrega_ = false;
    Emite(evento);
    // New data that came in while the handler ran raises one more event.
    while (llegoDuranteEntrega_ && serie_.isOpen()) {
        llegoDuranteEntrega_ = false;
        if (desbordePendiente_) {
            desbordePendiente_ = false;
            Emite(com::EvDesbordeRecepcion);
        }
        if (umbral_ > 0 && Esperando() >= umbral_) Emite(com::EvRecibido);
    }
    entregando_ = false;
}

void PuertoSerie::AlError(QSerialPort::SerialPortError e) {
    if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError) {
        if (!serie_.isOpen()) return;
        serie_.close();
        serie_.clearError();
        if (!entregando_) Entrega(com::EvDispositivoPerdido);
    }
}

}  // namespace kstr
