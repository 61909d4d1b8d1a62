#pragma once
// The rows of one table copied into a table of the same columns on another connection, for
// the copies of page "SQL" and the migration back to Jet files.
#include "converter/schema/PaginaMigracion.h"

#include <QString>

namespace kstr {

namespace ado {
class Connection;
}

// Every row of `tabOri` (those of the condition `filtro` when given; a sample table ordered by
// Fecha and N) inserted into `tabDes` by column name with bound values; a sample table's N is
// left to the target (tables whose name begins with "Datos"). Shows the target and the row
// count through `progreso`. A failure is thrown (ErrorVB) to the caller.
void CopiaFilas(ado::Connection& ori, const QString& tabOri, const QString& filtro, ado::Connection& des,
                const QString& tabDes, ProgresoMigracion& progreso);

}  // namespace kstr
