#pragma once
// The computation of the three-way chart: from the rows of the analysis query of one
// characteristic measured in subgroups of two or more, the limit segments, each segment's
// subgroup means, moving ranges of the means and ranges, their limits (the means' from the
// moving range of the means), trend line, counts beyond the limits and alarm bits in three
// words, and the capability of the newest segment. No widget and no database: the window
// reads the rows, the drawing unit paints the result.
#include "charts/AlarmaProc.h"
#include "charts/GVarProc.h"
#include "core/output/Series.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kstr {

// Width factor of the mean panel's limits, in mean moving ranges of the means: 3 / d2(1),
// not rounded.
double FactorMediasG3D();

// Standard deviation of single parts from the spread of the subgroup means `sigmaMedias`
// and the spread within subgroups `sigmaDentro` of subgroups of `n`:
// sqrt(max(0, sigmaMedias^2 - sigmaDentro^2 / n) + sigmaDentro^2).
double SigmaPiezasG3D(double sigmaMedias, double sigmaDentro, int n);

// What the computation needs besides the rows.
struct ParamG3D {
    const ColCarac* Col = nullptr;          // TSubG, Etapa, Limit, Clave
    const TablaSpecsRec* Specs = nullptr;   // limit history, column ColAbs
    int ColAbs = 1;
    QDateTime FechaFin;                     // specification limits of the capability indices
    int32_t RenFin = 0;                     // last sample of the slice (0: the last row's N)
    // Widest specification limits of the selection, taken into the mean scale when the
    // specification limits are drawn.
    std::optional<double> EspInfMin, EspSupMax;
};

struct TramoG3D {
    int32_t PuntoIni = 0, PuntoFin = 0;     // chart-wide subgroup numbers (an incomplete one included)
    int32_t NIni = 0, NFin = 0;             // first and last sample number
    size_t FilaIni = 0, FilaFin = 0;        // the same as indexes into the rows
    int Muestras = 0;                       // non-null values
    int k = 0;                              // complete subgroups
    bool Incompleto = false;                // values not a multiple of the subgroup size
    double MediaX = 0, RangoMedio = 0;      // mean of the means, mean range
    double MRMedio = 0;                     // mean moving range of the means (0 with one subgroup)
    double SigmaMedias = 0;                 // MRMedio / d2(1), the spread of the means
    double SigmaDentro = 0;                 // RangoMedio / d2(n), the spread within a subgroup
    // Spread of single parts, of the capability indices: the between-subgroup variance
    // (the means' less the within share, never below 0) added to the within one.
    double Sigma = 0;
    // Lines of the three panels. The mean panel's centre at subgroup p is Ordenada +
    // Pendiente p and its limits stand UclX - CentroX above and CentroX - LclX below it;
    // LclX, CentroX, UclX are the flat values of the text column.
    double LclX = 0, CentroX = 0, UclX = 0, Ordenada = 0, Pendiente = 0;
    double LclM = 0, CentroM = 0, UclM = 0;  // moving ranges
    double LclR = 0, CentroR = 0, UclR = 0;  // ranges
    // Subgroups 1..k of the segment, by column: 1 means, 2 ranges, 3 and 4 the upper and
    // lower specification limit in force at the subgroup's last sample (only while the
    // limits are shown, else 0), 5 moving ranges of the means. MR(1) is no moving range: it
    // stands on the panel's centre line for the run rules and is neither drawn nor counted.
    Matriz<double> Serie;
    Matriz<int32_t> Bits;                   // alarm bits of columns 1, 2 and 5
    std::vector<bool> Cap;                  // the last sample's note holds "CAP"
    int SobreX = 0, BajoX = 0, SobreR = 0, BajoR = 0, SobreM = 0, BajoM = 0;
    double MaxX = -1e38, MinX = 1e38, MaxR = -1e38, MinR = 1e38, MaxM = -1e38, MinM = 1e38;

    double CentroEn(double p) const { return Ordenada + Pendiente * p; }
    double X(int v) const { return Serie(v, 1); }
    double R(int v) const { return Serie(v, 2); }
    double MR(int v) const { return Serie(v, 5); }
};

// The three alarm words of a subgroup: 1 means, 2 ranges, 3 moving ranges.
using PalabrasG3D = std::array<int32_t, 4>;   // index 0 unused

struct ResultadoG3D {
    int n = 2;                              // subgroup size
    int32_t Subgrupos = 0;                  // subgroups opened over the chart (incomplete included)
    int32_t PuntosEje = 0;                  // slots across the plot
    std::vector<TramoG3D> Tramos;           // every segment in order, also those without a subgroup
    std::vector<PalabrasG3D> Alarma2;       // by chart-wide subgroup 0..Subgrupos
    bool Incompleto = false;                // a segment ends in an incomplete subgroup
    // Scales of the three panels over every segment.
    double MaxX = -1e38, MinX = 1e38, MaxM = -1e38, MinM = 1e38, MaxR = -1e38, MinR = 1e38;
    // The window's values of the last segment computed; LInfX and LSupX only from stage "H".
    double MediaX = 0, RangoMedio = 0, LInfX = 0, LSupX = 0;
    // Capability of the last segment: texts of the two index rows and the second index,
    // which the automatic check compares with the minimum.
    HabilidadGrafica Hab;
    QString TextoCp, TextoCpk;
    double Indice = 0;
    bool HayTramo = false;                  // some segment has a complete subgroup
    // Rows of the first and of the last sample of each chart-wide subgroup (index 0 unused;
    // an incomplete last subgroup has a first row only).
    std::vector<size_t> FilaPrimera, FilaUltima;

    // The newest complete subgroup (0 when none) and the segment holding subgroup s.
    int32_t UltimoSubgrupo() const;
    const TramoG3D* TramoDe(int32_t s) const;
    // Rows of the samples of chart-wide subgroup s in `filas`, the rows the result was
    // computed from.
    std::vector<size_t> FilasDe(const std::vector<FilaGVar>& filas, int32_t s) const;
};

// The whole computation; needs a subgroup size of 2 or more (else nothing is computed).
// `gp` is left as it is.
ResultadoG3D CalculaG3D(const std::vector<FilaGVar>& filas, const ParamG3D& p, GrafParmRec& gp);
// The same into `r`, whose arrays are reused: a redraw takes no fresh memory. The result is
// the one computed on fresh storage.
void CalculaG3D(const std::vector<FilaGVar>& filas, const ParamG3D& p, GrafParmRec& gp, ResultadoG3D& r);

// The automatic check after a screen draw: the newest complete subgroup gets the capability
// bit in its first word when the second index is below `cpMin`; answers that subgroup when
// any of its words is not 0, else 0.
int32_t SubgrupoAlarmaAutomatica(ResultadoG3D& r, double cpMin);

// Title (item of table 27) and rule class of each word by stage.
struct PalabraG3D {
    int Titulo = 0, Clase = 0;
};
PalabraG3D PalabraDe(int palabra, const QString& etapa);

// The alarm text of a subgroup's three words: empty when all are 0; otherwise the red
// heading and, for each word not 0, its title on a line and one line per bit set. `texto`
// answers text i of table t in the interface language.
QString TextoAlarmaG3D(const PalabrasG3D& w, const ColCarac& c, const GrafParmRec& gp,
                       const std::function<QString(int item, int tabla)>& texto);

// The reaction the three words call for (the limits class also from bits 1 and 2 of the
// ranges and moving ranges).
ReaccionAlarma ReaccionG3D(const PalabrasG3D& w, const ColCarac& c);

}  // namespace kstr
