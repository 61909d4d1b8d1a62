#pragma once
// The log text of a sample row (Datos.BITACORA): a free note, then parts separated by single
// blanks: entries "@" key " " text, signatures "$" key " " signer " " date and time, point
// marks "*" key. A key is always matched whole (the character after it is a blank or the
// end), so the marks of DIAM2 never count as DIAM's. Pure text: the logbook window, charts
// and the acquisition programs write the field through these; the entry and its short note
// are read by QuitaMarcas, BitacoraCol and BitacoraParen of the output layer (Salida.h).
#include <QString>

namespace kstr {

// The signer of the characteristic's entry: the word after the first "$", the key and a
// blank; empty when there is no signature of that key.
QString FirmadoPor(const QString& texto, const QString& clave);

// The log text with the entry of `clave` set to `entrada` (trimmed, not empty): an existing
// entry's text is replaced and everything before and after it kept; otherwise "@" key " "
// entry is appended after a blank (or is the whole text).
QString PonEntradaBitacora(const QString& texto, const QString& clave, const QString& entrada);
// The log text with the signature "$" key " " signer " " fecha appended after a blank (or as
// the whole text); earlier signatures stay.
QString AgregaFirmaBitacora(const QString& texto, const QString& clave, const QString& firmante, const QString& fecha);

}  // namespace kstr
