#pragma once
// The ranges that the option dialogs allow for the numbers of GRAFPARM.ZUL: one table for
// the reader of the file and for the dialogs that check what is typed.
#include "core/settings/Registros.h"

#include <QString>
#include <vector>

namespace kstr {

struct RangoGrafParm {
    int item;                 // its place in GRAFPARM.ZUL, from 1
    const char* campo;        // the field of GrafParmRec, as messages name it
    double minimo, maximo;    // both allowed, unless `minimoFuera`
    bool minimoFuera;         // a value must lie above `minimo`
    double (*valor)(const GrafParmRec&);
    void (*restablece)(GrafParmRec&, const GrafParmRec& defecto);
};

// Every ranged item, in file order.
const std::vector<RangoGrafParm>& RangosGrafParm();
// The range of the field named `campo`; null for a field without one.
const RangoGrafParm* RangoDeCampo(const QString& campo);
// Whether `v` lies in the range (a NaN never does). Single-precision fields are compared at
// their own precision: ".01" read into one is in the range that starts at .01.
bool EnRango(const RangoGrafParm& r, double v);
// The range as the user reads it, by the patterns of a closed range and of one whose minimum
// is out (%1 the minimum, %2 the maximum): "from 3 to 99", "above 0 and up to 9999".
QString TextoRango(const RangoGrafParm& r, const QString& cerrado = "from %1 to %2",
                   const QString& abierto = "above %1 and up to %2");

// A field of a record that was out of its range, with the value it had.
struct ValorFueraDeRango {
    const RangoGrafParm* rango;
    double valor;
};
// Puts every field of `g` that is out of its range back to its value in `defecto`; answers
// those put back, in file order (none when every field was in range).
std::vector<ValorFueraDeRango> RevisaGrafParm(GrafParmRec& g, const GrafParmRec& defecto = GrafParmRec());

}  // namespace kstr
