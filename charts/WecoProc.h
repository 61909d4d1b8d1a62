#pragma once
// What the run-rule editor reads and writes, without widgets: the twelve rows of one rule
// class as a tab shows them, and the writes of a row's switch, k and m into the rule tables
// of the chart parameters, each at once for the class of the tab.
#include "core/settings/Registros.h"

#include <QString>
#include <array>

namespace kstr {

constexpr int kClasesRegla = 4;
constexpr int kPruebasRegla = 12;

// Tab captions of the four rule classes (tab t shows class t + 1).
extern const std::array<const char*, kClasesRegla> kPestanasRegla;

struct FilaRegla {
    bool Activa = false;
    QString K, M;
    bool Fija = false;   // tests 1 and 2: parameters shown as 1 of 1 and 2 of 3, locked
};
// The rule class of the upper panel of a chart kind of the options dialog ("VAR", "ATP" ...)
// with subgroup size `n`: 1 for individual values and c and np charts, 2 for subgroup means
// and p and u charts.
int ClaseDeGrafica(const QString& tipGra, int n);

// Rows 1..12 of class `clase` (index 0 unused).
std::array<FilaRegla, kPruebasRegla + 1> FilasClase(const GrafParmRec& g, int clase);

// The switch, k and m of test `prueba` of class `clase`. A text is read as its leading whole
// number (empty or not a number 0) kept within 0..99.
void PonActiva(GrafParmRec& g, int clase, int prueba, bool activa);
void PonK(GrafParmRec& g, int clase, int prueba, const QString& texto);
void PonM(GrafParmRec& g, int clase, int prueba, const QString& texto);

// Where the legend draws the mark of each test, in its 24 x 200 scale.
struct MarcaLeyenda {
    int32_t Bit;
    double X, Y;
};
extern const std::array<MarcaLeyenda, 14> kMarcasLeyenda;

}  // namespace kstr
