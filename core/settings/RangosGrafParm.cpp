#include "core/settings/RangosGrafParm.h"

#include <cmath>

namespace kstr {

namespace {

template <auto Campo>
double Valor(const GrafParmRec& g) {
    return double(g.*Campo);
}

template <auto Campo>
void Restablece(GrafParmRec& g, const GrafParmRec& d) {
    g.*Campo = d.*Campo;
}

template <auto Campo>
RangoGrafParm Rango(int item, const char* campo, double minimo, double maximo, bool minimoFuera = false) {
    return {item, campo, minimo, maximo, minimoFuera, &Valor<Campo>, &Restablece<Campo>};
}

using G = GrafParmRec;

}  // namespace

const std::vector<RangoGrafParm>& RangosGrafParm() {
    // The histogram dialog keeps 3 to 99 intervals and a sigma multiplier above 0 in a box of
    // four characters; the label step is at least 1 in a box of four; chart languages 1 to 7;
    // the sampling dialogs state their lot, AQL and level ranges on their labels; the refresh
    // runs every 5 to 65 s; the EWMA dialog keeps lambda within 0.02 to 1.
    static const std::vector<RangoGrafParm> r = {
        Rango<&G::Intervalos>(5, "Intervalos", 3, 99),
        Rango<&G::Sigmas>(6, "Sigmas", 0, 9999, true),
        Rango<&G::MarcarCada>(10, "MarcarCada", 1, 9999),
        Rango<&G::IdiomaGraf>(14, "IdiomaGraf", 1, 7),
        Rango<&G::Lote105>(173, "Lote105", 2, 999999),
        Rango<&G::NCA105>(175, "NCA105", 0.01, 1000),
        Rango<&G::Lote414>(176, "Lote414", 3, 999999),
        Rango<&G::NCA414>(178, "NCA414", 0.04, 15),
        Rango<&G::LoteZ19>(179, "LoteZ19", 3, 999999),
        Rango<&G::NCAZ19>(181, "NCAZ19", 0.04, 15),
        Rango<&G::RefrescoMs>(183, "RefrescoMs", 5000, 65000),
        Rango<&G::Lote1916>(184, "Lote1916", 2, 999999),
        Rango<&G::NivelVerif1916>(185, "NivelVerif1916", 1, 7),
        Rango<&G::LambdaEWMA>(187, "LambdaEWMA", 0.02, 1),
    };
    return r;
}

const RangoGrafParm* RangoDeCampo(const QString& campo) {
    for (const RangoGrafParm& r : RangosGrafParm())
        if (campo == QLatin1String(r.campo)) return &r;
    return nullptr;
}

bool EnRango(const RangoGrafParm& r, double v) {
    if (!std::isfinite(v)) return false;
    // A bound as a single-precision field holds it.
    const double bajo = double(float(r.minimo)), alto = double(float(r.maximo));
    const double minimo = std::min(r.minimo, bajo), maximo = std::max(r.maximo, alto);
    if (r.minimoFuera ? !(v > r.minimo) : v < minimo) return false;
    return v <= maximo;
}

QString TextoRango(const RangoGrafParm& r, const QString& cerrado, const QString& abierto) {
    return (r.minimoFuera ? abierto : cerrado).arg(r.minimo).arg(r.maximo);
}

std::vector<ValorFueraDeRango> RevisaGrafParm(GrafParmRec& g, const GrafParmRec& defecto) {
    std::vector<ValorFueraDeRango> r;
    for (const RangoGrafParm& k : RangosGrafParm()) {
        const double v = k.valor(g);
        if (EnRango(k, v)) continue;
        r.push_back({&k, v});
        k.restablece(g, defecto);
    }
    return r;
}

}  // namespace kstr
