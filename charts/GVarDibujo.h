#pragma once
// The drawing of the X-R, X-S and individuals chart through the output layer: two panels per
// limit segment with bands, centre, limit and zone lines, specification areas, the series with
// their alarm marks, point labels, log notes, and the legend in the normal or the monitor
// layout. Draws on whatever object the Salida holds (picture, printer or recording).
#include "charts/GVarProc.h"
#include "core/output/Salida.h"

#include <QStringList>
#include <functional>

namespace kstr {

struct DibujoGVar {
    const std::vector<FilaGVar>* Filas = nullptr;
    const ColCarac* Col = nullptr;
    bool Monitor = false;            // monitor layout (screen only; paper is always normal)
    QStringList Claves;              // column keys 1.. for the point labels (entry 0 unused)
    QString Titulo;                  // chart title shown in the header
    std::function<void()> Encabezado;   // draws the header band (normal layout)
};

// Geometry of the two layouts, in page units.
struct DisposicionGVar {
    int SupTop, SupBottom, InfTop, InfBottom, EtiquetaY;
    static DisposicionGVar De(bool monitor);
};

// Draws the chart of `r`. `gp` is changed only in MarcarCada (raised so labels do not meet).
void DibujaGVar(Salida& s, const ResultadoGVar& r, const DibujoGVar& d, GrafParmRec& gp);

// y of value v in a panel from `top` to `bottom` whose scale runs from `minimo` to `maximo`.
int YValor(double v, int top, int bottom, double maximo, double minimo);

}  // namespace kstr
