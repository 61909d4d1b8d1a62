#pragma once
// The direction "de MDB a SQL" of the page "MDB <--> SQL": KSTR2012.MDB and its sheet files
// moved into a server configuration catalog and its data catalog ("<catalog>DATA").
#include "converter/schema/PaginaMigracion.h"
#include "converter/schema/ReporteKvert.h"
#include "platform/Interaccion.h"

namespace kstr {

// Runs the direction on the page's fields `p` (its sheet keys and FiltroFechas are written),
// showing progress through `progreso` and writing failures into `reporte`. True when the run
// reached its end (then "Process Completed." was shown).
bool MigrarMDBaSQL(PaginaMigracion& p, ProgresoMigracion& progreso, const ReporteKvert& reporte, Interaccion& ui);

}  // namespace kstr
