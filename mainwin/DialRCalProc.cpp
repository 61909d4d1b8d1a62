#include "mainwin/DialRCalProc.h"

#include "core/base/Rutinas.h"
#include "core/sheet/Formulas.h"

#include <cmath>

namespace kstr {

namespace {

long Entero(const QString& t) {
    const double x = std::floor(ValNum(t.trimmed()));
    return x >= -2e9 && x <= 2e9 ? long(x) : (x > 0 ? 2000000000L : -2000000000L);
}

}  // namespace

RangoRecalculo RangoDeCajas(const QString& desde, const QString& hasta, bool todas) {
    RangoRecalculo r;
    r.RenIni = std::max(1L, Entero(desde));
    r.RenFin = Entero(hasta);
    r.todas = todas;
    return r;
}

std::vector<int> ColumnasRecalculo(const EstadoHoja& h, bool todas, int actual) {
    std::vector<int> r;
    for (int i = 1; i <= h.NumColumnas(); ++i)
        if ((todas || i == actual) && EsCalculada(h, i)) r.push_back(i);
    return r;
}

}  // namespace kstr
