#pragma once
// Copying the values of one column of the open sheet, over a range of samples, into the same
// characteristic of another sheet, without widgets. Each value fills the first empty cell of
// a destination row with the same date and time, or comes in a new row with the source row's
// date, shift, operator and log text. The destination's own settings of the characteristic
// decide what it takes (the kind and capture limits, as if typed there); the values it refuses
// are left out and named. The copy is logged in the destination's change log, and it is
// written whole or not at all.
#include "core/sheet/EstadoHoja.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kstr {

// Where the copy goes. `falta` is the message when the destination cannot be used (format
// folder, machine folder, sheet or column missing); empty when it can.
struct DestinoCopia {
    EstadoHoja hoja;          // keys and table names of the destination sheet
    ConexionRec cnx;          // the engine settings with the destination's StrCnxDatos
    QString columna;          // the destination field as the table names it
    QString falta;
};

// Locates the destination sheet of (format, machine, product) and, on the engines whose sheet
// is a file, checks its folders and file (texts 4, 5, 7 and 8 of table 9). Keys that cannot
// name a file throw ErrorVB 52.
DestinoCopia UbicaDestino(const ConexionRec& origen, const TablaIdioma& l, const QString& formato,
                          const QString& maquina, const QString& producto);
// Finds the destination field of characteristic `clave` on the open connection `cnx` (texts 9
// and 10 of table 9 in d.falta when the sheet has none); on a server also checks the table.
void BuscaColumnaDestino(DestinoCopia& d, ado::Connection& cnx, const TablaIdioma& l, const QString& clave);

// What the copy did.
struct ResultadoCopia {
    long llenadas = 0;        // empty destination cells filled
    long agregadas = 0;       // destination rows added
    QStringList omitidas;     // "N=n value" of the source values the destination refused
};

// Copies field `campo` of the rows N from `ini` to `fin` of the open sheet (read on `origen`,
// in FECHA, N order) into `d` on `destino`, checked against `c` (the destination's record of
// the characteristic), in one transaction with the change-log line accion(values copied).
// Empty source values are not copied. Failures throw ErrorVB (kLogNoEscrito, after its own
// message, when the log could not be written) and copy nothing.
constexpr long kLogNoEscrito = -1;
ResultadoCopia CopiaColumna(ado::Connection& origen, const EstadoHoja& hoja, const QString& campo, long ini, long fin,
                            ado::Connection& destino, const DestinoCopia& d, const ColCarac& c,
                            const std::function<QString(long copiados)>& accion, const EntornoHoja& e);

// The value as the destination column takes it (formatted for kinds V, A and L), or a null
// variant when its kind or capture limits refuse it.
QVariant ValorParaColumna(const ColCarac& c, const QVariant& valor);

}  // namespace kstr
