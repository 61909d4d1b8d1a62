#include "charts/ArcoIrisProc.h"

#include "core/settings/Configuracion.h"
#include "core/stats/ReglasCorrida.h"

#include <algorithm>

namespace kstr {

int ZonaArcoIris(double v, double lie, double lse) {
    const double w = lie + 0.75 * (lse - lie), x = lie + 0.25 * (lse - lie), centro = (lie + lse) / 2;
    if (v > lse) return 5;
    if (v > w) return 4;
    if (v > centro) return 3;
    if (v >= x) return 2;
    if (v >= lie) return 1;
    return 0;
}

DecisionArcoIris DecideArcoIris(int mayor, int menor) {
    if (mayor < menor) std::swap(mayor, menor);
    const int d = mayor - menor;
    const bool fuera = menor == 0 || mayor == 5;
    if (d == 0) return (mayor == 2 || mayor == 3) ? DecisionArcoIris{7, 0} : DecisionArcoIris{8, 2};
    if (d <= 2) return fuera ? DecisionArcoIris{8, 1} : DecisionArcoIris{7, 0};
    return (mayor == 4 && menor == 1) ? DecisionArcoIris{9, 4} : DecisionArcoIris{9, 3};
}

ResultadoArcoIris CalculaArcoIris(const std::vector<FilaGVar>& filas, double lie, double lse) {
    ResultadoArcoIris r;
    // The limits stand as stored: a limit of 0 is a limit like any other.
    r.LIE = lie;
    r.LSE = lse;
    r.CentroTol = (lie + lse) / 2;
    r.LineaSup = lie + 0.75 * (lse - lie);
    r.LineaInf = lie + 0.25 * (lse - lie);
    r.Pares.resize(1);
    std::optional<size_t> primera;
    for (size_t i = 0; i < filas.size(); ++i) {
        if (!filas[i].Valor) continue;
        ++r.Muestras;
        if (!primera) {
            primera = i;
            continue;
        }
        ParArcoIris p;
        const double a = *filas[*primera].Valor, b = *filas[i].Valor;
        p.Mayor = std::max(a, b);
        p.Menor = std::min(a, b);
        p.Decision = DecideArcoIris(ZonaArcoIris(p.Mayor, lie, lse), ZonaArcoIris(p.Menor, lie, lse));
        p.Fila1 = *primera;
        p.Fila2 = i;
        r.Max = std::max(r.Max, p.Mayor);
        r.Min = std::min(r.Min, p.Menor);
        r.Pares.push_back(p);
        primera.reset();
    }
    r.Impar = r.Muestras % 2 != 0;
    r.PuntosEje = r.NumPares();
    if (r.NumPares() > 0) {
        r.Max = std::max({r.Max, lie, lse});
        r.Min = std::min({r.Min, lie, lse});
    }
    return r;
}

QString TextoAlarmaArcoIris(int codigo, const std::function<QString(int item, int tabla)>& texto) {
    if (codigo <= 0) return QString();
    return QStringLiteral("<RGB(191,0,0)>") + texto(18, 12) + ":\r\n" + texto(9 + codigo, 52) + "\r\n";
}

ReaccionAlarma ReaccionArcoIris(int codigo, const ColCarac& c) {
    // As the bits of the X-R chart would raise the same class: beyond a limit, a run, zone A.
    const int32_t bits = codigo >= 3 ? alarma::SobreLimite : codigo == 1 ? alarma::RachaSube
                         : codigo == 2                    ? alarma::ZonaA
                                                          : 0;
    return ReaccionDe(bits, 0, c);
}

}  // namespace kstr
