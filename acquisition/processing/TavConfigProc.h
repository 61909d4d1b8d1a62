#pragma once
// What the chooser of the acquisition configuration database does, without its window: the
// list of TavDirec.ZUL, the path a choice names, the check and upgrade of the chosen file, the
// rewrite of TavDirec.ZUL, the connection details, and the database made when the one in use
// is missing.
#include "acquisition/station/TavContexto.h"

#include <QString>
#include <QStringList>

namespace kstr {

namespace ado {
class Connection;
}

// Lines TavDirec.ZUL holds at most, and the database taken when a choice names no ".mdb".
inline constexpr int kLineasTavDirec = 7;
inline const QString kTavConfPredeterminada = "TavConf2012.mdb";

// The paths TavDirec.ZUL at `ruta` offers, in file order: its first `maximo` items (0: all),
// empty ones left out. Throws ErrorVB when the file is missing (53).
QStringList LeeTavDirec(const QString& ruta, int maximo = kLineasTavDirec);
// The database a chooser text names: the text itself when it ends in ".mdb" (any case), else
// TavConf2012.mdb in `dirPrograma`.
QString RutaElegida(const QString& texto, const QString& dirPrograma);
// The lines of TavDirec.ZUL once `ruta` is chosen from `lista`: the path, then each of list
// positions 0 to 5 that differs from it (case aside), a position past the list's end as an
// empty line; with `todas`, every entry of the list that differs from it, and no empty line.
QStringList LineasTavDirec(const QString& ruta, const QStringList& lista, bool todas = false);
// Replaces `archivo` with `lineas` at once (a line holding a comma is quoted so that it reads
// back as one item). Throws ErrorVB and leaves the old file on failure.
void GrabaTavDirec(const QString& archivo, const QStringList& lineas);

// Checks the three tables of the acquisition configuration database by their columns and
// adds, all or none, those later versions added: COMPUERTOS.Descr (Conex widened to text 8),
// COMCONFI.EAdic3 and EAVal3; only missing ones, whatever the rows. Answers the columns
// added ("COMCONFI.EAdic3" ...). Throws ErrorVB (-2147217865) naming a table or column of the
// model that is missing, the file left as it was.
QStringList ActualizaTavConf(ado::Connection& cnx);

// The text of the connection details: kind, folders, and the three connection strings with
// their passwords as asterisks.
QString DetallesTavConf(const TavContexto& ctx);

// Creates the acquisition configuration database named first in TavDirec.ZUL, with the
// suite's database password, when that file does not exist; says so once (or why it could
// not). True when it was created. Nothing happens without TavDirec.ZUL.
bool AseguraTavConf(TavContexto& ctx);

}  // namespace kstr
