#pragma once
// Rebuilding an embedded database into a fresh file of the current structure.
#include <QString>
#include <QStringList>
#include <functional>

namespace kstr::ado {

// Copies every row of `tablas` of the embedded database at `ruta` (password `clave`) into the
// tables of the same names of `nuevo`, a fresh copy of the empty database `plantilla` (which
// holds no password; a file at `nuevo` is written over), column by column of the same name (a
// column only the new file has takes its default), all in one transaction. From before `nuevo`
// is made to the end `ruta` is held against every other connection. `nuevo` receives `clave` as its password and must pass the engine's check of its
// structure; only then does it take the place of `ruta`, by one rename. `antesDeTabla` is told each table
// before its rows are copied, `antesDeReemplazar` once before the rename.
// Failures: 3045 while another connection has `ruta` open, 3031 a wrong password, the engine's
// error of a copy (a column that `nuevo` lacks, a table missing on either side) naming the
// table; then `ruta` is as it was and `nuevo` holds none of its rows. The password is never
// part of a statement.
void ReemplazaPorCopia(const QString& ruta, const QString& clave, const QString& plantilla, const QString& nuevo,
                       const QStringList& tablas,
                       const std::function<void(const QString&)>& antesDeTabla = {},
                       const std::function<void()>& antesDeReemplazar = {}, bool creaFaltantes = false);
// With `creaFaltantes`, a table of `tablas` that `plantilla` lacks is made in `nuevo` with the
// definition it has in `ruta` (columns and keys; its indexes are not copied).

// Copies the embedded database at `ruta` (password `clave`) byte for byte to the new file
// `destino` while the file is held against every other connection, its log written into it
// first. The copy appears under `destino` whole or not at all; a file already there is never
// written over (75). Failures: 3045 while another connection has `ruta` open, 3031 a wrong
// password, 3026 a full disk, 76 a folder of `destino` missing.
void CopiaRetenida(const QString& ruta, const QString& clave, const QString& destino);

}  // namespace kstr::ado
