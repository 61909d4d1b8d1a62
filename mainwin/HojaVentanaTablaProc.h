#pragma once
// The layout of the sheet grid as data: the fixed columns, the width, character limit and
// number format of each characteristic column, which columns get a list of allowed values
// and how big it is, the panes of the normal, frozen and audit views, and the order and cut
// columns hidden by the customer option. The main window applies it to its grid.
#include "core/sheet/EstadoHoja.h"
#include "core/settings/Idioma.h"
#include "mainwin/Cascada.h"

#include <QString>
#include <optional>
#include <vector>

namespace kstr {

// Lists of allowed values the main window holds.
constexpr int kListasHoja = 16;

// Settings of a fixed column; a value left out keeps what the grid gave it.
struct ColumnaFijaHoja {
    int indice = 0;
    std::optional<QString> titulo;
    std::optional<double> ancho;   // twips
    std::optional<int> limite;     // characters
    QString formato;
};
// The six fixed columns: N, date, shift, operator, log note (untouched) and flags.
std::vector<ColumnaFijaHoja> ColumnasFijasHoja(const TablaIdioma& lang);

// Width in twips, character limit (none for kinds other than V, A, D, L) and number format
// (kinds V and A) of a characteristic column.
struct AjusteCaracteristica {
    double ancho = 0;
    std::optional<int> limite;
    QString formato;
};
AjusteCaracteristica AjusteDe(const ColCarac& c);

// True when the column takes a list of allowed values: kind D or L, typed, with a list key.
bool QuiereLista(const ColCarac& c);
ConsultaLista ConsultaListaColumna(const ColCarac& c, const QString& digitoIdioma);
// Height in twips of a list of `filas` rows; its width and column widths are fixed.
double AltoLista(int filas);
constexpr double kAnchoLista = 4935;
inline constexpr double kAnchosColumnasLista[3] = {1020, 3000, 600};
// The message of a column beyond the sixteenth that takes a list.
QString AvisoListas(const ColCarac& c);

// One pane of the grid: the columns it shows (one character per grid column, '1' shown) and
// the first column in view of a scrolling pane (-1: left as it is).
struct PanelHoja {
    QString mascara;
    int primera = -1;
};
// The panes for `columnas` grid columns with `fijas` frozen characteristic columns, by the
// check marks of the frozen view and the audit view. The frozen view needs fewer frozen
// columns than characteristics: otherwise the normal view (see FijasValidas).
std::vector<PanelHoja> PanelesHoja(int columnas, int fijas, bool fijar, bool auditoria);
bool FijasValidas(int columnas, int fijas);

// With the order-columns option: true when the order or cut column is hidden (its
// specification limits in force are -1 and 1, or both 0); nullopt for the other columns.
std::optional<bool> OcultaColumnaPedido(const ColCarac& c);

}  // namespace kstr
