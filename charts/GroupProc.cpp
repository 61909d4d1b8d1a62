#include "charts/GroupProc.h"

#include "core/sheet/HistoriaLimites.h"
#include "core/stats/Divide.h"

#include <algorithm>
#include <cmath>

namespace kstr {

ResultadoGroup CalculaGroup(const std::vector<FilaGVar>& filas, const ParamGroup& p, GrafParmRec& gp) {
    ResultadoGroup r;
    const int n = std::max<int>(2, p.Col->TSubG);
    r.n = n;
    long valores = 0;
    for (const FilaGVar& f : filas)
        if (f.Valor) ++valores;
    r.Puntos = int32_t((valores + n - 1) / n);
    r.m = int32_t(valores / n);
    r.Incompleto = valores % n != 0;
    AjustaEscalaH(gp, r.Puntos);
    r.PuntosEje = std::abs(gp.PuntosGrafica);
    if (r.m == 0) return r;

    const int32_t m = r.m;
    r.Val.Dimensiona(m, 7);
    r.Posicion.assign(size_t(m + 1), {});
    r.FilaValor.reserve(size_t(valores));
    std::vector<double> actual(size_t(n + 1), 0), previo(size_t(n + 1), 0);
    std::vector<std::array<int, 6>> cuenta(size_t(n + 1));
    double suma = 0, sumaCambio = 0;
    double mayor = 0, menor = 0;
    int posMayor = 0, posMenor = 0;
    int32_t k = 0;
    long j = 0;
    r.Mayor = -1e300, r.Menor = 1e300;
    double maxInf = -1e300, minInf = 1e300;
    for (size_t i = 0; i < filas.size() && k < m; ++i) {
        const FilaGVar& f = filas[i];
        if (!f.Valor) continue;
        r.FilaValor.push_back(uint32_t(i));
        const double x = *f.Valor;
        const int pos = int(++j % n == 0 ? n : j % n);
        previo[size_t(pos)] = actual[size_t(pos)];
        actual[size_t(pos)] = x;
        // Ties keep the earlier position.
        if (pos == 1 || x > mayor) mayor = x, posMayor = pos;
        if (pos == 1 || x < menor) menor = x, posMenor = pos;
        suma += x;
        if (pos < n) continue;

        ++k;
        r.Val(k, 1) = suma / n;
        r.Val(k, 2) = mayor;
        r.Val(k, 3) = menor;
        if (p.Specs) {
            const QDateTime fecha = f.Fecha();
            r.Val(k, 6) = LSupE(*p.Specs, p.ColAbs, fecha);
            r.Val(k, 7) = LInfE(*p.Specs, p.ColAbs, fecha);
        }
        r.Posicion[size_t(k)][2] = posMayor;
        r.Posicion[size_t(k)][3] = posMenor;
        ++cuenta[size_t(posMayor)][2];
        ++cuenta[size_t(posMenor)][3];
        if (k > 1) {
            double dMax = -1, dMin = 1e300, sumaD = 0;
            int qMax = 0, qMin = 0;
            for (int q = 1; q <= n; ++q) {
                const double d = std::fabs(actual[size_t(q)] - previo[size_t(q)]);
                sumaD += d;
                if (d > dMax) dMax = d, qMax = q;
                if (d < dMin) dMin = d, qMin = q;
            }
            r.Val(k, 4) = dMax;
            r.Val(k, 5) = dMin;
            r.Posicion[size_t(k)][4] = qMax;
            r.Posicion[size_t(k)][5] = qMin;
            ++cuenta[size_t(qMax)][4];
            ++cuenta[size_t(qMin)][5];
            sumaCambio += sumaD / n;
        }
        r.MediaGeneral += r.Val(k, 1);
        r.Mayor = std::max(r.Mayor, mayor);
        r.Menor = std::min(r.Menor, menor);
        maxInf = std::max({maxInf, r.Val(k, 4), r.Val(k, 5)});
        minInf = std::min({minInf, r.Val(k, 4), r.Val(k, 5)});
        suma = 0;
    }
    r.MediaGeneral /= m;
    r.MediaCambio = sumaCambio / m;
    r.EjeMinSup = r.Menor, r.EjeMaxSup = r.Mayor;
    if (gp.LimEspec.trimmed().endsWith('E')) {
        const QString tipo = p.Col->Limit.trimmed();
        if ((tipo == "B" || tipo == "S") && p.EspSupMax) r.EjeMaxSup = std::max(r.EjeMaxSup, *p.EspSupMax);
        if ((tipo == "B" || tipo == "I") && p.EspInfMin) r.EjeMinSup = std::min(r.EjeMinSup, *p.EspInfMin);
    }
    r.EjeMaxInf = maxInf, r.EjeMinInf = minInf;
    for (int s = 2; s <= 5; ++s) {
        for (int q = 1; q <= n; ++q)
            if (cuenta[size_t(q)][size_t(s)] > r.Veces[size_t(s)]) r.Veces[size_t(s)] = cuenta[size_t(q)][size_t(s)], r.MasVeces[size_t(s)] = q;
        r.Parte[size_t(s)] = Divide(r.Veces[size_t(s)], s <= 3 ? m : m - 1);
    }
    return r;
}

}  // namespace kstr
