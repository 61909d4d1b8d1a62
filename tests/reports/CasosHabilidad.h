#pragma once
// Capability cases the scope reports share: (values, subgroup size, limit kind, limits,
// basis) and the figures a report must write for them, worked out by hand. The shares are
// percent, read from the normal table at z rounded to hundredths.
#include <cmath>
#include <vector>

namespace kstr::test {

struct CasoHabilidad {
    const char* nombre;
    std::vector<double> valores;
    int subgrupo;
    const char* limite;   // "B", "S", "I", "N"
    double lie, lse;
    const char* base;     // "CP", "PP", "1/CP", "1/PP"
    long n;
    double media, s;
    bool calculable;      // s > 0: indices and shares shown
    double cp, cpk;       // as written (reciprocals for "1/..."); unused when not calculable
    double abajo, arriba; // percent below LSL and above USL
};

inline double AreaCero(double z) {
    const double r = std::floor(std::abs(z) * 100 + 0.5) / 100;
    return std::copysign(0.5 * std::erf(r / std::sqrt(2.0)), z);
}
inline double Cola(double z) { return 100 * (0.5 - AreaCero(z)); }

inline std::vector<CasoHabilidad> CasosHabilidad() {
    const double sCP = 1.5 / 1.128;   // moving ranges 2 and 1 of 10, 12, 11
    const double sK3 = 3.0 / 1.693;   // ranges 3 and 3 of two complete subgroups of 3
    // Overall s of 1, 2, 4, 5, 5, 8, 100
    const double m7 = 125.0 / 7;
    double q7 = 0;
    for (double x : {1.0, 2.0, 4.0, 5.0, 5.0, 8.0, 100.0}) q7 += (x - m7) * (x - m7);
    const double s7 = std::sqrt(q7 / 6);
    return {
        {"individuals within", {10, 12, 11}, 1, "B", 8, 14, "CP", 3, 11, sCP, true, 6 / (6 * sCP), 3 / sCP / 3,
         Cola(3 / sCP), Cola(3 / sCP)},
        {"individuals overall", {10, 12, 11}, 1, "B", 8, 14, "PP", 3, 11, 1, true, 1, 1, Cola(3), Cola(3)},
        {"reciprocal of 0.5", {10, 12, 11}, 1, "B", 9.5, 12.5, "1/PP", 3, 11, 1, true, 2, 2, Cola(1.5), Cola(1.5)},
        {"reciprocal within", {10, 12, 11}, 1, "B", 8, 14, "1/CP", 3, 11, sCP, true, sCP, sCP, Cola(3 / sCP),
         Cola(3 / sCP)},
        {"incomplete subgroup", {1, 2, 4, 5, 5, 8, 100}, 3, "B", 0, 40, "CP", 7, m7, sK3, true, 40 / (6 * sK3),
         m7 / sK3 / 3, Cola(m7 / sK3), Cola((40 - m7) / sK3)},
        {"incomplete subgroup overall", {1, 2, 4, 5, 5, 8, 100}, 3, "B", 0, 40, "PP", 7, m7, s7, true,
         40 / (6 * s7), m7 / s7 / 3, Cola(m7 / s7), Cola((40 - m7) / s7)},
        {"upper only", {10, 12, 11}, 1, "S", 0, 14, "PP", 3, 11, 1, true, 0, 1, 0, Cola(3)},
        {"lower only", {10, 12, 11}, 1, "I", 9, 0, "PP", 3, 11, 1, true, 0, 2.0 / 3, Cola(2), 0},
        {"no limits", {10, 12, 11}, 1, "N", 9, 13, "PP", 3, 11, 1, true, 0, 0, 0, 0},
        {"constant values", {5, 5, 5, 5}, 2, "B", 4, 6, "CP", 4, 5, 0, false, 0, 0, 0, 0},
        {"constant values overall", {5, 5, 5, 5}, 2, "B", 4, 6, "PP", 4, 5, 0, false, 0, 0, 0, 0},
        {"one value", {7}, 1, "B", 4, 9, "PP", 1, 7, 0, false, 0, 0, 0, 0},
        {"one value within", {7}, 1, "B", 4, 9, "CP", 1, 7, 0, false, 0, 0, 0, 0},
        {"no value", {}, 1, "B", 4, 9, "CP", 0, 0, 0, false, 0, 0, 0, 0},
    };
}

}  // namespace kstr::test
