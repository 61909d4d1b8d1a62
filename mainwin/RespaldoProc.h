#pragma once
// Backing up the open sheet, without widgets: the samples of a range of N, with the sheet's
// change log and audit table, go into a separate database file under a folder the user
// chooses, named as the sheet is under its data folder. The file is built under a temporary
// name beside the target and takes the target's name only when it is complete, so a failed
// back-up leaves an earlier one untouched. Sheets kept in files only.
#include "core/sheet/EstadoHoja.h"

#include <QString>

namespace kstr {

// The back-up file under folder `base` (which gets a trailing "/") for the sheet's keys.
QString ArchivoRespaldo(const QString& base, const EstadoHoja& h);
// The folder a back-up is proposed in: the user's documents folder.
QString CarpetaRespaldoInicial();

// Writes the back-up of `h` (rows N from `ini` to `fin` in FECHA, N order, the whole log and
// audit tables when they exist) into `destino`, replacing it, with the database password of
// `c`. The folders must exist. Failures throw ErrorVB, remove the temporary file and leave
// `destino` as it was.
void EscribeRespaldo(const ConexionRec& c, const EstadoHoja& h, long ini, long fin, const QString& destino);

}  // namespace kstr
