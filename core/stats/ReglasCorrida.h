#pragma once
// The run-rule engine: decides which plotted points of a control chart are in alarm and adds
// their alarm bits. Pure computation over the series handed in; no window, no database.
#include "core/settings/Registros.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace kstr {

template <class T>
class Matriz;   // the chart series arrays, core/Series.h

// Alarm bits of a plotted point.
namespace alarma {
constexpr int32_t SobreLimite = 1;        // above the upper control limit (test 1)
constexpr int32_t BajoLimite = 2;         // below the lower control limit (test 1)
constexpr int32_t ZonaA = 4;              // two of three in zone A (test 2)
constexpr int32_t RachaSube = 8;          // run up (test 3)
constexpr int32_t RachaBaja = 16;         // run down (test 3)
constexpr int32_t Mezcla = 1024;          // test 4
constexpr int32_t FueraUnaSigma = 2048;   // test 5
constexpr int32_t Estratificacion = 4096; // test 6
constexpr int32_t Alternancia = 8192;     // test 7
constexpr int32_t Habilidad = 16384;      // capability below the minimum: set by the chart window
constexpr int32_t SobreEspec = 32768;     // above the upper specification limit
constexpr int32_t BajoEspec = 65536;      // below the lower specification limit
// k of m on one side of the centre line, tests 8..12: 32, 64, 128, 256, 512.
constexpr int32_t LadoCentral(int prueba) { return int32_t(1) << (prueba - 3); }
}  // namespace alarma

// Adds the alarm bits of every point 1..valores.Puntos() of one series to
// bits(point, columna). Family "VAR" tests column `columna` against the limits lcl/ucl
// around a centre line centro0 + i * pendiente (cl only sets the two half widths); "ATR"
// tests column 1 against the per-point limits of columns 2 and 3 (specification limits in 4
// and 5) and writes into column `columna`; "EWMA" marks only points beyond lcl/ucl. Any other
// family text changes nothing. The tests switched on, their k and m, the restart after an
// alarm and the specification check come from the rule tables and options of `gp` for rule
// class `clase` (1..4). tipoLimite "B", "S" or "I" selects which specification limits are
// checked ("VAR": columns 3 and 4); any other text checks none.
// Bits are or-ed in: a bit the array already holds is not added twice. A column, class or
// array shape outside what the family reads throws ErrorVB 9.
// Cost: linear in the points, whatever the window lengths.
void EvaluaReglas(const GrafParmRec& gp, const QString& familia, const Matriz<double>& valores, double lcl,
                  double cl, double ucl, double centro0, double pendiente, Matriz<int32_t>& bits, int columna,
                  int clase, const QString& tipoLimite);

// One series of an array for the form below: the arguments of the form above.
struct SerieReglas {
    double lcl = 0, cl = 0, ucl = 0, centro0 = 0, pendiente = 0;
    int columna = 1, clase = 1;
    QString tipoLimite;
};
// The form above on each series of `valores` in turn, with the same bits and the same refusals;
// "VAR" and "ATR" series that only test the limits and the specification limits are judged
// together in one pass over the points. `tras`, when given, is called with stretches
// desde..hasta covering points 1..valores.Puntos() in order, each once the bits of its points
// are final (while they are still in the cache).
void EvaluaReglas(const GrafParmRec& gp, const QString& familia, const Matriz<double>& valores,
                  Matriz<int32_t>& bits, const std::vector<SerieReglas>& series,
                  const std::function<void(long desde, long hasta)>& tras = {});

// Whether the forms above would leave every bit of "VAR" series `serie` clear, its values all
// lying within minimo..maximo: true only when that is known without the points (no test over
// a window and no specification check switched on, a flat centre, and minimo and maximo
// within the limits as the limit test reads them).
bool SinAlarmas(const GrafParmRec& gp, const QString& familia, const SerieReglas& serie, double minimo, double maximo);

}  // namespace kstr
