#pragma once
// The drawing of the EWMA chart through the output layer: the EWMA panel with its band,
// centre and limit lines and the weighted averages with their alarm marks, the range panel,
// point labels, log notes, and the side panel in the full or the monitor page. Draws on
// whatever object the Salida holds (picture, printer or recording).
#include "charts/EWMAProc.h"
#include "core/output/Salida.h"

#include <QStringList>
#include <array>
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

// Draws the chart of `r` (with data). `gp` is left as it is (a crowded axis raises its label
// step for this drawing alone).
void DibujaEWMA(Salida& s, const ResultadoEWMA& r, const DibujoEWMA& d, GrafParmRec& gp);

// Shared by the charts whose point k takes values (k - 1) n .. k n - 1 of the rows
// `filaValor` names (EWMA, group):
// the log texts of point i's samples (rows without one left out; an empty `filaValor` means
// that value j stands in row j);
QStringList BitacorasPunto(const std::vector<FilaGVar>& filas, const std::vector<uint32_t>& filaValor, int n, int i);
// the labels of points 1..k under the plots, at y, for `ranuras` slots across left..right,
// with the dotted vertical grid over the two y ranges `malla` (top and bottom of the upper,
// then of the lower) when gp.MallaVertical is "S". `filaPunto` gives the row that completes
// point k; `claves` are the column keys for labels that show a column's value.
void EtiquetasPuntos(Salida& s, GrafParmRec& gp, int left, int right, int ranuras, int k, int y,
                     const std::vector<FilaGVar>& filas, const std::function<size_t(int)>& filaPunto,
                     const QString& clave, const QStringList& claves, const std::array<int, 4>& malla);

}  // namespace kstr
