#pragma once
// The computation of the max-min chart of one numeric characteristic: per period group the
// number of values, their mean, largest and smallest; the centre line from the data (mean of
// the group means) or the catalog; each group's control limits from its own range and size
// or from the catalog; the specification limits of each group; the counts beyond the limits
// and the vertical range. No widget and no database.
#include "charts/GAtrProc.h"

namespace kstr {

struct ParamMinMax {
    const ColCarac* Col = nullptr;      // Etapa, LimMedN, Limit
    const TablaSpecsRec* Specs = nullptr;
    int ColAbs = 1;
    // Ends of the widest specification of the analysis period (taken into the range when the
    // specification limits are drawn).
    std::optional<double> EspSupMax, EspInfMin;
};

struct ResultadoMinMax {
    int g = 0;                                   // groups: points 1..g
    std::vector<GrupoPeriodo> Grupos;            // of point i at i - 1
    // By point 1..g (entry 0 unused): values, mean, largest, smallest; control limits;
    // specification limits in force at the group's last value.
    std::vector<int> n;
    std::vector<double> Media, Max, Min, Lsc, Lic, Lse, Lie;
    // Largest, mean and smallest of the group maxima, means and minima.
    std::array<double, 3> Maximos{}, Medias{}, Minimos{};
    double LineaCentral = 0, LimiteSup = 0, LimiteInf = 0;   // limits: means of the points'
    int Sobre = 0, Bajo = 0;
    double VMax = 1e-38, VMin = 1e38;
    int32_t PuntosEje = 0;
};

// The whole computation. `gp` is changed only in PuntosGrafica (AjustaEscalaH).
ResultadoMinMax CalculaMinMax(const std::vector<FilaPeriodo>& filas, const ParamMinMax& p, GrafParmRec& gp);

}  // namespace kstr
