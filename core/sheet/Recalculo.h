#pragma once
// Recalculation of the calculated columns of a sheet over a range of rows, straight on the
// sheet's database: every row is evaluated with the suite's evaluator and stored by the
// storage rule, as typing the rows one by one would store them. No formula text ever reaches
// the database; values go in as parameters.
#include "core/sheet/Formulas.h"

#include <QDateTime>
#include <QStringList>
#include <vector>

namespace kstr {

namespace ado {
class Connection;
}

struct ResultadoRecalculo {
    long filas = 0;           // rows recalculated
    long celdas = 0;          // stored values that changed
    QDateTime primeraFecha;   // the earliest FECHA of a row that changed
    QStringList errores;      // the first evaluation error of each column, to be shown once
};

// Recalculates the columns `columnas` (calculated ones; each row in this order) on the rows
// of h.HojaDatos in the sheet's order (FECHA, N), from the first whose N >= renIni through
// the first whose N >= renFin. Each row reads the values the rows before it were given.
// Everything runs in one transaction on `cnx` (open), which also writes one change-log line
// when any stored value changed; a failure rolls all of it back and is thrown. When the
// change-log line cannot be written (GrabaLog has said so) nothing is kept and no cell counts
// as changed. Uses e.Cnx (kind), e.ui, e.Lang, e.Usuario.
ResultadoRecalculo RecalculaRango(ado::Connection& cnx, const EstadoHoja& h, const std::vector<int>& columnas,
                                  long renIni, long renFin, const OpcionesFormula& o, const EntornoHoja& e);

// The change-log text of a run: text 0 of table 53, " N=", the range, the keys of the
// columns and the number of values changed.
QString AccionRecalculo(const TablaIdioma& lang, const EstadoHoja& h, const std::vector<int>& columnas, long renIni,
                        long renFin, long celdas);

}  // namespace kstr
