#pragma once
// Opening connections as every program of the suite does: the known failures are shown to the
// user (wrong database password asked again, damaged file compacted once and retried), and
// compaction of an embedded file so that it carries the current database password.
#include "core/db/Conexion.h"
#include "core/settings/Idioma.h"
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kstr {

// Opens `cnx` (closed first) with `strCnx`; true when it is open. Every failure has been
// shown through `ui` before false is answered; no message shows the password. A wrong
// password asks for it (prompt: the masked string and text 81 of table 0) until it opens or
// the answer is empty; an accepted answer becomes c.ClaveBD, a cancelled one keeps it. A
// damaged or unrecognised embedded file is repaired once (the original kept under a dated
// name, the user told so) and the open retried; a file that cannot be repaired is left as it
// is and reported.
bool OpenDBOK(const QString& strCnx, ado::Connection& cnx, ConexionRec& c, Interaccion& ui, const TablaIdioma& lang);

// Compacts the embedded database at `ruta` so that it carries c.ClaveBD as its password
// (opened with that password, or none). Does nothing unless c.TipoCnx is "[JET4]". Failures
// are shown (error -2147467259 is not); the file is left as it was. While another connection
// holds the file, the user is asked to retry (then it waits once, up to kEsperaCompactacionMs,
// for the file to come free, and reports when it did not) or to leave it uncompacted.
inline constexpr int kEsperaCompactacionMs = 30000;
void ContraPone(const QString& ruta, const ConexionRec& c, Interaccion& ui);

// Hidden copies that interrupted compactions or repairs left behind, and hidden temporary
// files of the settings writer a killed program left, removed at start.
struct CopiasQuitadas {
    int archivos = 0;
    qint64 bytes = 0;
};
// Removes the leftover copies in `carpetas` and their sub-folders down to `niveles` (the
// sheets lie two folders below the data folder) that have not changed for an hour before
// `ahora` (a younger one may belong to a run still going on another station), and counts
// them and their bytes.
CopiasQuitadas QuitaCopiasHuerfanas(const QStringList& carpetas, const QDateTime& ahora, int niveles = 2);

// Reads the ODBC driver names of the server kinds from `ruta` (lines "[SQLSERVER]=<driver>",
// "[SYBASE9]=...", "[INFORMIX10]=..."; lines starting with ';' or '#' are notes). A missing
// file leaves the drivers unset: server connections then fail with a clear message.
void CargaControladoresOdbc(const QString& ruta);

}  // namespace kstr
