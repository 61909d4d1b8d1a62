#pragma once
// The drawing of the max-min chart through the output layer: the page with its header, the
// statistics box (maxima, means and minima of the groups, the limits and the counts), the
// plot with the band of the mean limits, the specification areas, the stepped limits of every
// group, a bar from each group's smallest to its largest value and the line of the means,
// the vertical scale and the point labels, in the full or the monitor layout.
#include "charts/GAtrDibujo.h"
#include "charts/MinMaxProc.h"

namespace kstr {

// Plot area of a layout, in page units (the right x is 618 in both).
struct DisposicionMinMax {
    int Top, Bottom;
    static constexpr int XIzq = 68, XDer = 618;
    static DisposicionMinMax De(bool monitor);
};

// Draws the chart of `r`. `gp` is left as it is (a crowded axis raises its label step for this drawing alone).
void DibujaMinMax(Salida& s, const ResultadoMinMax& r, const DibujoAtr& d, GrafParmRec& gp);

}  // namespace kstr
