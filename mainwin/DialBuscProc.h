#pragma once
// Find in a column of the open sheet: the condition offered for the grid's current column,
// and the search that moves the sheet's record set to the first, previous or next row meeting
// a condition (or back to the row it stood on).
#include "core/sheet/EstadoHoja.h"

#include <QString>

namespace kstr {

namespace ado {
class Recordset;
}

struct PlantillaBusqueda {
    QString texto;
    int cursor = 0;   // caret position in the text
};
// The condition offered for grid column k; `c` is its column record for a characteristic.
PlantillaBusqueda PlantillaDe(int k, const ColCarac* c, const QString& tipoCnx);

enum class Sentido { Primero = 0, Anterior = 1, Siguiente = 2 };
// Moves `rs` to the row meeting `condicion` in the given sense; when none does, back to the
// row it stood on. False, with the record set where it was, when the condition or the sheet
// does not allow a search.
bool BuscaEnHoja(ado::Recordset& rs, const QString& condicion, Sentido s);

}  // namespace kstr
