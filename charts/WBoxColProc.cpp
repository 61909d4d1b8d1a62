#include "charts/WBoxColProc.h"

#include "core/output/Salida.h"
#include "core/stats/Divide.h"
#include "core/stats/Estimadores.h"
#include "core/stats/FactoresCarta.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kstr {

namespace {
constexpr long kMaxCuartiles = 8003;
bool Inversa(const QString& indice) { return indice.trimmed().toUpper().startsWith("1/"); }
bool Total(const QString& indice) {
    const QString i = indice.trimmed().toUpper();
    return i == "PP" || i == "1/PP";
}
}  // namespace

CajaValores CalculaCaja(std::span<const double> v, int n, const QString& indice) {
    CajaValores c;
    n = std::max(1, n);
    c.e = long(v.size());
    c.i = c.e / n;
    if (c.e == 0) return c;
    double suma = 0, cuad = 0, rangos = 0;
    for (long j = 0; j < c.e; ++j) {
        suma += v[size_t(j)];
        cuad += v[size_t(j)] * v[size_t(j)];
        if (n == 1 && j > 0) rangos += std::fabs(v[size_t(j)] - v[size_t(j - 1)]);
    }
    if (n > 1)
        for (long g = 0; g < c.i; ++g) {
            const auto b = v.begin() + g * n;
            const auto [mn, mx] = std::minmax_element(b, b + n);
            rangos += *mx - *mn;
        }
    c.Media = Divide(suma, double(c.e));
    c.SigmaDentro = Divide(rangos, double(n == 1 ? c.i - 1 : c.i)) / Stat_d2f(n);
    const double var = Divide(cuad - Divide(suma * suma, double(c.e)), double(c.e - 1));
    c.SigmaTotal = var > 0 ? std::sqrt(var) : 0;
    c.s = Total(indice) ? c.SigmaTotal : c.SigmaDentro;
    if (c.e < 4) return c;
    // The quartiles read at most the first 8003 values.
    std::vector<double> o(v.begin(), v.begin() + std::min(c.e, kMaxCuartiles));
    Ordena(o, 0, std::ptrdiff_t(o.size()) - 1);
    const auto V = [&](long k) { return o[size_t(std::clamp(k, 1L, long(o.size())) - 1)]; };
    if (c.e >= kMaxCuartiles) {
        c.Q = {V(1), V(2001), V(4002), V(6003), V(8003)};
        return c;
    }
    c.Q[0] = V(1);
    c.Q[4] = V(c.e);
    for (int j = 1; j <= 3; ++j) {
        const double p = c.e % 2 == 1 ? (c.e + 1) * j / 4.0 : c.e * j / 4.0 + 0.5;
        const long l = long(std::floor(p));
        const double f = p - l;
        c.Q[size_t(j)] = V(l) + f * (V(l + 1) - V(l));
    }
    return c;
}

IndicesCaja IndicesDeCaja(const CajaValores& c, double lie, double lse, const QString& tipo, double k,
                          const QString& indice) {
    IndicesCaja x;
    x.Plano = c.s < 1e-7;
    const double zu = Divide(lse - c.Media, c.s), zl = Divide(c.Media - lie, c.s);
    double z = 0;
    if (tipo == "B") {
        x.Cp = Divide(lse - lie, 2 * k * c.s);
        z = std::fabs(zl) >= std::fabs(zu) ? zu : zl;
    } else if (tipo == "S") {
        z = zu;
    } else if (tipo == "I") {
        z = zl;
    }
    x.Cpk = Divide(z, k);
    if (Inversa(indice)) x.Cp = Divide(1, x.Cp), x.Cpk = Divide(1, x.Cpk);
    return x;
}

std::array<QString, 2> NombresIndice(const QString& indice) {
    const QString i = indice.trimmed().toUpper();
    const QString b = i == "1/PP" ? "Pr" : i == "PP" ? "Pp" : i == "1/CP" ? "Cr" : "Cp";
    return {b, b + "k"};
}

QString TextoCajaBilateral(const IndicesCaja& x, const QString& indice) {
    const auto nm = NombresIndice(indice);
    if (x.Plano) return nm[0] + ":" + nm[1] + " = -";
    return nm[0] + "=" + FormatoVB(x.Cp, "#0.00").trimmed() + " : " + nm[1] + "=" + FormatoVB(x.Cpk, "#0.00").trimmed();
}

QString TextoCajaUnilateral(const IndicesCaja& x, const QString& indice) {
    const auto nm = NombresIndice(indice);
    return nm[1] + "=" + FormatoVB(x.Cpk, "#0.00").trimmed();
}

EscalaCaja EscalaUnilateral(bool superior, double limite, double nominal, bool atributo) {
    EscalaCaja e;
    if (superior) {
        if (limite - nominal < 1e-6) nominal = limite - 1e-6;
        e.hi = limite;
        e.ancho = 2 * (limite - nominal);
        e.lo = limite - e.ancho;
    } else {
        if (nominal - limite < 1e-6) nominal = limite + 1e-6;
        e.lo = limite;
        e.ancho = 2 * (nominal - limite);
        e.hi = limite + e.ancho;
    }
    if (atributo && e.lo < 0) {
        e.lo = 0;
        e.ancho = e.hi;
    }
    return e;
}

}  // namespace kstr
