#pragma once
// The drawing of the group chart through the output layer: the upper panel with each
// subgroup's mean, largest and smallest value joined by a segment and the extremes labelled
// with their positions, optional specification areas, the lower panel with the largest and
// smallest change of a position, point labels, log notes, and the side panel in the full or
// the monitor page.
#include "charts/GroupProc.h"
#include "core/output/Salida.h"

#include <QStringList>
#include <functional>

namespace kstr {

struct DibujoGroup {
    const std::vector<FilaGVar>* Filas = nullptr;
    const ColCarac* Col = nullptr;
    bool Monitor = false;            // monitor page (screen only)
    QStringList Claves;              // column keys 1.. for the point labels (entry 0 unused)
    std::function<void()> Encabezado;   // draws the header band (full page)
};

// Draws the chart of `r` (with at least one complete subgroup). `gp` is left as it is.
void DibujaGroup(Salida& s, const ResultadoGroup& r, const DibujoGroup& d, GrafParmRec& gp);

// The side panel's text of a most frequent position: "3 (45.0%)".
QString TextoPosicion(int posicion, double parte);

}  // namespace kstr
