#pragma once
// The slice of the open sheet that a chart, an analysis or a report works on: the first and
// last sample numbers chosen by the data selection (seven start and end modes), the analysis
// query that reads the slice, and the small routines used around it (period keys and
// starts, the fiscal calendar, column lists).
//
// The mode routines search a clone of the sheet's rows in memory (fields N, FECHA, TURNO,
// OPERADOR, BITACORA, FLAGS, then the characteristics: characteristic `col` is field col + 5);
// only the analysis query reaches the database, by the date index, with every value bound.
#include "core/db/Conexion.h"
#include "core/settings/Idioma.h"
#include "core/settings/Configuracion.h"
#include "core/settings/Registros.h"
#include "core/settings/Turnos.h"
#include "core/sheet/EstadoHoja.h"
#include "platform/Interaccion.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>

namespace kstr {

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

// Which end of the slice a mode routine looks for ("INI" or "FIN").
enum class Extremo { Ini, Fin };

// The grid's current row when the slice is asked for, and the rows of the sheet.
struct CursorHoja {
    qint64 N = 0;        // 0: no current row
    QDateTime Fecha;
    long Filas = 0;      // rows of the sheet's data control
};

struct Renglones {
    int32_t RenIni = 0, RenFin = 0;   // 0: not found
};

// What the range and the query need of the program. The pointers must be set.
struct EntornoRango {
    Interaccion* ui = nullptr;
    const TablaIdioma* Lang = nullptr;
    ConexionRec* Cnx = nullptr;        // TipoCnx, StrCnxDatos and what opening the sheet needs
    const EstadoHoja* Hoja = nullptr;  // HojaDatos, CamposHoja, Columnas
    SeleDataRec* SeleData = nullptr;
    bool Monitor = false;              // the user's monitor right
    bool* SaltaRedibujo = nullptr;     // raised when a multi-column query is refused (may be null)
};

// ---- the mode routines: each answers 0 on an empty record set or when no row qualifies,
// otherwise the N of the row it settles on (the record set stays there). Ini routines that
// settle on a row set s.FechaIni to its FECHA, Fin routines s.FechaFin (not mode 1). Modes
// 0, 2, 3, 4, 5 and 6 never throw.

// Mode 0: the first row with N >= s.NumIni (Ini), the last with N <= s.NumFin (Fin).
int32_t RenPorN(ado::Recordset& rs, SeleDataRec& s, Extremo x);
// Mode 1: the first row with FECHA >= fecha (Ini), the last with FECHA <= fecha (Fin).
int32_t RenPorFecha(ado::Recordset& rs, const QDateTime& fecha, Extremo x);
// Mode 2: the first (Ini) or last (Fin) row whose characteristic `col` is not null.
int32_t RenNoNulo(ado::Recordset& rs, int col, SeleDataRec& s, Extremo x);
// Mode 3: the cursor row itself; the record set is not moved.
int32_t RenActual(const CursorHoja& cursor, SeleDataRec& s, Extremo x);
// Mode 4: the first row of the cursor's subgroup of `tsubg` rows (Ini), its last row (Fin),
// or, while that subgroup is not complete, the last row of the one before.
int32_t RenMarca(ado::Recordset& rs, int tsubg, const CursorHoja& cursor, SeleDataRec& s, Extremo x);
// Mode 5: from the row with N = ref (the last row when there is none), back (Ini) or forward
// (Fin) to the row that makes k x tsubg non-null values of `col`, the reference included (k =
// s.SubgruposAtras or s.SubgruposAdelante); the first or last row when they run out first.
int32_t RenKMuestras(ado::Recordset& rs, int col, int tsubg, int32_t ref, SeleDataRec& s, Extremo x);
// Mode 6: the first row from the start of the cursor's period shifted by the offset (Ini), or
// the last row before the end of it (Fin); units 0 minute .. 5 year, as PeriodoDe.
int32_t RenPeriodo(ado::Recordset& rs, const CursorHoja& cursor, SeleDataRec& s, Extremo x);

// The instant a mode-6 period starts (Ini: the reference's period k units back) or ends, not
// included (Fin: the end of the period k units ahead). Weeks run Monday to Sunday.
QDateTime PeriodoDe(const QDateTime& referencia, int unidad, int k, Extremo x);

// The slice of characteristic `col` (1..NumColumnas, subgroup size from its column record) by
// the start and end modes of `s`, 0 and 0 on an empty sheet. A selection with fields out of
// their lists is told to the user through `ui` (when given) and those fields take their
// defaults first.
Renglones RangoRenglones(ado::Recordset& rsHoja, int col, const CursorHoja& cursor, const EstadoHoja& h,
                         SeleDataRec& s, Interaccion* ui);

// ---- the analysis query ----

struct ConsultaAnalisis {
    QString Sql;            // with "?" markers
    QVariantList Params;    // in marker order
};

// The analysis query of the slice between s.FechaIni and s.FechaFin (and the second window
// when s.Ventana2): `cuenta` = 0 reads "N,FECHA,TURNO,OPERADOR,BITACORA" and `columnas` (names
// of sheet columns separated by commas, or "*" for every column) with the filter s.Filtro,
// ordered by FECHA, N; `cuenta` > 0 unites characteristics col..col+cuenta-1 that exist as X
// = 1.., ordered by N, X. Names are checked against the sheet and quoted; dates and filter
// constants are parameters. Throws ErrorVB -2147217900 when the filter or a column name does
// not pass the check (the filter: sheet columns, comparisons, LIKE, IS [NOT] NULL, AND, OR,
// NOT, parentheses, numbers, quoted texts, #dates#).
ConsultaAnalisis ArmaConsultaAnalisis(const QString& columnas, int col, int cuenta, const EstadoHoja& h,
                                      const QString& tipo, const SeleDataRec& s);

// Builds the analysis query and opens it as `rsDatos` on `cnxDatos` (opened on the sheet's
// connection string). True when it has rows; false when it has none (both closed; the caller
// tells the user), and false after telling the user when the query is refused or fails: a
// group query past the last column without the monitor right (timed message), a filter that
// does not pass the check or a syntax or type error of the engine (warning with the query
// text), any other failure (error box "Module1. IniDataProcOK%."). `sinFilas`, when given, is set
// to whether the query ran and selected no row (the one false answer the user has not been told).
bool IniDataProcOK(const QString& columnas, int col, int cuenta, const EntornoRango& e, ado::Connection& cnxDatos,
                   ado::Recordset& rsDatos, bool* sinFilas = nullptr);

// ---- around the slice ----

// Grouping key of the current row of an analysis query by period letter: "M" yyyy/mm, "W"
// yyyy/ww (weeks from Sunday, week 1 holding 1 January), "D" yyyy/mm/dd, "T" and "S" the day
// followed by TURNO, "H" yyyy/mm/dd hh, "I" the sample number; any other letter "".
QString LlavePeriodo(ado::Recordset& rsDatos, const QString& letra);
// The same key from a row's date, shift and sample number.
QString LlavePeriodo(const QDateTime& fecha, const QVariant& turno, qint64 n, const QString& letra);
// The start of the period of letter H, T, S (week), D, M or A (year) that holds `fecha`, as
// "d/MM/yyyy hh:mm:00", with the production day starting at the end of the shift table's
// first row; "" for any other letter. `ahora` gives the shift in force for "T".
QString InicioPeriodo(const QDateTime& fecha, const QString& letra, const TurnosRec& turnos, const QTime& ahora);

// The fiscal calendar file (eleven comma-separated items a line). RolSemanas sets the date
// windows of (year, week) and of the week before; RolMeses those of (year, period) and of the
// month before. Weeks or months not found are told by a message naming the file; a missing
// file is reported with its path. Windows not found keep their values.
void RolSemanas(const QString& ruta, const QString& anio, const QString& semana, SeleDataRec& s, Interaccion& ui);
void RolMeses(const QString& ruta, const QString& anio, const QString& periodo, SeleDataRec& s, Interaccion& ui);

// The "?key " form of a column list such as "1-3,5" (empty: every column), in the order
// listed; numbers without a column and malformed items are left out.
QString NombresColumnas(const QString& lista, const EstadoHoja& h);
// Column-list text of the selected items of a list whose item i is column i + 1: runs become
// "a-b", single items "a", joined by ",".
QString SeleccionTexto(const std::vector<bool>& seleccionados);

}  // namespace kstr
