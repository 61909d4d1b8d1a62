#pragma once
// The counting of the Pareto chart of the sheet's characteristics (chart 26): over the rows
// of the analysis query, each chosen characteristic column counts its nonconforming values
// ("R": outside the specification limits in force at the row's date, or a text result beginning with
// "R") or, in the totals mode "T", the defects its attribute column records. Every column of
// the sheet is a category, however many there are. No widget.
#include "analysis/pareto/PaginaPareto.h"
#include "core/sheet/EstadoHoja.h"

#include <QDateTime>
#include <QVariant>
#include <functional>
#include <vector>

namespace kstr {

namespace ado {
class Recordset;
}

// One row of the query: its date and the value of each characteristic column (1..n; null
// pointers for columns the query lacks).
struct FilaPareto {
    QDateTime Fecha;
    std::vector<const QVariant*> Valor;
};
using PasoFilas = std::function<void(const std::function<void(const FilaPareto&)>&)>;

// The rows of an open query with every column of `h`, from its first row.
PasoFilas PasoFilasRecordset(ado::Recordset& rs, const EstadoHoja& h);

struct ParamPareto {
    const EstadoHoja* Hoja = nullptr;   // column records and limit history
    int ColAbs = 1;                     // the window's characteristic: rows without it count for none
    QString Modo = "R";                 // "T" totals, anything else "R"
    QString ListaColumnas;              // "?key " of each chosen column
    int Idioma = 1;                     // language of the descriptions
};

// Counts of each column (category j = column j): amount, cost (count times CXPCOSTO) and the
// first 32 characters of its description.
std::vector<CategoriaPareto> CuentaPareto(const PasoFilas& paso, const ParamPareto& p);

// Whether one value counts, and how much: 0 when it does not. `lie`, `lse` are the limits in
// force at the row's date.
double CuentaValor(const ColCarac& c, const QVariant& v, bool totales, double lie, double lse);
// The same by the column's analysis kind and limit kind (one letter each).
double CuentaValor(QChar anali, QChar limite, const QVariant& v, bool totales, double lie, double lse);

}  // namespace kstr
