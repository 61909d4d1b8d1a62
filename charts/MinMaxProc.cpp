#include "charts/MinMaxProc.h"

#include "core/settings/Configuracion.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/stats/Divide.h"
#include "core/stats/FactoresCarta.h"

#include <algorithm>
#include <cmath>

namespace kstr {

ResultadoMinMax CalculaMinMax(const std::vector<FilaPeriodo>& filas, const ParamMinMax& p, GrafParmRec& gp) {
    ResultadoMinMax r;
    const ColCarac& c = *p.Col;
    r.Grupos = AgrupaPeriodos(filas);
    const int g = int(r.Grupos.size());
    r.g = g;
    r.n.assign(size_t(g + 1), 0);
    for (auto* v : {&r.Media, &r.Max, &r.Min, &r.Lsc, &r.Lic, &r.Lse, &r.Lie}) v->assign(size_t(g + 1), 0);
    AjustaEscalaH(gp, g);
    r.PuntosEje = std::abs(gp.PuntosGrafica);
    if (g == 0) return r;

    // Each group's values; the largest, smallest and sum of the means, maxima and minima.
    std::array<double, 3> suma{};
    for (int i = 1; i <= g; ++i) {
        const GrupoPeriodo& gr = r.Grupos[size_t(i - 1)];
        int n = 0;
        double s = 0, mx = 0, mn = 0;
        for (size_t j = gr.Primera; j <= gr.Ultima; ++j) {
            const FilaPeriodo& f = filas[j];
            if (!f.ConValor) continue;
            const double x = *f.Numero;
            if (n == 0) mx = mn = x;
            mx = std::max(mx, x), mn = std::min(mn, x);
            s += x;
            ++n;
        }
        const size_t q = size_t(i);
        r.n[q] = n;
        r.Media[q] = Divide(s, n);
        r.Max[q] = mx;
        r.Min[q] = mn;
        const std::array<double, 3> v{mx, r.Media[q], mn};
        for (size_t k = 0; k < 3; ++k) {
            std::array<double, 3>& e = k == 0 ? r.Maximos : k == 1 ? r.Medias : r.Minimos;
            if (i == 1) e[0] = e[2] = v[k];
            e[0] = std::max(e[0], v[k]);
            e[2] = std::min(e[2], v[k]);
            suma[k] += v[k];
        }
    }
    r.Maximos[1] = suma[0] / g;
    r.Medias[1] = suma[1] / g;
    r.Minimos[1] = suma[2] / g;
    const double media = r.Medias[1];
    const bool catalogo = c.Etapa.trimmed() == "C";
    r.LineaCentral = catalogo ? c.LimMedN : media;

    const QString tipo = c.Limit.trimmed();
    const bool sup = tipo == "B" || tipo == "S", inf = tipo == "B" || tipo == "I";
    double sumaSup = 0, sumaInf = 0;
    for (int i = 1; i <= g; ++i) {
        const size_t q = size_t(i);
        // Limits in force at the end of the group's period: at its last value.
        const QDateTime fecha = filas[r.Grupos[q - 1].Ultima].Fecha;
        if (p.Specs) {
            r.Lse[q] = LSupE(*p.Specs, p.ColAbs, fecha);
            r.Lie[q] = LInfE(*p.Specs, p.ColAbs, fecha);
        }
        if (catalogo) {
            r.Lsc[q] = p.Specs ? LSupN(*p.Specs, p.ColAbs, fecha) : 1;
            r.Lic[q] = p.Specs ? LInfN(*p.Specs, p.ColAbs, fecha) : 0;
        } else {
            const double f = Divide(Divide(3, Stat_d2f(r.n[q])), std::sqrt(double(r.n[q])));
            r.Lsc[q] = media + f * (r.Max[q] - r.Min[q]);
            r.Lic[q] = media - f * (r.Max[q] - r.Min[q]);
        }
        if (r.Lic[q] < 0) r.Lic[q] = 0;
        sumaSup += r.Lsc[q];
        sumaInf += r.Lic[q];
        if (r.Lsc[q] < r.Media[q]) ++r.Sobre;
        if (r.Lic[q] > r.Media[q]) ++r.Bajo;
        for (double v : {r.Media[q], r.Lsc[q], r.Lic[q], r.Max[q], r.Min[q]}) {
            r.VMax = std::max(r.VMax, v);
            r.VMin = std::min(r.VMin, v);
        }
        if (sup) r.VMax = std::max(r.VMax, r.Lse[q]), r.VMin = std::min(r.VMin, r.Lse[q]);
        if (inf) r.VMax = std::max(r.VMax, r.Lie[q]), r.VMin = std::min(r.VMin, r.Lie[q]);
    }
    r.LimiteSup = sumaSup / g;
    r.LimiteInf = sumaInf / g;
    if (gp.LimEspec.trimmed().endsWith('E')) {
        if (sup && p.EspSupMax) r.VMax = std::max(r.VMax, *p.EspSupMax);
        if (inf && p.EspInfMin) r.VMin = std::min(r.VMin, *p.EspInfMin);
    }
    return r;
}

}  // namespace kstr
