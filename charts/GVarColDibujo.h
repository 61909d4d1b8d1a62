#pragma once
// The drawing of the collective views' X-R panels through the output layer: the grid lines of
// the page and one small panel (X area, range area, bands, centre and limit lines,
// specification areas, series with their alarm marks, scales, point labels, title and
// capability text) in a rectangle of the page.
#include "charts/GVarColProc.h"
#include "core/output/Salida.h"

#include <QStringList>

namespace kstr {

// Page position of a value: nearest(v), halves to the even unit.
int Cercano(double v);

// The separation lines of a grid of `g` below `top`, in colour 19.
void LineasRejilla(Salida& s, const RejillaPaneles& g, int top);

// Panel k (1..) of the grid in the collective X-R page: its rectangle. `porColumnas` for the
// column mode, else the strata mode.
struct RectPanel {
    int x1, y1, x2, y2;
    int CeldaX1 = 0, CeldaX2 = 640;   // the cell's sides, which its texts keep within
};
RectPanel RectPanelXR(const RejillaPaneles& g, int top, int k, bool porColumnas);

struct DibujoPanel {
    const TablaCol* Tabla = nullptr;
    const ColCarac* Col = nullptr;
    int FilasRejilla = 1;
    QString Titulo;
    QStringList Claves;   // column keys 1.. for the point labels (entry 0 unused)
    QString Fijo;         // the end of the title never cut (a stratum's value)
    int CeldaX1 = 0, CeldaX2 = 640;
};

// DibujaPanelXR: the panel of `r` in (x1, y1)-(x2, y2). `gp` is left as it is. Within the
// cell's sides of `d`: the plot starts further right when the value scales' labels would pass
// the cell's left; the title after its prefix ("X-R", "I-Rm"), beside the capability text,
// loses the end of its descriptive part (never Fijo) and, when even so the two would meet, is
// written smaller (down to seven tenths) with the capability text.
void DibujaPanelXR(Salida& s, int x1, int y1, int x2, int y2, const PanelXR& r, const DibujoPanel& d,
                   GrafParmRec& gp);

}  // namespace kstr
