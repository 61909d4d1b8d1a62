#pragma once
// The parameter command of a weighing indicator (codes GSE01 and GSE02): the product, the
// operator and, for GSE02, the product's specification limits of the channel that asks.
#include "acquisition/station/TavContexto.h"

namespace kstr {

// The command for channel `canal` of port `puerto` from its sequence 1: fields of the form
// label"value"%o, then "11%^", accents folded. Empty for another code, and (after a box
// naming what was looked for and "Not Found") when the sequence, the product, the operator
// or the characteristic's limits are missing. A database failure, or a null among the
// values the command carries, is thrown. The set-up's filter is removed on every path.
QString GSEArmaComando(TavContexto& ctx, int puerto, int canal, const QString& codigo);

}  // namespace kstr
