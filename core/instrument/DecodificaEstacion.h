#pragma once
// The station's side of the device-code table: one record of a port becomes readings, each
// two characters of channel id followed by the value as the rule built it, with the record's
// own date ("yyyymmdd") and time ("hhnn") where it carries them. Nothing here touches a port:
// the caller hands in the record and carries out what the result asks.
#include "core/instrument/Decodifica.h"

namespace kstr {

struct LecturaEstacion {
    QString Dato;          // channel id + value
    QString Fecha, Hora;   // empty unless the record carries them
};

struct EntradaEstacion {
    int Puerto = 0;
    QString Descripcion;   // the port's description (parameters of some devices)
    QDateTime Ahora;       // clock for time windows and undated records
    bool Serie = true;     // serial link: closing applies
};

// What one record asks, in this order: reset the sequence counter of channel 1
// (`Reinicia`); hand each reading on; send `Envia`; ask the channel's parameters
// (`PideParametros`, dialled with `Marcado`); show `Aviso`; close the port.
struct ResultadoEstacion {
    std::vector<LecturaEstacion> Lecturas;
    bool Reinicia = false;
    QString Envia;
    std::optional<int> PideParametros;
    QString Marcado;
    bool CierraPuerto = false;
    std::optional<AvisoRegistro> Aviso;
};

// The number the station reads from a value text: blanks, a sign, digits with one "." or ","
// and an exponent; the first other character, a second decimal point too, ends it. None when
// it has no digit (`hayNumero` false) or a double cannot hold it (`hayNumero` true).
std::optional<double> NumeroEstacion(const QString& texto, bool* hayNumero = nullptr);

// > 0 when the code's records are binary: the port's raw bytes, at least so many of them.
int BytesBinariosEstacion(const QString& codigo);

// Decodes one record of port `p` by the device code (trimmed; a code without a rule of the
// station reads by the default rule: channel 01, the record from the port's start position).
// `bytes` are the record's raw bytes (binary codes read them). A rule that needs the next
// record keeps this one in the port's memory and gives nothing until it comes. A record a rule
// cannot read gives no reading and one notice; one the rule does not accept gives neither. A
// dated record whose date is none or empty gives its readings stamped by `e.Ahora` and one
// notice marked `Leido` saying so.
ResultadoEstacion DecodificaEstacion(const QString& codigo, const QString& registro, const QByteArray& bytes,
                                     const EntradaEstacion& e, PuertoDecodifica& p);

}  // namespace kstr
