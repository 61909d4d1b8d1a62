#pragma once
// Bringing outside rows into the open sheet, without widgets: the paste of spreadsheet text
// (cells by TAB, rows by line ends) from a row and column of the grid onwards, under the
// user's rights, each cell checked against its column's type; and the append of every sheet
// of a folder laid out as the data folder (format / machine / product.mdb) to the local sheet
// of the same names, each sheet whole or not at all.
#include "core/sheet/EstadoHoja.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kstr {

namespace ado {
class Connection;
}

// The cells of `texto` by rows. TAB ends a cell; CR, or a LF not after a CR, ends the row
// (a LF inside a cell of the logbook column, grid column 4, adds a line break there);
// other control characters are dropped. The end of the text ends its last row.
std::vector<QStringList> CeldasPegadas(const QString& texto, int colInicio);

struct EntornoPegado {
    bool Modifica = false;    // the user may change stored values
    QDateTime Ahora;          // the date of added rows
    QString Turno, Usuario;   // their shift and operator
};

struct ResultadoPegado {
    long Escritas = 0, Rechazadas = 0;
    long UltimoN = 0;         // the last sample number pasted
    int UltimaCol = 0;        // the rightmost grid column reached
};

// Pastes `filas` into `tabla` (the open sheet's sample table, on `cnx`, inside one
// transaction) from sample `primerN` and grid column `colInicio` (1..5 + NumColumnas; 0, the
// sample number, is not pasted). Rows missing are added with N, `e.Ahora`, `e.Turno`,
// `e.Usuario` and FLAGS 0. A cell over a stored value of an old row needs `e.Modifica`; a text
// that is no number in a number column or no date in a date column is refused; both count as
// refused. Cells right of the last column are dropped. Throws ErrorVB when the database
// refuses (nothing is kept then).
ResultadoPegado PegaCeldas(ado::Connection& cnx, const EstadoHoja& h, const std::vector<QStringList>& filas,
                           long primerN, int colInicio, const EntornoPegado& e);

// The name of grid column `col` (N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS, then the keys).
QString NombreColumnaGrid(const EstadoHoja& h, int col);

// ---- import from files

// Every "F/M/*.mdb" exactly two folder levels under `carpeta` ("F/M/name"), in the order the
// file system lists them.
QStringList HojasDeCarpeta(const QString& carpeta);

// What became of one outside sheet.
struct ResultadoImporta {
    enum class Estado { Agregada, Vacia, OtroFormato, SinHojaLocal, Error } Estado = Estado::Vacia;
    long Filas = 0;
    QString Detalle;          // the columns that differ, or the error
};
// Appends the rows of the outside sheet file `externa` to the local sheet file `local`
// (table `tabla`), columns matched by name; N takes the values after the local ones and the
// local sheet is renumbered by date afterwards by the caller. A sheet whose columns are not
// those of the local one, or without a local file, is left alone. `strCnx` builds the
// connection string of a file.
ResultadoImporta ImportaHoja(const QString& externa, const QString& local, const QString& tabla,
                             const std::function<QString(const QString&)>& strCnx);

}  // namespace kstr
