#include "acquisition/station/TablasEstacion.h"

#include "platform/ErrorVB.h"

namespace kstr {

namespace {
[[noreturn]] void FueraDeRango(int p, int c, int s) {
    throw ErrorVB(err::SubindiceFueraDeRango,
                  QString("Subscript out of range: port %1, channel %2, sequence %3").arg(p).arg(c).arg(s), "TAV2012");
}
}  // namespace

EstadoCanalRec& TablasEstacion::Canal(int p, int c) {
    if (!EnRango(p, c)) FueraDeRango(p, c, 0);
    return EstadoCanal[size_t(p + (MAXPUERTO + 1) * c)];
}

ConfSecueRec& TablasEstacion::Secue(int p, int c, int s) {
    if (!EnRango(p, c, s)) FueraDeRango(p, c, s);
    return ConfSecue[size_t(p + (MAXPUERTO + 1) * (c + (MAXCANAL + 1) * s))];
}

}  // namespace kstr
