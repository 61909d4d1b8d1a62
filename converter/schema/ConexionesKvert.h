#pragma once
// The converter's own connection services: the connection strings of a Jet file and of a
// server catalog built from the window's fields, the opening that asks again for a refused
// Jet password and writes provider failures into the report, and the cleaning of a text value.
#include "converter/schema/ReporteKvert.h"
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"

#include <QString>

namespace kstr {

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<ruta>;Jet OLEDB:Database Password=<clave>;".
// A value holding ";" or a quote is quoted, so no path or password adds an item of its own.
QString ConnStrJET(const QString& ruta, const QString& clave);

// One set of the window's server fields (server, user, password; the catalog is passed apart).
struct CamposServidor {
    QString servidor, usuario, clave;
};
inline const QString kProveedorSqlServer = "SQLSERVER";
inline const QString kProveedorSybase = "SYBASE9";
inline const QString kSinProveedor = "Provider not Selected!";

// The connection string of `catalogo` on the engine named by `proveedor` (exactly "SQLSERVER"
// or "SYBASE9"). Any other text shows the critical message naming the page to fix and
// answers kSinProveedor, which no open accepts.
QString ConnStrSQL(const QString& proveedor, const CamposServidor& campos, const QString& catalogo, Interaccion& ui);

// Opens `cnx` with `strCnx`; true when open. A refused Jet password is asked for (masked,
// the prompt shows the string without its password) and tried again until it opens or the
// answer is empty; the provider's unspecified failure is written into `reporte` with
// "Action: Exit Function" and nothing shown; any other failure is shown as a warning. No
// text shown or written holds a password value. After false `cnx` is closed.
bool OpenDBOK(const QString& strCnx, ado::Connection& cnx, Interaccion& ui, const ReporteKvert& reporte);

// `texto` trimmed, then every double quote and every apostrophe made a blank.
QString LimpiaCampoTexto(const QString& texto);

}  // namespace kstr
