#pragma once
// What the chart options dialog reads and writes, without widgets: the controls each chart
// kind enables, the values the controls show at load, and the rules by which their texts
// become the chart parameters and the two column fields kept in memory. Every typed text
// yields a usable value; nothing here writes a file.
#include "core/settings/Registros.h"
#include "core/sheet/EstadoHoja.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kstr {

// Controls that depend on the chart kind ("VAR", "XRCOL", "XREST", "GROUP", "MINMAX",
// "ARCOIRIS", "ATP", "ATN", "ATC", "ATU").
struct ControlesDialGVar {
    bool STam = true;          // subgroup size box and its label enabled
    bool SbgHor = false;       // horizontal-subgroup box visible
    bool OpcBit = true;        // log-notes box enabled
    bool Atributos = false;    // attribute frame enabled
    bool Estratos = false;     // stratification frame enabled
};
ControlesDialGVar ControlesDe(const QString& tipGra);

// The number a box's text reads as when it is one, within lo..hi and, with `entero`, whole
// (a comma stands for the decimal point); nothing otherwise ("abc", "", "3x", out of range).
std::optional<double> NumeroEnRango(const QString& texto, double lo, double hi, bool entero);

// What the controls show (texts as typed, choices as list rows or letters).
struct ValoresDialGVar {
    QString PxGr, STam, EscCol, EscFec, EscMarca, NivAgr;
    bool SbgHor = false, LimE = false, LimN = false, AjuLimit = false;
    bool EscGri = true, OpcAla = true, OpcBit = true;
    QString EscTipo = "F";     // "A", "R", "C" or "F"
    int Idioma = 0;            // row of the language list (0 = language 1)
    QStringList Caracs;        // attribute size columns
    int Carac = -1;            // chosen row of Caracs
    QStringList Periodos;      // "M ...", "W ...", "D ...", "T ...", "H ...", "I ..."
    int Periodo = -1;
    QStringList Caracs2;       // "FECHA", "TURNO", "OPERADOR", then the column keys
    int Carac2 = -1;
};

// The six grouping periods of the attribute frame: a letter, a blank and texts 30..35 of
// table 12 as `texto` gives them.
QStringList PeriodosAtr(const std::function<QString(int item)>& texto);

// The values at load. It also puts into `g` what loading settles: an automatic points
// count (negative) becomes 0, and, with their frame enabled, an attribute column or period
// not in its list becomes the first column or "D", and a stratification column not in its
// list becomes the first entry. `columnas` is the sheet's column records (entry 0 unused).
ValoresDialGVar CargaDialGVar(GrafParmRec& g, const ColCarac& c, const std::vector<ColCarac>& columnas,
                              const QString& tipGra, const QStringList& periodos);

// Stores the controls into `g` and `c` by the accept rules: points 0 when not above 0,
// subgroup at least 1 (`v.STam` is set to the text the box then shows), mark step at least
// 1, a period letter outside "MWDTSHI" "D"; a language row outside 1..7 takes
// `idiomaInterfaz`. Numbers are read from the start of the text ("abc" is 0) and kept in
// range of their fields.
void AplicaDialGVar(ValoresDialGVar& v, const ControlesDialGVar& k, GrafParmRec& g, ColCarac& c, int idiomaInterfaz);

// A typed text as a whole number: its leading number rounded (halves to even) and kept
// within lo..hi.
int32_t EnteroDeTexto(const QString& texto, int32_t lo, int32_t hi);

}  // namespace kstr
