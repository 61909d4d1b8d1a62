#pragma once
// A sheet's storage and columns, as every program finds them: the format's columns read from
// the catalog, the storage of the sheet located and, when missing, created on the engine in
// use (a file under the data folder, or tables on a server), and the statements it runs.
// Every key reaches SQL as a bound parameter.
#include "core/db/LecturaCatalogo.h"
#include "core/sheet/EstadoHoja.h"

#include <QString>
#include <QStringList>

namespace kstr {

// The format's columns in position order, with their layout from CXFANCHO, into `h` (column
// records otherwise empty); answers their number. Reads e.CnxConf; e.Cnx gives the kind.
int LeeColumnasFormato(EstadoHoja& h, const QString& formato, const EntornoHoja& e);
// Descriptions (40 characters) and unit of each column from CAR; a missing row gives twenty
// "?" in each description and the unit "?????".
void LeeDescripciones(EstadoHoja& h, const EntornoHoja& e);

// Finds or creates the storage of the sheet of `claves` for the kind in use (e.Cnx), with its
// questions and checks through e.ui; sets the table names of `h` and e.Cnx->StrCnxDatos, and
// leaves `cnxDatos` closed. False when it stops (a cancelled question, a failed check or
// creation: their messages have been shown); database failures of its own statements are
// thrown for the caller's handler.
bool UbicaAlmacenOK(EstadoHoja& h, const ClavesHoja& claves, ado::Connection& cnxDatos, const EntornoHoja& e);
// The statements that make a new server sheet, in order: the sample table, its index (none on
// "[INFORMIX10]"), the change log and the audit table.
QStringList SentenciasNuevaHoja(const QString& tipo, const EstadoHoja& h);
// The master database query and statement of SQL Server for data catalog `catalogo`.
ConsultaLista ConsultaBaseServidor(const QString& catalogo);
QString SentenciaCreaBase(const QString& catalogo);

}  // namespace kstr
