#pragma once
// What the EWMA options dialog reads and writes, without widgets: the values its controls
// show at load and the rules by which their texts become the chart parameters and the two
// column fields kept in memory (limit stage and subgroup size). Every typed text yields a
// usable value; nothing here writes a file.
#include "core/settings/Registros.h"
#include "core/sheet/EstadoHoja.h"

#include <QString>
#include <QStringList>

namespace kstr {

// The weights the list offers.
QStringList LambdasEWMA();

struct ValoresDialEWMA {
    QString Lambda, PxGr, STam, EscFec, EscCol, EscMarca;
    bool LimN = false;
    QString EscTipo = "F";     // "A", "R", "C" or "F"
    bool EscGri = true, OpcAla = true, OpcBit = true;
    int Idioma = 0;            // row of the language list (0 = language 1, -1 none)
};

// The values at load; an automatic points count (negative) becomes 0 in `g`.
ValoresDialEWMA CargaDialEWMA(GrafParmRec& g, const ColCarac& c);

// Stores the controls into `g` and `c`: points 0 when not above 0, subgroup at least 1 (`v.STam`
// is set to the text the box then shows), the weight within 0.02 .. 1 (a text without a number
// gives 0.02), the date pattern left-aligned in 13 characters, mark step at least 1; a
// language row outside 1..7 takes `idiomaInterfaz`. The label column and the date pattern
// change only with their label kind.
void AplicaDialEWMA(ValoresDialEWMA& v, GrafParmRec& g, ColCarac& c, int idiomaInterfaz);

}  // namespace kstr
