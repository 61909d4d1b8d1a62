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

}  // namespace

void SumasHabilidad::Agrega(double x) {
    if (n_ == 0) x0_ = x;
    const double d = x - x0_;
    ++n_;
    minimo_ = std::min(minimo_, x);
    maximo_ = std::max(maximo_, x);
    sd_ += d;
    sd2_ += d * d;
    if (subgrupo_ == 1) {
        if (n_ > 1) {
            sumaRangos_ += std::abs(x - previo_);
            ++rangos_;
        }
        previo_ = x;
    } else if (subgrupo_ > 1) {
        if (enSub_ == 0) minSub_ = maxSub_ = x;
        minSub_ = std::min(minSub_, x);
        maxSub_ = std::max(maxSub_, x);
        if (++enSub_ == subgrupo_) {
            sumaRangos_ += maxSub_ - minSub_;
            ++rangos_;
            enSub_ = 0;
        }
    }
}

double SumasHabilidad::Media() const { return x0_ + Divide(sd_, double(n_)); }
double SumasHabilidad::SigmaN() const {
    const double n = double(n_);
    return RaizPositiva(Divide(sd2_ - Divide(sd_ * sd_, n), n));
}
double SumasHabilidad::SigmaN1() const {
    const double n = double(n_);
    return RaizPositiva(Divide(sd2_ - Divide(sd_ * sd_, n), n - 1));
}
double SumasHabilidad::RangoMedio() const { return Divide(sumaRangos_, double(rangos_)); }
double SumasHabilidad::SigmaW() const { return Divide(RangoMedio(), Stat_d2f(subgrupo_)); }

IndicesHabilidad Stat_Indices(const QString& tipo, double lse, double lie, double media, double sigma) {
    IndicesHabilidad r;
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

ResultadoHabilidad Stat_Habilidad(std::span<const double> valores, const QString& tipoLimite, double lse, double lie,
                                  int subgrupo, const EntornoDat& e) {
    SumasHabilidad a(subgrupo);
    for (double x : valores) a.Agrega(x);
    ResultadoHabilidad r;
    r.n = a.n();
    r.Minimo = a.Minimo();
    r.Maximo = a.Maximo();
    r.Media = a.Media();
    r.SigmaN = a.SigmaN();
    r.SigmaN1 = a.SigmaN1();
    r.RangoMedio = a.RangoMedio();
    r.SigmaW = a.SigmaW();

    IndicesHabilidad total = Stat_Indices(tipoLimite, lse, lie, r.Media, r.SigmaN1);
    IndicesHabilidad dentro = Stat_Indices(tipoLimite, lse, lie, r.Media, r.SigmaW);
    r.Pp = total.P;
    r.Ppk = total.K;
    r.Cp = dentro.P;
    r.Cpk = dentro.K;
    AreasNormales z = Stat_AreasZ(dentro.zL, dentro.zU, e);
    r.Dentro = z.Dentro;
    r.Abajo = z.ColaA;
    r.Arriba = z.ColaB;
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
