#pragma once
// The pieces of SQL text that differ by database kind: quoted names, date-time literals, the
// grouping key expression, the type of a characteristic column, whether a table exists, and
// the clean-up of a legacy field name. Server kinds get the classic texts; "[JET4]" gets forms
// the embedded engine runs (dates as ISO text between single quotes, LIMIT for TOP).
// A kind tag other than the four gives an empty text (or false).
#include "core/settings/Registros.h"
#include "platform/ado/Tipos.h"

#include <QDateTime>
#include <QString>

namespace kstr {

namespace ado {
class Connection;
}

QString CampoSQL(const QString& tipo, const QString& nombre);
QString TablaSQL(const QString& tipo, const QString& nombre);
// The bare name: one leading "[" and one trailing "]" removed, each when present.
QString TablaSQLReverse(const QString& nombre);

// Date-time literal of the date part of `fecha` and the time part of `hora` (callers with one
// value pass it twice). `formatoFecha` is the Informix date pattern (FormatoFecha). An unknown
// kind gets the ISO form between single quotes.
QString FechaHoraSQL(const QString& tipo, const QDateTime& fecha, const QDateTime& hora,
                     const QString& formatoFecha = QString());
// The same with the ISO date order on SQL Server too (analysis ranges).
QString FechaHoraSQLIso(const QString& tipo, const QDateTime& fecha, const QDateTime& hora,
                        const QString& formatoFecha = QString());
// A date written with a pattern of y, m and d runs ("yyyy-mm-dd", "dd/mm/yyyy" ...).
QString FormateaFecha(const QDate& fecha, const QString& patron);

// Expression of the grouping key: characters NivelAgrupaIni..NivelAgrupaFin of ColEstrato
// (of the date-time written "yyyy-mm-dd hh" for FECHA).
QString ExprAgrupa(const QString& tipo, const GrafParmRec& g);

// Column type of a characteristic of analysis kind `analisis` ("V", "A" numeric; others text)
// whose column is `largo` characters wide (9, 14 or 30).
QString TipoCampo(const QString& tipo, const QString& analisis, int largo);

// The server column type of a column of type `tipo` (`tamano` characters for a text), SQL
// Server's or, with `sybase`, SQL Anywhere's: "SMALLINT", "INT", "REAL"/"FLOAT",
// "FLOAT"/"DOUBLE", "DATETIME", "BIT", "NVARCHAR(n)"/"VARCHAR(n)", "NVARCHAR(2000)"/"TEXT";
// "?????" for any other type, which the server then refuses. The one mapping of every server
// table the suite makes.
QString TipoColumnaServidor(ado::Tipo tipo, int tamano, bool sybase);

// "Select " + the first `n` rows of `resto` (columns, FROM, WHERE, ORDER BY): "Top n" on the
// servers, a LIMIT clause at the end on "[JET4]".
QString SelectTop(const QString& tipo, int n, const QString& resto);

// True when the database of `cnx` holds a table of exactly that bare name (case aside), asked
// through the provider's table list. False for an unknown kind or a closed connection.
bool TablaExiste(ado::Connection& cnx, const QString& tipo, const QString& nombre);

// A legacy field name made usable as a column name: N -> "NXX   ", FECHA/TURNO/FLAGS get a
// leading "X"; then "." becomes ":" and "!", "[", "]", "`" become "_".
// The catalog's characteristic keys (ReglaLimpia::ClaveCatalogo) follow the rule of the
// catalog upgrade instead: N -> "NXX", FECHA/TURNO/FLAGS trimmed with a trailing "X", and
// "{", "}", "-" become "_" too. Any other key keeps its blanks and its case.
enum class ReglaLimpia { CampoHoja, ClaveCatalogo };
QString LimpiaCampo(const QString& nombre, ReglaLimpia regla = ReglaLimpia::CampoHoja);

}  // namespace kstr
