#pragma once
// What the histogram and box-plot options dialog reads and writes, without widgets: the groups
// each calling chart kind shows, the values the controls show at load, the check of the typed
// numbers, and the rules by which the controls become the chart parameters and the subgroup
// size of one characteristic (in memory only). Nothing here writes a file.
#include "core/settings/Registros.h"
#include "core/sheet/EstadoHoja.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kstr {

// Groups by calling chart kind ("HUNI", "HBIL", "HNOR", "HCON", "HCOL", "WBCOL", "HEST",
// "WBEST"); any other kind is not known and shows every group.
struct GruposDialHCol {
    bool Conocido = true;
    bool STam = true;            // subgroup size enabled
    bool Escala = true;          // scale group shown
    bool Distribucion = true;    // distribution group shown
    bool Estratos = false;       // strata group shown
};
GruposDialHCol GruposDe(const QString& tipGra);

// What the controls show.
struct ValoresDialHCol {
    QString STam, Sigm, Inte, EscalaManInf, EscalaManSup, NivAgr;
    bool CapaPp = false, CapaInve = false, DistPea = false, Escalaman = false;
    int Idioma = 0;              // row of the language list (0 = language 1)
    QStringList Caracs;          // "FECHA", "TURNO", "OPERADOR", then the column keys
    int Carac = -1;
};

// The values at load. With the strata shown, a stored stratification column not in the list
// becomes its first entry (in `g` too). `columnas`: the sheet's records (entry 0 unused).
ValoresDialHCol CargaDialHCol(GrafParmRec& g, const ColCarac& c, const std::vector<ColCarac>& columnas,
                              const GruposDialHCol& k);

// What keeps the dialog open: a sigma multiplier that is not a number above 0, or a manual
// scale end (with the scale shown and manual chosen) that is not a number.
enum class RechazoDialHCol { Ninguno, Sigma, EscalaInf, EscalaSup };
RechazoDialHCol RevisaDialHCol(const ValoresDialHCol& v, const GruposDialHCol& k);
// A typed text that is wholly a number ('.' as decimal point).
bool EsNumero(const QString& texto);

// Stores the controls: subgroup at least 1 (the box shows it), intervals at least 3, a manual
// upper end not above the lower one becomes lower + 1, a language row outside 1..7 takes
// `idiomaInterfaz`, the strata only when shown. Expects a value RevisaDialHCol accepted.
void AplicaDialHCol(ValoresDialHCol& v, const GruposDialHCol& k, GrafParmRec& g, ColCarac& c, int idiomaInterfaz);

}  // namespace kstr
