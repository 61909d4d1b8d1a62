#include "converter/schema/MigraMDBaSQL.h"

namespace kstr {

bool MigrarMDBaSQL(PaginaMigracion& /*p*/, ProgresoMigracion& /*progreso*/, const ReporteKvert& reporte,
                   Interaccion& /*ui*/) {
    reporte.Error("MigrarMDBaSQL.\n\nThis direction is not available yet.", QString(), kAccionExitSub);
    return false;
}

}  // namespace kstr
