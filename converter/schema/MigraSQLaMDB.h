#pragma once
// The direction "de SQL a MDB" of the page "MDB <--> SQL": a server configuration catalog and
// its data catalog written back into KSTR2012.MDB and one sheet file per sheet.
#include "converter/schema/PaginaMigracion.h"
#include "converter/schema/ReporteKvert.h"
#include "platform/Interaccion.h"

namespace kstr {

// Runs the direction on the page's fields `p` (its sheet keys and FiltroFechas are written),
// showing progress through `progreso` and writing failures into `reporte`. True when the run
// reached its end.
bool MigrarSQLaMDB(PaginaMigracion& p, ProgresoMigracion& progreso, const ReporteKvert& reporte, Interaccion& ui);

}  // namespace kstr
