#pragma once
// The data of a chart as the chart windows lay it out for drawing, and the routines that draw
// it on the current output object: a series with its alarm marks, high-low segments, the
// alarm symbols, the axis label of a point, histogram bars and the density curves laid over
// histograms.
#include "core/output/Salida.h"
#include "platform/ErrorVB.h"

#include <QString>
#include <QVariant>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace kstr {

// A two-dimensional array indexed [point, column], points and columns from 0.
template <class T>
class Matriz {
public:
    Matriz() = default;
    Matriz(int puntos, int columnas) { Dimensiona(puntos, columnas); }
    // Points 0..puntos and columns 0..columnas, every value cleared.
    void Dimensiona(int puntos, int columnas) {
        p_ = puntos;
        c_ = columnas;
        v_.assign(size_t(puntos + 1) * size_t(columnas + 1), T{});
    }
    // Keeps points 0..puntos (at most the points there are) with their values.
    void Recorta(int puntos) {
        if (puntos < 0 || puntos > p_) throw ErrorVB(err::SubindiceFueraDeRango, "Subscript out of range", "kstr");
        p_ = puntos;
        v_.resize(size_t(puntos + 1) * size_t(c_ + 1));
    }
    // No points and no columns, as a new array, keeping the storage for the next Dimensiona.
    void Vacia() {
        p_ = c_ = -1;
        v_.clear();
    }
    int Puntos() const { return p_; }
    int Columnas() const { return c_; }
    T& operator()(int punto, int columna) { return v_[Indice(punto, columna)]; }
    const T& operator()(int punto, int columna) const { return v_[Indice(punto, columna)]; }

private:
    size_t Indice(int punto, int columna) const {
        if (punto < 0 || punto > p_ || columna < 0 || columna > c_) throw ErrorVB(err::SubindiceFueraDeRango, "Subscript out of range", "kstr");
        return size_t(punto) * size_t(c_ + 1) + size_t(columna);
    }
    int p_ = -1, c_ = -1;
    std::vector<T> v_;
};

struct SeriesGraf {
    Matriz<double> PosSerie;     // horizontal slot of each point (1 = first slot)
    Matriz<double> ValSerie;     // plotted values and per-point limits
    Matriz<int32_t> BitsAlarma;  // alarm bits of each point
    std::vector<double> Frecuencias;   // bar heights from index 0
};

// Alarm bits a point can carry.
// Points first..n of `col`: mode 0 polyline, -1 steps, 2/3 translucent area above/below the
// series, 4/5 the same areas opaque; with `marcas` every point gets its marker or the symbol
// of its lowest alarm bit. The plot spans x1..x2, with `tope` at y1 and `fondo` at y2.
void TrazaSerie(Salida& s, const SeriesGraf& g, int col, int x1, int y1, int x2, int y2, int32_t n, double tope,
                double fondo, int colorNum, int marcas, int modo, int primero);
// A vertical segment per point between the high and the low column; end mark 0 none,
// 1 ticks, 2 crosses.
void LineasMinMax(Salida& s, const SeriesGraf& g, int colAlto, int colBajo, int x1, int y1, int x2, int y2,
                  int32_t n, double tope, double fondo, int colorNum, int remate, int primero);
// The filled symbol of one alarm bit; any other value draws nothing.
void SimboloAlarma(Salida& s, double x, double y, int32_t bitAlarma, double tamano);
// Draws a stroke string from (x, y); answers the closed figure drawn with the pen down.
std::vector<QPointF> DibujaSimbolo(Salida& s, double x, double y, const QString& trazos, double tamano);
// The stroke string of an alarm bit, empty for other values.
QString TrazosAlarma(int32_t bitAlarma);

// A field of the current row of the analysis query: its value (null when the field is
// null); throws when the row has no such field.
using CampoFila = std::function<QVariant(const QString& campo)>;
// Sets etiquetas[i] from the current row by GrafParm.Etiqueta; every step that fails is
// skipped and the label keeps what it got. Date patterns: parts that follow each other
// directly are separated ("MDH" reads "11/25 16h", "DHm" "25 16:05"). `columnas` holds the keys of the characteristic
// columns, 1-based (entry 0 unused).
void EtiquetaPunto(std::vector<QString>& etiquetas, int32_t i, const CampoFila& fila, const GrafParmRec& gp,
                   const QStringList& columnas);

// The labels of points 1..k of a run whose `ranuras` slots span xIzq..xDer, in colour 15 with
// their top at y: the step gp.MarcarCada is raised for this run alone (gp is left as it is)
// so that labels as wide as the last one do not meet (1.33 times its width per label); every
// step-th point gets its label centred under it, moved left when it would pass xMax and
// left out when it would touch the one before. `etiqueta` answers the label of point i (only those needed are asked); `marca`
// is called with the x of every point due a label (grid lines), drawn or not.
void EtiquetasEje(Salida& s, GrafParmRec& gp, double xIzq, double xDer, int ranuras, int k, int y, double xMax,
                  const std::function<QString(int)>& etiqueta, const std::function<void(int)>& marca = {});

// n bars of g.Frecuencias across the plot; empty classes are not drawn.
void Barras(Salida& s, const SeriesGraf& g, int x1, int y1, int x2, int y2, int n);
// Normal curve over a value axis from vmin (at x1) to vmax (at x2); its peak touches yTop.
// Reports its own errors.
void Normal(Salida& s, int x1, int yTop, int x2, int yBottom, double vmin, double vmax, double media, double sigma);
// Two-piece curve for non-normal data: centre c, percentile points lo and up.
void NormalPearson(Salida& s, int x1, int yTop, int x2, int yBottom, double vmin, double vmax, double c, double lo,
                   double up);

}  // namespace kstr
