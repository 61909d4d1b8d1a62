#pragma once
// The instrument link of an automatic column: a serial port with its line settings or a TCP
// endpoint, with the initial and request texts prepared for sending.
#include "core/sheet/EstadoHoja.h"

namespace kstr {

// Fills the link fields of column `col` from the INS row of key `clave` (trimmed). Without
// the row a warning names the key and TipoCom and Parametros become empty (no connection).
// A value that is null or of the wrong kind leaves its field; any other failure is reported
// ("Module1. InitComParameters.") and ends the call. Reads e.CnxConf, e.ui, e.Lang.
void InitComParameters(EstadoHoja& h, const QString& clave, int col, const EntornoHoja& e);

// The text with its first "%CH" (any case) replaced by the channel, trimmed.
QString SustituyeCH(const QString& texto, const QString& canal);
// Each "/nnn" whose first digit is 0, 1 or 2 and whose value is at most 255 becomes the
// character of that code; everything else is kept as written.
QString DecodificaCodigos(const QString& texto);

}  // namespace kstr
