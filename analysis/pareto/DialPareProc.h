#pragma once
// What the Pareto options dialog reads and writes, without widgets: the values the controls
// show for the calling chart (26 the characteristics, 27 the key column) and how they become
// the chart parameters. Nothing here writes a file.
#include "core/settings/Registros.h"
#include "core/sheet/EstadoHoja.h"

#include <QString>
#include <QStringList>

namespace kstr {

struct ValoresDialPare {
    bool Libre = false;            // chart 27: key column and level; the counting mode fixed
    bool Totales = false;          // AcuT chosen
    bool Defectos = true, Costos = false;
    int Idioma = 0;                // row of the language list
    QStringList Claves;            // "FECHA", "TURNO", "OPERADOR", "BITACORA", then the columns
    int Clave = -1;
    QString NivAgru;
};

// The values at load for chart `numero`; a stored key column not in the list becomes its
// first entry (in `g` too).
ValoresDialPare CargaDialPare(GrafParmRec& g, const EstadoHoja& h, int numero);
// Stores the controls: a language row outside 1..7 takes `idiomaInterfaz`; with neither chart
// ticked the defects chart is on; the counting mode only where the dialog lets it be chosen.
void AplicaDialPare(const ValoresDialPare& v, GrafParmRec& g, int idiomaInterfaz);

}  // namespace kstr
