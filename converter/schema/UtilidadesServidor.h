#pragma once
// Small operations the migration shares: a server catalog made sure of, one configuration
// table created or emptied on the server, whether a table is on the server or holds rows in
// a Jet file, and a folder made.
#include "converter/schema/PaginaMigracion.h"
#include "converter/schema/ReporteKvert.h"
#include "core/base/Rutinas.h"   // CreaDir: one folder level made, a failure shown
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"

#include <QString>

namespace kstr {

// True for a catalog name the converter sends to a server: a letter or "_", then letters,
// digits or "_", 128 characters at most.
bool NombreCatalogoValido(const QString& catalogo);

// Makes sure catalog `catalogo` exists on the server of `conn` (its "Master" catalog). On
// SQL Anywhere it only asks the user to confirm that the catalog and the user's rights
// exist. On SQL Server it opens `conn` with OpenDBOK (a failure shown, false), looks the
// catalog up and, when missing, asks "Create New Database?" and makes it. False when the
// user declines, the catalog name is refused or no connection opened; the connection is
// closed on every return. A failing look-up or CREATE DATABASE throws ErrorVB to the caller.
bool CreaBaseSQL(const QString& conn, const QString& servidor, const QString& catalogo, const PaginaMigracion& p,
                 Interaccion& ui, const ReporteKvert& reporte);

// Creates `TabDes` on `CnxDes` from the structure of `TabOri` of `CnxOri` when the server
// lacks it; when it exists, empties it with chkDelete ticked, otherwise leaves it. Answers
// the CREATE statement built (empty when none; "Error)" when the provider is invalid, after
// "Invalid Provider name!"); a statement ending "Error)" is not run. Failing statements throw
// ErrorVB to the caller.
QString CreaTablaConfSQL(ado::Connection& CnxOri, const QString& TabOri, ado::Connection& CnxDes, const QString& TabDes,
                         const PaginaMigracion& p, Interaccion& ui);

// True when the server's object list holds `Tabla` (any kind of object). Throws ErrorVB.
bool TablaExisteSQL(ado::Connection& BD, const QString& Tabla);

// True when `Tabla` of the Jet file reads and holds a row. A missing table answers false
// silently; any other failure is shown and answers false.
bool TablaExisteMDB(ado::Connection& BD, const QString& Tabla, Interaccion& ui);

// True when `tabla` of `cnx` holds at least one row (a failure answers false).
bool TablaConFilas(ado::Connection& cnx, const QString& tabla);

}  // namespace kstr
