#pragma once
// The drawing of the pre-control chart through the output layer: the zones of the
// specification range as bands, the limit and centre lines, one bar per pair from its smaller
// to its larger value, and under the plot each pair's number, label, values and decision,
// in the normal or the monitor layout.
#include "charts/ArcoIrisProc.h"
#include "core/output/Salida.h"

#include <QStringList>
#include <functional>

namespace kstr {

struct DibujoArcoIris {
    const std::vector<FilaGVar>* Filas = nullptr;
    const ColCarac* Col = nullptr;
    bool Monitor = false;               // monitor layout (screen only)
    QStringList Claves;                 // column keys 1.. for the point labels (entry 0 unused)
    std::function<void()> Encabezado;   // draws the header band (normal layout)
};

// The plot area of a layout, in page units.
struct DisposicionArcoIris {
    int XIzq, XDer, Top, Bottom;
    static DisposicionArcoIris De(bool monitor);
};

// Draws the chart of `r`. `gp` is left as it is (a crowded axis raises its label step for this drawing alone).
void DibujaArcoIris(Salida& s, const ResultadoArcoIris& r, const DibujoArcoIris& d, GrafParmRec& gp);

}  // namespace kstr
