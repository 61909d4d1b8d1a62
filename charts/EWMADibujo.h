#pragma once
// The drawing of the EWMA chart through the output layer: the EWMA panel with its band,
// centre and limit lines and the weighted averages with their alarm marks, the range panel,
// point labels, log notes, and the side panel in the full or the monitor page. Draws on
// whatever object the Salida holds (picture, printer or recording).
#include "charts/EWMAProc.h"
#include "core/output/Salida.h"

#include <QStringList>
#include <functional>

namespace kstr {

struct DibujoEWMA {
    const std::vector<FilaGVar>* Filas = nullptr;
    const ColCarac* Col = nullptr;
    bool Monitor = false;            // monitor page (screen only; paper is always the full page)
    QStringList Claves;              // column keys 1.. for the point labels (entry 0 unused)
    std::function<void()> Encabezado;   // draws the header band (full page)
};

// Geometry of the two pages, in page units.
struct DisposicionEWMA {
    int SupTop, SupBottom, InfTop, InfBottom, EtiquetaY;
    int MallaSup1, MallaSup2, MallaInf1, MallaInf2;
    static DisposicionEWMA De(bool monitor);
};

// Draws the chart of `r` (with data). `gp` is changed only in MarcarCada (raised so that
// labels do not meet).
void DibujaEWMA(Salida& s, const ResultadoEWMA& r, const DibujoEWMA& d, GrafParmRec& gp);

}  // namespace kstr
