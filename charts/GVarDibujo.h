#pragma once
// The drawing of the X-R, X-S and individuals chart through the output layer: two panels per
// limit segment with bands, centre, limit and zone lines, specification areas, the series with
// their alarm marks, point labels, log notes, and the legend in the normal or the monitor
// layout. Draws on whatever object the Salida holds (picture, printer or recording).
#include "charts/GVarProc.h"
#include "core/output/Salida.h"
#include "core/output/Series.h"

#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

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

// Draws the chart of `r`. `gp` is left as it is (a crowded axis raises its label step for this drawing alone).
void DibujaGVar(Salida& s, const ResultadoGVar& r, const DibujoGVar& d, GrafParmRec& gp);

// Why a page of `valores` values in subgroups of `m` has nothing to draw, as the item of table
// 27 that says it: 90 no value, 91 a single value of individuals, 92 no complete subgroup.
int MotivoPaginaVacia(long valores, int m);
// That page: the key and ": " (when there is a key) and text `item` of table 27 in the chart
// language, at the top left.
void LineaPaginaVacia(Salida& s, const QString& clave, int item);
// The same reason in an empty panel of a grid, in colour 10 from (x, y), its words wrapped onto
// as many lines as keep them within `ancho` units.
void MotivoEnPanel(Salida& s, int x, int y, int ancho, const QString& clave, int item);
// `texto` cut to `ancho` units: the end of what comes before `fijo` (its tail: a stratum's
// value) gives way to "…"; `fijo` itself stays whole, however wide.
QString TituloEnAncho(ObjSalida& o, const QString& texto, const QString& fijo, double ancho);
// Why a page of strata of `columna` has no panel: none holds the `valores` values a panel needs.
QString MotivoSinEstratos(const Salida& s, const QString& columna, int valores);

// One block of a chart's side panel, in colour 10: `titulo` (when given) at (516, yTitulo), then line i
// at y0 + paso i with its label from xEt, cut short of its value, and the value right-aligned
// at xVal.
void BloqueLeyenda(Salida& s, int yTitulo, const QString& titulo, int xEt, int xVal, int y0, int paso,
                   const std::vector<std::pair<QString, QString>>& renglones);

// The bracketed log notes of the points' samples beside the points, in colour 16: point i
// (1..k) stands in the middle of the i-th of `ranuras` slots across x1..x2 at page y
// yPunto(i); `bitacoras`(i) gives the log texts of its samples (null rows left out). Each
// note starts 4 units right of its point, one line lower per note already written there,
// and is cut so that it ends near x = xFin.
void NotasBitacora(Salida& s, const QString& clave, double x1, double x2, int ranuras, int k,
                   const std::function<int(int)>& yPunto, const std::function<QStringList(int)>& bitacoras,
                   double xFin = 508);

// The fields of row `f` as the point labels read them (N, FECHA, BITACORA, the
// characteristic `clave` and the label column).
CampoFila CampoDeFila(const FilaGVar& f, const QString& clave);

// y of value v in a panel from `top` to `bottom` whose scale runs from `minimo` to `maximo`.
int YValor(double v, int top, int bottom, double maximo, double minimo);

}  // namespace kstr
