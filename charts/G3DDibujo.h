#pragma once
// The drawing of the three-way chart through the output layer: per limit segment three
// panels (subgroup means, moving ranges of the means, ranges) with bands, centre, limit and
// zone lines, the specification areas of the means, the series with their alarm marks,
// point labels and log notes, and the text column of the newest segment, in the normal or
// the monitor layout. Draws on whatever object the Salida holds.
#include "charts/G3DProc.h"
#include "core/output/Salida.h"

#include <QStringList>
#include <functional>

namespace kstr {

struct DibujoG3D {
    const std::vector<FilaGVar>* Filas = nullptr;
    const ColCarac* Col = nullptr;
    bool Monitor = false;               // monitor layout (screen only)
    QStringList Claves;                 // column keys 1.. for the point labels (entry 0 unused)
    std::function<void()> Encabezado;   // draws the header band (normal layout)
};

// Top and bottom of the three panels (1 means, 2 moving ranges, 3 ranges) and the row of
// point labels, in page units.
struct DisposicionG3D {
    std::array<int, 4> Top, Bottom;
    int EtiquetaY;
    static DisposicionG3D De(bool monitor);
};

// Draws the chart of `r`. `gp` is left as it is (a crowded axis raises its label step for this drawing alone).
void DibujaG3D(Salida& s, const ResultadoG3D& r, const DibujoG3D& d, GrafParmRec& gp);

}  // namespace kstr
