#pragma once
// The computation of the group chart: subgroups of n parallel positions read position by
// position, each subgroup's mean, largest and smallest value with the positions that gave
// them, the largest and smallest change of a position from the previous subgroup with
// theirs, the specification limits in force at each subgroup, and for each of the four
// extremes the position most often responsible, with its share. No control limits, no run
// rules; no widget and no database (the rows are those of the X-R chart, GVarProc).
#include "charts/GVarProc.h"
#include "core/output/Series.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kstr {

struct ParamGroup {
    const ColCarac* Col = nullptr;          // TSubG, Clave
    const TablaSpecsRec* Specs = nullptr;   // specification limits by date, column ColAbs
    int ColAbs = 1;
    // Widest specification limits of the selection, taken into the upper axis when the
    // specification limits are drawn (the caller asks the history for them).
    std::optional<double> EspInfMin, EspSupMax;
};

struct ResultadoGroup {
    int n = 2;
    int32_t Puntos = 0;          // subgroups begun
    int32_t PuntosEje = 0;       // slots across the plot
    int32_t m = 0;               // complete subgroups
    bool Incompleto = false;     // the last value did not complete a subgroup
    // Series 1..7 of points 1..m: mean, largest, smallest, largest and smallest change of a
    // position (0 for subgroup 1), upper and lower specification limit at the subgroup's date.
    Matriz<double> Val;
    // Position (1..n, 0 none) of the extreme of series 2..5 for each subgroup.
    std::vector<std::array<int, 6>> Posicion;
    std::vector<uint32_t> FilaValor;   // rows of the non-null values, in order
    double MediaGeneral = 0, Mayor = 0, Menor = 0;   // over the complete subgroups
    double MediaCambio = 0;                          // mean moving change
    double EjeMaxSup = 0, EjeMinSup = 0, EjeMaxInf = 0, EjeMinInf = 0;
    // For series 2..5: the position most often the extreme (lowest on a tie, 0 when none),
    // its count and its share of the subgroups (of m - 1 for the changes).
    std::array<int, 6> MasVeces{};
    std::array<int, 6> Veces{};
    std::array<double, 6> Parte{};

    size_t FilaPunto(int32_t k) const { return FilaValor[size_t(k) * size_t(n) - 1]; }
};

// The whole computation (n > 1). `gp` is changed only in PuntosGrafica (AjustaEscalaH).
ResultadoGroup CalculaGroup(const std::vector<FilaGVar>& filas, const ParamGroup& p, GrafParmRec& gp);

}  // namespace kstr
