#pragma once
// The station's module routines shared by its windows: opening a database as the station
// does, and the two text filters of the instrument decoders.
#include "acquisition/station/TavContexto.h"
#include "platform/ado/Connection.h"

#include <QString>

namespace kstr {

// Opens `cnx` on `strCnx`; true when it is open. Every failure has been shown before false
// is answered, the password shown as asterisks. A wrong database password and a damaged
// embedded file are handled as the suite's core does (the password asked again and kept in
// ctx.Cnx.ClaveBD and in `strCnx`; the file that failed repaired beside itself, once). The
// provider's unspecified failure (a path that does not exist) points the user to
// TavDirec.ZUL; during start-up it then ends the station (throws FinEstacion), later it
// answers false (other programs choose otherwise with ctx.AlFallarRuta, and a timed message
// for their other failures with ctx.SegundosAviso).
bool OpenDBOK(TavContexto& ctx, QString& strCnx, ado::Connection& cnx);

// The characters of `texto`, in order, that occur in `permitidos` (case-sensitive).
QString SoloPermitidos(const QString& texto, const QString& permitidos);

// `texto` with the accented letters of the Windows Latin-1 code page folded to their base
// letters and every other character of code 128 or more replaced by "_".
QString QuitaAcentos(const QString& texto);

}  // namespace kstr
