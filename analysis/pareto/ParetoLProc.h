#pragma once
// The categories of the Pareto by lists (chart 27): the key part of each row (a character
// range of the date, shift, operator, log text or a characteristic's value), the amount per
// key (1 a row, or the value of a numeric characteristic), at most 500 categories with the
// rest gathered under the others' label, and each category's description and cost from the
// lookup list of the key column, or from the characteristics' catalog. No widget.
#include "analysis/pareto/PaginaPareto.h"
#include "core/sheet/EstadoHoja.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace kstr {

namespace ado {
class Connection;
class Recordset;
}

constexpr int kCategoriasLista = 500;

// The key column a drawing uses, and the grouping level clamped to 1..14 (both kept in `g`):
// a window characteristic that is not numeric is its own key; a stored key that is neither a
// fixed column nor a characteristic becomes the first characteristic.
QString ClaveParetoL(GrafParmRec& g, const EstadoHoja& h, int colAbs);
bool EsColumnaFija(const QString& clave);

// The key part of a value: a date "yyyy-mm-dd", any other value trimmed with 10 blanks after
// it; characters a..b of that.
QString ParteClave(const QVariant& v, bool fecha, int a, int b);

// One row of the query: the window's characteristic and the key column.
using PasoParetoL = std::function<void(const std::function<void(const QVariant& valor, const QVariant& clave)>&)>;
PasoParetoL PasoRecordsetL(ado::Recordset& rs, const QString& campoValor, const QString& campoClave);

// The distinct key parts in order of first appearance with their amounts.
struct ClavesParetoL {
    std::vector<QString> Parte;
    std::vector<double> Cantidad;
    double Total = 0;
};
ClavesParetoL AcumulaClaves(const PasoParetoL& paso, bool numerico, bool fecha, int a, int b);

// Description and cost per unit of a key part.
struct DatoClave {
    QString Desc;
    double Costo = 0;
};
using BuscaClave = std::function<DatoClave(const QString& parteRecortada)>;

// The categories (1..m, entry 0 unused): the first 499 parts each, the 500th alone when it is
// the last, else the 500th and every later part under `otros`; costs are amounts times each
// part's own cost per unit.
std::vector<CategoriaPareto> CategoriasL(const ClavesParetoL& k, const BuscaClave& busca, const QString& otros);

// The look-ups of the key column `col`, read once per drawing with every key bound: a lookup
// list (CXPCATAL) gives AXCDESC<idioma> and AXCVALOR by AXCCLAVE; without list, CARDESC<idioma>
// by CARCLAVE and CXPCOSTO of (producto, maquina), then machine "***", then product "***",
// then both. A part found nowhere is its own description at cost 0.
BuscaClave BuscaCatalogo(ado::Connection& cnxConf, const ColCarac& col, const QString& producto,
                         const QString& maquina, int idioma);

}  // namespace kstr
