#pragma once
// What the options dialog of the capability summary reads and writes, without widgets: the
// values its controls show, the check of the typed minimum, the captions of the scope buttons
// and the rules by which the controls become the summary's settings (in memory only).
#include "core/settings/Idioma.h"
#include "core/settings/Registros.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace kstr {

struct ValoresDialHabi {
    std::array<QDate, 4> Inicio, Fin;   // periods 1..3
    QString Minimo;
    bool Fuera = false;
    int Idioma = 0;                     // row of the language list (0 = language 1)
};
// The values at load; a date window without date shows 1 January 1900 (the period off).
ValoresDialHabi CargaDialHabi(const GrafParmRec& g, const SeleDataRec& s);

// The minimum of values as typed: a whole number from 0 to 32767 (blanks around it aside);
// nothing for any other text.
std::optional<int> MinimoDialHabi(const QString& texto);

// Stores the controls: a changed period date becomes its start at 00:00:00 or its end at
// 23:59:59 (an unchanged one keeps its time), the minimum, the out-of-control class and the
// chart language (a row outside 1..7 takes `idiomaInterfaz`).
void AplicaDialHabi(const ValoresDialHabi& v, int minimo, GrafParmRec& g, SeleDataRec& s, int idiomaInterfaz);

// Caption of a scope button: text `item` of table 36, " (" and the count ")".
QString TextoAlcance(const TablaIdioma& l, int item, int cuenta);

}  // namespace kstr
