#pragma once
// Control-chart factors by subgroup size, the EWMA width factor and the small arithmetic
// shared by the statistics. Constants in code; no state between calls.
#include "core/stats/Divide.h"
#include "platform/Interaccion.h"

#include <span>

namespace kstr {

// x + fy (y - x) with x = a + fx (b - a), y = c + fx (d - c): a, b the corners of the first
// row, c, d those of the second.
double Interpola2(double a, double b, double c, double d, double fx, double fy);
// n (n - 1) ... (n - k + 1) / k!, in doubles (1 for k < 1).
double Combinaciones(double n, double k);
// Probability of acceptance of a binomial plan: (1 - p)^n + sum b = 1..c of
// coef[b] p^b (1 - p)^(n - b); coef is indexed from 1 (coef[0] unused).
// A coef too short for c throws ErrorVB 9.
double Stat_PaBinom(double n, double c, double p, std::span<const double> coef);

// EWMA limit width L for the weight lambda, by straight lines between tabulated points.
double FactorLEWMA(double lambda);

// d2 (n = 1 gives the moving range of two, 1.128).
double Stat_d2f(int n);
// c2. n = 1 has none: the message "GrVar. Stat_c2f. Error." goes to `aviso` when given,
// and the answer is 0.
double Stat_c2f(int n, Interaccion* aviso = nullptr);
// c4: the mean of the subgroup deviation with divisor n - 1, in units of sigma. n = 1 has
// none: the message "GrVar. Stat_c4f. Error." goes to `aviso` when given, and the answer is 0
// (also for n <= 0).
double Stat_c4f(int n, Interaccion* aviso = nullptr);
double Stat_d3f(int n);
double Stat_dd3(int n);   // D3
double Stat_dd4(int n);   // D4
// B3 and B4 of the deviation with divisor n - 1, 1 -+ 3 sqrt(1 - c4^2) / c4; B3 is not
// clamped (negative for n <= 5), callers decide.
double Stat_bb3(int n, Interaccion* aviso = nullptr);
double Stat_bb4(int n, Interaccion* aviso = nullptr);

}  // namespace kstr
