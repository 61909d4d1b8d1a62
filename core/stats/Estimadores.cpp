#include "core/stats/Estimadores.h"

#include "core/stats/Divide.h"
#include "core/stats/FactoresCarta.h"
#include "core/stats/TablasEstadisticas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kstr {

namespace {
double RaizPositiva(double x) { return x > 0 ? std::sqrt(x) : 0.0; }

struct Indices {
    double P = 0, K = 0, zU = 0, zL = 0;
};

// Two-sided or one-sided index for one sigma; kinds other than B, S and I leave both at 0.
Indices Indice(const QString& tipo, double lse, double lie, double media, double sigma) {
    Indices r;
    if (tipo == "B") {
        r.P = Divide(lse - lie, 6 * sigma);
        r.zU = Divide(lse - media, sigma);
        r.zL = Divide(media - lie, sigma);
        r.K = (std::abs(r.zL) >= std::abs(r.zU) ? r.zU : r.zL) / 3;
    } else if (tipo == "S") {
        r.zU = Divide(lse - media, sigma);
        r.K = r.zU / 3;
    } else if (tipo == "I") {
        r.zL = Divide(media - lie, sigma);
        r.K = r.zL / 3;
    }
    return r;
}
}  // namespace

ResultadoHabilidad Stat_Habilidad(std::span<const double> valores, const QString& tipoLimite, double lse, double lie,
                                  int subgrupo, const EntornoDat& e) {
    ResultadoHabilidad r;
    // Sums are taken about the first value: the same figures, without losing digits when
    // the spread is small against the level.
    const double x0 = valores.empty() ? 0.0 : valores[0];
    double sd = 0, sd2 = 0, sumaRangos = 0;
    long rangos = 0;
    double previo = 0, minSub = 0, maxSub = 0;
    long enSub = 0;
    for (size_t i = 0; i < valores.size(); ++i) {
        const double x = valores[i];
        const double d = x - x0;
        ++r.n;
        r.Minimo = std::min(r.Minimo, x);
        r.Maximo = std::max(r.Maximo, x);
        sd += d;
        sd2 += d * d;
        if (subgrupo == 1) {
            if (i > 0) {
                sumaRangos += std::abs(x - previo);
                ++rangos;
            }
            previo = x;
        } else if (subgrupo > 1) {
            if (enSub == 0) minSub = maxSub = x;
            minSub = std::min(minSub, x);
            maxSub = std::max(maxSub, x);
            if (++enSub == subgrupo) {
                sumaRangos += maxSub - minSub;
                ++rangos;
                enSub = 0;
            }
        }
    }
    const double n = double(r.n);
    r.RangoMedio = Divide(sumaRangos, double(rangos));
    r.Media = x0 + Divide(sd, n);
    const double sxx = sd2 - Divide(sd * sd, n);
    r.SigmaN = RaizPositiva(Divide(sxx, n));
    r.SigmaN1 = RaizPositiva(Divide(sxx, n - 1));
    r.SigmaW = Divide(r.RangoMedio, Stat_d2f(subgrupo));

    Indices total = Indice(tipoLimite, lse, lie, r.Media, r.SigmaN1);
    Indices dentro = Indice(tipoLimite, lse, lie, r.Media, r.SigmaW);
    r.Pp = total.P;
    r.Ppk = total.K;
    r.Cp = dentro.P;
    r.Cpk = dentro.K;
    AreasNormales a = Stat_AreasZ(dentro.zL, dentro.zU, e);
    r.Dentro = a.Dentro;
    r.Abajo = a.ColaA;
    r.Arriba = a.ColaB;
    return r;
}

ResultadoTendencia Stat_Tendencia(std::span<const FilaValor> filas, int32_t primero, int32_t ultimo, int subgrupo) {
    const long s = std::max(1, subgrupo);
    auto it = std::find_if(filas.begin(), filas.end(), [&](const FilaValor& f) { return f.N == primero; });
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    long cuenta = 0;
    for (; it != filas.end(); ++it) {
        if (it->Valor) {
            const double x = double(cuenta / s + 1), y = *it->Valor;
            ++cuenta;
            n += 1;
            sx += x;
            sy += y;
            sxx += x * x;
            syy += y * y;
            sxy += x * y;
        }
        if (it->N == ultimo) break;
    }
    ResultadoTendencia r;
    const double cxy = sxy - Divide(sx * sy, n);
    const double cxx = sxx - Divide(sx * sx, n);
    const double cyy = syy - Divide(sy * sy, n);
    r.Pendiente = Divide(cxy, cxx);
    r.Ordenada = Divide(sy, n) - r.Pendiente * Divide(sx, n);
    r.Correlacion = Divide(cxy, RaizPositiva(cxx * cyy));
    return r;
}

