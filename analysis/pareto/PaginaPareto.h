#pragma once
// The page both Pareto windows draw (the characteristics of the sheet, chart 26, and the
// values of a key column, chart 27): the categories ranked by the exchange sort, the others
// bar past the bars that fit, the cost chart with its thousands or millions, and for each
// chart the total bar, the bars, the cumulative line and the table band. No widget and no
// database.
#include "core/output/Salida.h"

#include <QString>
#include <functional>
#include <vector>

namespace kstr {

// One category: its name in the table, its amount and its cost (amount times cost per unit).
struct CategoriaPareto {
    QString Nombre;
    double Cantidad = 0;
    double Costo = 0;
};

// One chart ranked: cell 0 the total, cells 1..Barras the bars shown, in falling order.
struct RankingPareto {
    std::vector<double> Celdas{0.0};
    std::vector<int> Indice{0};   // category (1..n) of each shown cell; 0 for the others bar
    int Barras = 0;               // k: shown cells above 0
    bool Otros = false;           // the last shown cell is the others bar
    int Miles = 0;                // cost chart: 1 thousands, 2 millions
};

// Ranks `valores` (1..n; entry 0 ignored): exchange sort in falling order, ties left as that
// sort leaves them; with cell B + 1 above 0, cell B sums cells B..n as the others bar.
RankingPareto OrdenaPareto(const std::vector<double>& valores, int B);
// The bars of one chart of `categorias` (1..n, entry 0 unused): amounts or costs; the cost
// chart divides a total of 10000 or more by 1000, and once more while it still is.
RankingPareto RankingDe(const std::vector<CategoriaPareto>& categorias, bool costo, int B);

struct DibujoPareto {
    bool Defectos = true, Costos = false;   // the two charts
    bool Monitor = false;                   // compact layout without the header (screen only)
    int Idioma = 1;                         // chart language
    QString Otros;                          // text 6 of table 32
    std::function<void()> Encabezado;       // draws the header band
};

// Bars shown per chart: 10 with both charts on, else 20.
inline int BarrasPareto(bool defectos, bool costos) { return defectos && costos ? 10 : 20; }

// The whole page of `categorias` on the current output object.
void DibujaPareto(Salida& s, const std::vector<CategoriaPareto>& categorias, const DibujoPareto& d);

}  // namespace kstr
