#include "charts/EWMAProc.h"

#include "core/sheet/HistoriaLimites.h"
#include "core/stats/FactoresCarta.h"
#include "core/stats/ReglasCorrida.h"

#include <algorithm>
#include <cmath>

namespace kstr {

ResultadoEWMA CalculaEWMA(const std::vector<FilaGVar>& filas, const ParamEWMA& p, GrafParmRec& gp) {
    ResultadoEWMA r;
    const ColCarac& c = *p.Col;
    const int n = std::max<int>(1, c.TSubG);
    r.n = n;
    r.Individuales = n == 1;
    r.Lambda = gp.LambdaEWMA;
    r.L = FactorLEWMA(r.Lambda);
    r.W = std::sqrt(r.Lambda / (2 - r.Lambda));

    // One pass over the rows: the values up to the range's last sample, the rows they stand
    // in, and those whose note for this characteristic holds "CAP"; the values of all rows
    // count the points begun.
    const QString clave = c.Clave.trimmed();
    std::vector<double> x;
    std::vector<uint32_t> cap;   // value indexes, ascending
    x.reserve(filas.size());
    r.FilaValor.reserve(filas.size());
    long total = 0;
    bool dentro = true;
    for (size_t i = 0; i < filas.size(); ++i) {
        const FilaGVar& f = filas[i];
        if (f.Valor) {
            ++total;
            if (dentro) {
                if (!f.Bitacora.isNull() && BitacoraParen(f.Log(), clave).contains("CAP")) cap.push_back(uint32_t(x.size()));
                x.push_back(*f.Valor);
                r.FilaValor.push_back(uint32_t(i));
            }
        }
        if (p.RenFin > 0 && f.N == p.RenFin) dentro = false;
    }
    r.Puntos = int32_t(n == 1 ? total : (total + n - 1) / n);
    AjustaEscalaH(gp, r.Puntos);
    r.PuntosEje = std::abs(gp.PuntosGrafica);
    r.Bits.Dimensiona(r.Puntos, 2);
    const long valores = long(x.size());
    r.m = int32_t(n == 1 ? valores : valores / n);
    r.Incompleto = n > 1 && valores % n != 0;
    r.HayDatos = n == 1 ? r.m >= 2 : r.m >= 1;
    if (!r.HayDatos) return r;

    // Statistics: the values or subgroup means into series 1, the ranges into series 2.
    const int32_t m = r.m;
    r.Val.Dimensiona(m, 2);
    double suma = 0, sumaR = 0, cuadrados = 0;
    if (n == 1) {
        for (int32_t k = 1; k <= m; ++k) {
            const double v = x[size_t(k - 1)];
            r.Val(k, 1) = v;
            suma += v;
            cuadrados += v * v;
            if (k > 1) {
                const double mr = std::fabs(v - x[size_t(k - 2)]);
                r.Val(k, 2) = mr;
                sumaR += mr;
            }
        }
        r.MediaDatos = suma / m;
        r.RangoMedioDatos = sumaR / (m - 1);
        const QString ind = gp.IndiceHab.trimmed().toUpper();
        if (ind == "PP" || ind == "1/PP") {
            const double var = (cuadrados - suma * suma / m) / (m - 1);
            r.Sigma = var > 0 ? std::sqrt(var) : 0;
        } else {
            r.Sigma = r.RangoMedioDatos / Stat_d2f(1);
        }
    } else {
        for (int32_t j = 1; j <= m; ++j) {
            const double* v = x.data() + size_t(j - 1) * size_t(n);
            double s = 0, mn = v[0], mx = v[0];
            for (int q = 0; q < n; ++q) {
                s += v[q];
                mn = std::min(mn, v[q]);
                mx = std::max(mx, v[q]);
            }
            r.Val(j, 1) = s / n;
            r.Val(j, 2) = mx - mn;
            suma += s / n;
            sumaR += mx - mn;
        }
        r.MediaDatos = suma / m;
        r.RangoMedioDatos = sumaR / m;
        r.Sigma = r.RangoMedioDatos / Stat_d2f(n);
    }

    // Limits of constant width, from the data or from the catalog.
    const double d2 = Stat_d2f(n), lw = r.L * r.W;
    if (c.Etapa.trimmed() != "C") {
        r.Centro = r.MediaDatos;
        const double a = n == 1 ? lw / 1.128 * r.RangoMedioDatos : lw * r.RangoMedioDatos / (d2 * std::sqrt(double(n)));
        r.LIC = r.Centro - a, r.LSC = r.Centro + a;
        r.CentroR = r.RangoMedioDatos;
        r.LICR = n == 1 ? 0 : std::max(0.0, Stat_dd3(n) * r.RangoMedioDatos);
        r.LSCR = n == 1 ? 3.267 * r.RangoMedioDatos : Stat_dd4(n) * r.RangoMedioDatos;
    } else {
        const double li = p.Specs ? LInfN(*p.Specs, p.ColAbs, p.FechaFin) : 0;
        const double lm = p.Specs ? LMedN(*p.Specs, p.ColAbs, p.FechaFin) : 0.5;
        const double ls = p.Specs ? LSupN(*p.Specs, p.ColAbs, p.FechaFin) : 1;
        r.Centro = lm;
        if (n == 1) {
            const double s = (ls - li) / 6;
            r.LIC = lm - lw * s, r.LSC = lm + lw * s;
            r.CentroR = 1.128 * s;
            r.LICR = 0;
            r.LSCR = 3.267 * 1.128 * s;
        } else {
            const double sigma = (ls - li) * std::sqrt(double(n)) / 6;
            const double a = lw * sigma / std::sqrt(double(n));
            r.LIC = lm - a, r.LSC = lm + a;
            r.CentroR = d2 * sigma;
            r.LICR = std::max(0.0, Stat_dd3(n) * d2 * sigma);
            r.LSCR = Stat_dd4(n) * d2 * sigma;
        }
    }

    // The weighted averages from the centre; the first moving range stands on its centre.
    double z = r.Centro;
    const double lambda = r.Lambda;
    size_t siguienteCap = 0;
    for (int32_t k = 1; k <= m; ++k) {
        z = lambda * r.Val(k, 1) + (1 - lambda) * z;
        r.Val(k, 1) = z;
        if (n == 1 && k == 1) r.Val(1, 2) = r.CentroR;
        const double rk = r.Val(k, 2);
        r.MaxZ = std::max(r.MaxZ, z), r.MinZ = std::min(r.MinZ, z);
        r.MaxR = std::max(r.MaxR, rk), r.MinR = std::min(r.MinR, rk);
        // A point whose completing sample's note holds "CAP" is not counted.
        const uint32_t ultimo = uint32_t(int64_t(k) * n - 1);
        while (siguienteCap < cap.size() && cap[siguienteCap] < ultimo) ++siguienteCap;
        if (siguienteCap < cap.size() && cap[siguienteCap] == ultimo) continue;
        if (z > r.LSC) ++r.SobreZ;
        if (z < r.LIC) ++r.BajoZ;
        if (rk > r.LSCR) ++r.SobreR;
        if (rk < r.LICR) ++r.BajoR;
    }
    r.EjeMinZ = std::min(r.MinZ, r.LIC), r.EjeMaxZ = std::max(r.MaxZ, r.LSC);
    r.EjeMinR = std::min(r.MinR, r.LICR), r.EjeMaxR = std::max(r.MaxR, r.LSCR);

    if (gp.Alarmas.trimmed() == "S") {
        EvaluaReglas(gp, "EWMA", r.Val, r.LIC, r.Centro, r.LSC, r.Centro, 0, r.Bits, 1, n == 1 ? 1 : 2, c.Limit.trimmed());
        EvaluaReglas(gp, "EWMA", r.Val, r.LICR, r.CentroR, r.LSCR, r.CentroR, 0, r.Bits, 2, n == 1 ? 3 : 4, QString());
    }

    const double lse = p.Specs ? LSupE(*p.Specs, p.ColAbs, p.FechaFin) : 1;
    const double lie = p.Specs ? LInfE(*p.Specs, p.ColAbs, p.FechaFin) : 0;
    r.Hab = HabilidadDe(r.Sigma, r.MediaDatos, lse, lie, c.Limit.trimmed(), gp.Sigmas);
    TextosHabilidad(r.Hab, "##0.0##", "#0.000", r.TextoCp, r.TextoCpk);
    return r;
}

int32_t PuntoAlarmaEWMA(ResultadoEWMA& r, double cpMin) {
    if (!r.HayDatos || r.m < 1) return 0;
    const int32_t p = r.m;
    if (cpMin > r.Hab.Indice) r.Bits(p, 1) |= alarma::Habilidad;
    return (r.Bits(p, 1) > 0 || r.Bits(p, 2) > 0) ? p : 0;
}

std::array<int, 2> TitulosEWMA(bool individuales, const QString& etapa) {
    const bool catalogo = etapa.trimmed() == "C";
    if (individuales) return {catalogo ? 9 : 7, 8};
    return catalogo ? std::array<int, 2>{3, 4} : std::array<int, 2>{1, 2};
}

}  // namespace kstr
