#pragma once
// The server form of a table the converter copies: the column definitions of its CREATE
// TABLE on SQL Server (Estructura) or SQL Anywhere (EstructuraSybase), and the column list
// of the row copy's INSERT statements (ListaCampos). Both read the source table's columns
// ("Select * from [table]") in table order; a sheet's Datos and Audit tables start with the
// fixed sample columns N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS.
#include "converter/schema/ReporteKvert.h"
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"

#include <QString>

namespace kstr {

// The column definitions for table `tabla` of `cnx`: its key columns, types and NOT NULL as
// the suite's server catalogs carry them. On failure a text ending in "Error": "No existe=Error"
// for a missing table (nothing shown), "RSOpen=Error" for the provider's failure (shown
// unless the table is "Audit"), "Otros=Error" for any other (shown); an empty text for a
// statement, lock or type failure (nothing shown). Nothing is written to the report.
QString Estructura(ado::Connection& cnx, const QString& tabla, Interaccion& ui);
QString EstructuraSybase(ado::Connection& cnx, const QString& tabla, Interaccion& ui);

// The bracketed column names of `tabla` joined by ",": for a name starting "Datos" the fixed
// "[FECHA],[TURNO],[OPERADOR],[BITACORA],[FLAGS]" (so N is left to the target), for "Audit"
// the same after "[N]", each followed by the table's seventh and later columns. "Error" when
// the table cannot be read, after an error block ("Action: Exit Function") in `reporte`.
QString ListaCampos(ado::Connection& cnx, const QString& tabla, const ReporteKvert& reporte);

// `nombre` as a bracketed table or column name ("]" doubled), so no name can end it early.
QString Corchetes(const QString& nombre);

}  // namespace kstr
