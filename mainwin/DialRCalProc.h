#pragma once
// What the recalculation dialog decides, without widgets: the range of rows its boxes give
// and the calculated columns to recalculate.
#include "core/sheet/EstadoHoja.h"

#include <QString>
#include <vector>

namespace kstr {

// The rows from the first whose N is at least RenIni through the first whose N is at least
// RenFin. Both 0 while the dialog has not been accepted.
struct RangoRecalculo {
    long RenIni = 0, RenFin = 0;
    bool todas = false;   // every calculated column, not only the current one
};

// The range the boxes give: the whole values of their texts, the first at least 1.
RangoRecalculo RangoDeCajas(const QString& desde, const QString& hasta, bool todas);

// The columns to recalculate in column order: every calculated column with `todas`, else the
// current characteristic `actual` when it is calculated. A column whose formula did not
// compile is never among them.
std::vector<int> ColumnasRecalculo(const EstadoHoja& h, bool todas, int actual);

}  // namespace kstr
