#pragma once
// The drawing of the attribute charts through the output layer: the page with its header,
// the statistics box (title, period heading, three columns of three rows), the plot with the
// band of the mean limits, the specification areas, the centre line, the points with their
// alarm marks and their stepped limits, the vertical scale, the point labels and the log
// notes, in the full or the monitor layout. Draws on whatever object the Salida holds.
#include "charts/GAtrProc.h"
#include "core/output/Salida.h"
#include "core/output/Series.h"

#include <QStringList>
#include <functional>

namespace kstr {

struct DibujoAtr {
    const std::vector<FilaPeriodo>* Filas = nullptr;
    const ColCarac* Col = nullptr;   // Clave, Limit, FmtEstad
    bool Monitor = false;            // monitor layout (screen only; paper is always full)
    QStringList Claves;              // column keys 1.. for the point labels (entry 0 unused)
    QString Titulo;                  // the chart's title in the box
    QString Tamano;                  // the column that gives the units, on the title's row (empty: none)
    std::function<void()> Encabezado;   // draws the header band (full layout)
};

// Plot area of a layout, in page units.
struct DisposicionAtr {
    int XIzq, XDer, Top, Bottom;
    static DisposicionAtr De(bool monitor);
};

// The statistics format of the box: the column's format with one more decimal (two more, a
// whole-number column included, for the u chart); the p chart shows fractions as
// percentages ("50.00 %").
QString TextoEstadAtr(double v, const QString& formato, TipoAtr t);

// Draws the chart of `r`. `gp` is left as it is (a crowded axis raises its label step for this drawing alone).
void DibujaAtr(Salida& s, const ResultadoAtr& r, const DibujoAtr& d, GrafParmRec& gp);

// Pieces the charts grouped by period share. The page background, the header band (full
// layout) and the framed statistics box from (64, 398) to (625, 475), in the monitor layout
// from (64, 380) to (xMonitor, yMonitor); the text colour is left at 10.
void PaginaPeriodo(Salida& s, const DibujoAtr& d, int xMonitor, int yMonitor);
// The specification areas above series `colSup` (limit kinds "B", "S") and below series
// `colInf` ("B", "I"), opaque or translucent, over k points from x1 to x2.
void AreasPeriodo(Salida& s, const SeriesGraf& g, int colSup, int colInf, int x1, int y1, int x2, int y2, int k,
                  double tope, double fondo, const QString& tipo, bool opacas);
// The label of each group under its point, from the row that opens the group, centred at y
// under the first k of k slots from xIzq to xUlt; with the grid option a dotted line from
// top - 7 to bottom + 7 at every point due a label.
void EtiquetasPeriodo(Salida& s, GrafParmRec& gp, const std::vector<GrupoPeriodo>& grupos, const DibujoAtr& d,
                      int xIzq, int xUlt, int y, int top, int bottom);

// The point label of `fila` by the label kind of `gp` (fields N, FECHA, BITACORA, the
// characteristic and the size column).
QString EtiquetaFila(const FilaPeriodo& f, const ColCarac& c, const GrafParmRec& gp, const QStringList& claves);

}  // namespace kstr