ConteoAR Stat_CuentaAR(std::span<const std::optional<QString>> textos) {
    ConteoAR c;
    for (const auto& t : textos) {
        if (!t) continue;
        ++c.Valores;
        if (t->startsWith('A')) ++c.Aceptados;
        else if (t->startsWith('R')) ++c.Rechazados;
    }
    return c;
}

namespace {
// AreaRedondeada reads the table at z rounded half up to hundredths (tenths from 3.995 on),
// and the side is that of z: a computation over many values reads each such place once.
// Places: hundredths -399..399 (0 from below, and from above in its own slot), then tenths
// -60..-40 and 40..60; -1 for anything else, which is read on its own.
constexpr int kLugaresArea = 842;
int LugarArea(double z) {
    if (std::isnan(z)) return 799;   // read as 0, on the upper side
    z = std::clamp(z, -6.0, 6.0);
    if (std::abs(z) < 3.995) {
        const long r = long(std::floor(z * 100 + 0.5 + 1e-9));
        if (r == 0 && z > 0) return 799;
        return r >= -399 && r <= 399 ? int(r + 399) : -1;
    }
    const long t = long(std::floor(z * 10 + 0.5 + 1e-9));
    if (t >= -60 && t <= -40) return int(800 + (t + 60));
    if (t >= 40 && t <= 60) return int(821 + (t - 40));
    return -1;
}
}  // namespace

double Stat_AndersonDarling(std::span<const double> x, double media, double sigma, const EntornoDat& e) {
    const size_t n = x.size();
    if (n == 0) return 0.0;
    ArchivoDat f = AbreKTacnt(e);
    // log F and log (1 - F) of each value, each place read and taken once.
    struct Logaritmos {
        double LogF = 0, Log1F = 0;
    };
    auto logaritmos = [&f](double z) {
        const double a = std::abs(AreaRedondeada(z, f));
        const double F = std::clamp(z <= 0 ? 0.5 - a : 0.5 + a, 1e-12, 1 - 1e-12);
        return Logaritmos{std::log(F), std::log(1 - F)};
    };
    std::vector<Logaritmos> lugares(kLugaresArea);
    std::vector<bool> leido(kLugaresArea, false);
    std::vector<Logaritmos> L(n);
    for (size_t i = 0; i < n; ++i) {
        const double z = std::clamp(Divide(x[i] - media, sigma), -6.0, 6.0);
        const int k = LugarArea(z);
        if (k < 0) {
            L[i] = logaritmos(z);
            continue;
        }
        if (!leido[size_t(k)]) lugares[size_t(k)] = logaritmos(z), leido[size_t(k)] = true;
        L[i] = lugares[size_t(k)];
    }
    double s = 0;
    for (size_t i = 0; i < n; ++i) s += (2.0 * double(i + 1) - 1) * (L[i].LogF + L[n - 1 - i].Log1F);
    const double nn = double(n);
    return (-nn - s / nn) * (1 + 0.75 / nn + 2.25 / (nn * nn));
}

void Ordena(std::span<double> a, std::ptrdiff_t lo, std::ptrdiff_t hi) {
    lo = std::max<std::ptrdiff_t>(lo, 0);
    hi = std::min<std::ptrdiff_t>(hi, std::ptrdiff_t(a.size()) - 1);
    if (lo >= hi) return;
    // Without values that are not numbers the two orders compare alike, and the plain one
    // is quicker.
    const auto desde = a.begin() + lo, hasta = a.begin() + hi + 1;
    if (std::none_of(desde, hasta, [](double u) { return std::isnan(u); })) std::sort(desde, hasta);
    else std::sort(desde, hasta, [](double u, double v) { return !std::isnan(u) && (std::isnan(v) || u < v); });
}

}  // namespace kstr
