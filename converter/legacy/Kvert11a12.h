#pragma once
// The upgrade of a 2012 configuration database from the binary catalog files of the
// record-file versions: thirteen tables emptied and refilled from their KT<table>.DAT files
// (the instrument connections added to), the users' chart and report rights rebuilt, then
// RellenaNuevos and CorrigeInvalidos.
//
// The run works on a copy of the target beside it and puts the copy in the target's place,
// in one rename, only when it completes: an abandoned or killed run leaves the target as it
// was. The old files are only read. Every failure is written into the report; the known
// recoverable ones let the run go on with its next step, any other abandons it after a
// warning. A missing old file is warned about and the run goes on.
#include "converter/legacy/CorridaKvert.h"

#include <QString>

namespace kstr {

using EntradaKvert11a12 = EntradaKvert;

FinKvert Kvert11a12(const EntradaKvert11a12& e);

// The rights pass's rebuild of one user's chart rights (forty positions) and report rights
// (twenty) from the chart flags the import wrote; a short text counts as "0" where it ends.
QString GraficasNuevas(const QString& graficasImportadas);
QString ReportesNuevos(const QString& graficasImportadas);

}  // namespace kstr
