#include "converter/schema/MigraSQLaMDB.h"

namespace kstr {

bool MigrarSQLaMDB(PaginaMigracion& /*p*/, ProgresoMigracion& /*progreso*/, const ReporteKvert& reporte,
                   Interaccion& /*ui*/) {
    reporte.Error("MigrarSQLaMDB.\n\nThis direction is not available yet.", QString(), kAccionExitSub);
    return false;
}

}  // namespace kstr
