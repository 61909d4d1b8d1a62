#pragma once
// The computation of the EWMA chart: from the rows of the analysis query of one
// characteristic, the weighted averages of the individual values (subgroup size 1) or of
// the subgroup means, against limits of constant width L(lambda) w around the data's or the
// catalog's centre, the moving ranges or subgroup ranges against their limits, the counts
// beyond the limits, the "EWMA" alarm bits and the capability index. No widget and no
// database; the rows are those of the X-R chart (GVarProc).
#include "charts/GVarProc.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace kstr {

struct ParamEWMA {
    const ColCarac* Col = nullptr;          // TSubG, Etapa, Limit, Clave
    const TablaSpecsRec* Specs = nullptr;   // limit history, column ColAbs
    int ColAbs = 1;
    QDateTime FechaFin;                     // catalog and specification limits in force then
    int32_t RenFin = 0;                     // last sample read (0: up to the last row)
};

struct ResultadoEWMA {
    int n = 1;                   // subgroup size
    bool Individuales = true;    // n = 1
    double Lambda = 0, L = 0, W = 0;   // weight, width factor and sqrt(lambda / (2 - lambda))
    int32_t Puntos = 0;          // points begun (an incomplete last subgroup included)
    int32_t PuntosEje = 0;       // slots across the plot
    int32_t m = 0;               // points drawn: individual values or complete subgroups
    bool Incompleto = false;     // the last subgroup is incomplete
    bool HayDatos = false;       // at least two values, or one complete subgroup
    // Centre and limits of the EWMA panel and of the range panel.
    double Centro = 0, LIC = 0, LSC = 0;
    double CentroR = 0, LICR = 0, LSCR = 0;
    double MediaDatos = 0, RangoMedioDatos = 0;   // data mean and mean (moving) range
    double Sigma = 0;            // sigma of the capability index
    // Points 1..m (index 0 unused): the weighted averages z_k. The alarm bits of the two
    // panels for points 1..Puntos (the slot of an incomplete subgroup stays clear).
    std::vector<double> Z;
    std::vector<int32_t> BitsZ, BitsR;
    // Series 1 (z_k) or 2 (the range: the moving range of individuals, for the first one the
    // range panel's centre, a placeholder) of point k, 1..m.
    double Val(int32_t k, int serie) const {
        if (serie == 1) return Z[size_t(k)];
        if (n > 1) return Rangos[size_t(k - 1)];
        return k == 1 ? CentroR : std::fabs(Valores[size_t(k - 1)] - Valores[size_t(k - 2)]);
    }
    int32_t& Bits(int32_t k, int serie) { return (serie == 1 ? BitsZ : BitsR)[size_t(k)]; }
    int32_t Bits(int32_t k, int serie) const { return (serie == 1 ? BitsZ : BitsR)[size_t(k)]; }
    // Rows (indexes into the rows given) of the non-null values, in order: point k takes
    // values (k - 1) n .. k n - 1. Empty when every row read has a value (value j stands in
    // row j).
    std::vector<uint32_t> FilaValor;
    std::vector<double> Valores;   // the values (individuals) or the subgroup means, by point
    std::vector<double> Rangos;    // the subgroup ranges, by point (subgroups only)
    int SobreZ = 0, BajoZ = 0, SobreR = 0, BajoR = 0;
    double MaxZ = -1e38, MinZ = 1e38, MaxR = -1e38, MinR = 1e38;   // extremes of the points
    double EjeMaxZ = 0, EjeMinZ = 0, EjeMaxR = 0, EjeMinR = 0;     // axes, limits included
    HabilidadGrafica Hab;
    QString TextoCp, TextoCpk;

    // The row that completes point k (1..m).
    size_t FilaDeValor(size_t j) const { return FilaValor.empty() ? j : FilaValor[j]; }
    size_t FilaPunto(int32_t k) const { return FilaDeValor(size_t(k) * size_t(n) - 1); }
};

// The whole computation. `gp` is changed only in PuntosGrafica (AjustaEscalaH). The run rules
// run when gp.Alarmas is "S". The second form computes into `r`, reusing the storage a
// previous computation left there (a window redrawing its chart).
ResultadoEWMA CalculaEWMA(const std::vector<FilaGVar>& filas, const ParamEWMA& p, GrafParmRec& gp);
void CalculaEWMA(const std::vector<FilaGVar>& filas, const ParamEWMA& p, GrafParmRec& gp, ResultadoEWMA& r);

// The automatic check after a screen draw, on the newest complete point (an incomplete
// subgroup's slot has no samples to report): it gets the capability bit when the index is
// below `cpMin`; answers that point when it carries any bit, else 0 (also without data).
int32_t PuntoAlarmaEWMA(ResultadoEWMA& r, double cpMin);

// Panel titles (items of table 57) by subgroup size and stage.
std::array<int, 2> TitulosEWMA(bool individuales, const QString& etapa);

}  // namespace kstr
