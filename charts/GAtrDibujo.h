#pragma once
// The drawing of the attribute charts through the output layer: the page with its header,
// the statistics box (title, period heading, three columns of three rows), the plot with the
// band of the mean limits, the specification areas, the centre line, the points with their
// alarm marks and their stepped limits, the vertical scale, the point labels and the log
// notes, in the full or the monitor layout. Draws on whatever object the Salida holds.
#include "charts/GAtrProc.h"
#include "core/output/Salida.h"

#include <QStringList>
#include <functional>

namespace kstr {

struct DibujoAtr {
    const std::vector<FilaPeriodo>* Filas = nullptr;
    const ColCarac* Col = nullptr;   // Clave, Limit, FmtEstad
    bool Monitor = false;            // monitor layout (screen only; paper is always full)
    QStringList Claves;              // column keys 1.. for the point labels (entry 0 unused)
    QString Titulo;                  // the chart's title in the box
    std::function<void()> Encabezado;   // draws the header band (full layout)
};

// Plot area of a layout, in page units.
struct DisposicionAtr {
    int XIzq, XDer, Top, Bottom;
    static DisposicionAtr De(bool monitor);
};

// The statistics format of the box: the column's format with one more decimal; the p chart
// shows fractions as percentages ("50.00 %").
QString TextoEstadAtr(double v, const QString& formato, TipoAtr t);

// Draws the chart of `r`. `gp` is changed only in MarcarCada (raised so labels do not meet).
void DibujaAtr(Salida& s, const ResultadoAtr& r, const DibujoAtr& d, GrafParmRec& gp);

// The point label of `fila` by the label kind of `gp` (fields N, FECHA, BITACORA, the
// characteristic and the size column).
QString EtiquetaFila(const FilaPeriodo& f, const ColCarac& c, const GrafParmRec& gp, const QStringList& claves);

}  // namespace kstr
