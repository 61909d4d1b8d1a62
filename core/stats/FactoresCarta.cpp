#include "core/stats/FactoresCarta.h"

#include "platform/ErrorVB.h"

#include <array>
#include <cmath>
#include <initializer_list>

namespace kstr {

namespace {

constexpr std::array<double, 24> kD2 = {1.128, 1.693, 2.059, 2.326, 2.534, 2.704, 2.847, 2.97,
                                        3.078, 3.173, 3.258, 3.336, 3.407, 3.472, 3.532, 3.588,
                                        3.64,  3.689, 3.735, 3.778, 3.819, 3.858, 3.895, 3.931};   // n = 2..25
constexpr std::array<double, 24> kC2 = {0.5642, 0.7236, 0.7979, 0.8407, 0.8686, 0.8882, 0.9027, 0.9139,
                                        0.9227, 0.93,   0.9359, 0.941,  0.9453, 0.949,  0.9523, 0.9551,
                                        0.9576, 0.9599, 0.9619, 0.9638, 0.9655, 0.967,  0.9684, 0.9696};   // n = 2..25
constexpr std::array<double, 14> kDD3 = {0.076, 0.136, 0.184, 0.223, 0.256, 0.283, 0.307,
                                         0.328, 0.347, 0.363, 0.378, 0.391, 0.403, 0.415};   // n = 7..20
constexpr std::array<double, 19> kDD4 = {3.267, 2.574, 2.282, 2.114, 2.004, 1.924, 1.864, 1.816, 1.777, 1.744,
                                         1.717, 1.693, 1.672, 1.653, 1.637, 1.622, 1.608, 1.597, 1.585};   // n = 2..20

// Polynomial with coefficients from degree 0 up.
double Poli(double x, std::initializer_list<double> c) {
    double r = 0;
    for (auto it = std::rbegin(c); it != std::rend(c); ++it) r = r * x + *it;
    return r;
}

double P2(double x) {
    return Poli(x, {0.7790121, 0.4682245, -0.04033099, 0.002364802, -9.095752E-5, 2.258487E-6, -3.477769E-8,
                    3.013714E-10, -1.121343E-12});
}
double PC(double x) {
    return Poli(x, {0.6340831, 0.0708297, -0.007443662, 0.0004729129, -1.894928E-5, 4.812528E-7, -7.503797E-9,
                    6.544933E-11, -2.442139E-13});
}
double P3a(double x) {
    return Poli(x, {0.3814773, 0.5001379, -0.1956755, 0.04046815, -0.005076085, 0.0004040979, -2.052732E-5,
                    6.445441E-7, -1.139722E-8, 8.677686E-11});
}
double P3b(double x) { return Poli(x, {0.7191082, 0.001347763, -0.0001259091, 2.686868E-6, -1.818182E-8}); }

// Spread term of B3 and B4: 3 sqrt(1 - c4^2) / c4, never failing.
double TerminoB(int n, Interaccion* aviso) {
    const double c4 = Stat_c4f(n, aviso);
    const double radicando = 1 - c4 * c4;
    return 3 * Divide(radicando > 0 ? std::sqrt(radicando) : 0.0, c4);
}

}  // namespace

double Interpola2(double a, double b, double c, double d, double fx, double fy) {
    double x = a + fx * (b - a);
    double y = c + fx * (d - c);
    return x + fy * (y - x);
}

double Combinaciones(double n, double k) {
    double r = 1;
    for (double i = 0; i < k; i += 1) r = r * (n - i) / (i + 1);
    return r;
}

double Stat_PaBinom(double n, double c, double p, std::span<const double> coef) {
    double r = std::pow(1 - p, n);
    for (double b = 1; b <= c; b += 1) {
        auto i = static_cast<size_t>(b);
        if (i >= coef.size()) throw ErrorVB(err::SubindiceFueraDeRango, "Subscript out of range", "kstr");
        r += coef[i] * std::pow(p, b) * std::pow(1 - p, n - b);
    }
    return r;
}

double FactorLEWMA(double lambda) {
    static constexpr double kL[][2] = {{0.05, 2.49}, {0.1, 2.70}, {0.2, 2.86}, {0.3, 2.93},
                                       {0.4, 2.96},  {0.5, 2.98}, {0.75, 3.00}};
    if (lambda <= kL[0][0]) return kL[0][1];
    for (size_t i = 1; i < std::size(kL); ++i)
        if (lambda <= kL[i][0])
            return kL[i - 1][1] + (lambda - kL[i - 1][0]) / (kL[i][0] - kL[i - 1][0]) * (kL[i][1] - kL[i - 1][1]);
    return 3.0;
}

double Stat_d2f(int n) {
    if (n == 1) return kD2[0];
    if (n >= 2 && n <= 25) return kD2[size_t(n - 2)];
    if (n > 54) return 4.572 + 0.01 * (n - 55);
    return P2(n);
}

double Stat_c2f(int n, Interaccion* aviso) {
    if (n == 1) {
        if (aviso) aviso->Mensaje("GrVar. Stat_c2f. Error.", mb::Critical);
        return 0.0;
    }
    if (n >= 2 && n <= 25) return kC2[size_t(n - 2)];
    if (n > 100) return 0.995;
    if (n > 50) return 0.99;
    return PC(n);
}

double Stat_c4f(int n, Interaccion* aviso) {
    if (n == 1 && aviso) aviso->Mensaje("GrVar. Stat_c4f. Error.", mb::Critical);
    if (n < 2) return 0.0;
    // sqrt(2 / (n - 1)) Gamma(n / 2) / Gamma((n - 1) / 2)
    return std::sqrt(2.0 / (n - 1)) * std::exp(std::lgamma(n / 2.0) - std::lgamma((n - 1) / 2.0));
}

double Stat_d3f(int n) { return n <= 25 ? P3a(n) : P3b(n); }

double Stat_dd3(int n) {
    if (n >= 1 && n <= 6) return 0.0;
    if (n >= 7 && n <= 20) return kDD3[size_t(n - 7)];
    return 1 - 3 * Divide(Stat_d3f(n), Stat_d2f(n));
}

double Stat_dd4(int n) {
    if (n == 1) return kDD4[0];
    if (n >= 2 && n <= 20) return kDD4[size_t(n - 2)];
    return 1 + 3 * Divide(Stat_d3f(n), Stat_d2f(n));
}

double Stat_bb3(int n, Interaccion* aviso) { return 1 - TerminoB(n, aviso); }
double Stat_bb4(int n, Interaccion* aviso) { return 1 + TerminoB(n, aviso); }

}  // namespace kstr
