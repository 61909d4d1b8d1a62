#pragma once
// Deleting a block of rows of the open sheet, and adding empty rows, without widgets. The
// block is the rows with N from `ini` to `fin` that meet the user's filter (checked and
// passed as parameters). Deleting copies the rows into the audit table, deletes them and
// writes the change log in one transaction: when any of the three fails nothing is deleted.
#include "core/sheet/EstadoHoja.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

namespace kstr {

namespace ado {
class Connection;
}

// The rows of a block: a condition on the sample table with its parameters.
struct BloqueFilas {
    QString donde;          // "N >= ? AND N <= ?" and the filter's condition
    QVariantList params;
    QString filtro;         // the filter as typed, trimmed
    long ini = 0, fin = 0;
};
// The block from `ini` to `fin` with filter `filtro` on sheet `h` of kind `tipo`; a filter
// that is not accepted throws ErrorVB -2147217900.
BloqueFilas BloqueDe(const EstadoHoja& h, const QString& tipo, long ini, long fin, const QString& filtro);

// How many rows the block holds and the FECHA of its first in (FECHA, N) order (invalid
// when that is not a date). Failures throw ErrorVB.
struct ConteoBloque {
    long filas = 0;
    QVariant primera;
};
ConteoBloque CuentaBloque(ado::Connection& cnx, const EstadoHoja& h, const BloqueFilas& b);

// The change-log text of the deletion of k rows of block `b`.
QString TextoLogBorrado(const TablaIdioma& l, long k, const BloqueFilas& b);

// Copies the rows of `b` into the audit table, deletes them and logs the deletion, all in one
// transaction on `cnx` (open). Answers the rows deleted, or -1 after the message (the
// audit copy's, the log's, or `lugar` with the error) when nothing was deleted.
long BorraBloque(ado::Connection& cnx, const EstadoHoja& h, const BloqueFilas& b, const EntornoHoja& e,
                 const QString& lugar = "DialBorr cmdAceptar_Click.");

// Adds `cuantas` rows with `fecha`, `turno` and `operador`, every other column empty, when
// the sheet holds at least one row; answers the rows added. Failures throw ErrorVB and add
// none.
long InsertaFilas(ado::Connection& cnx, const EstadoHoja& h, const QDateTime& fecha, int turno, const QString& operador,
                  long cuantas);

}  // namespace kstr
