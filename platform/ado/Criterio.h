#pragma once
// Criteria of record-set filters and searches, parsed by us and evaluated on fetched rows:
//   Field op value [AND|OR ...], NOT, parentheses, Field IS [NOT] NULL, Field [NOT] IN (v, ...)
// with op one of = <> < > <= >= LIKE; values 'text' (quotes doubled), #yyyy-mm-dd hh:mm:ss#
// or #mm/dd/yyyy#, numbers, NULL, TRUE, FALSE. LIKE takes * or % for any run and ? or _ for
// one character. Text compares case aside. Values never become SQL.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace kstr::ado {

// Order of two values: nulls first, then numbers by value, dates by time, texts case aside.
int ComparaValores(const QVariant& a, const QVariant& b);

// Brackets and NOT nest at most this deep, and a criterion has at most this many conditions:
// parsing, evaluating and freeing recurse along the tree. Other builders of conditions keep
// to the same bounds.
inline constexpr int kAnidadoMaximo = 64, kTerminosMaximo = 4096;

class Criterio {
public:
    // `columna` answers the index of a field name, -1 when there is none. Throws ErrorVB
    // 3001 on a malformed criterion or an unknown field.
    static Criterio Analiza(const QString& texto, const std::function<int(const QString&)>& columna);
    bool Vacio() const { return !raiz_; }
    // True when the row whose column i has the value valor(i) meets the criterion (an empty
    // one always); only the columns the criterion names are asked for.
    bool Cumple(const std::function<QVariant(int)>& valor) const;
    // The criterion as an SQL condition for an engine: field i written as nombre(i), every
    // value a "?" marker whose value is appended to `params` in order (LIKE patterns with % and
    // _). No text of the criterion reaches the SQL but the names `nombre` gives. Empty when the
    // criterion is.
    QString Sql(const std::function<QString(int)>& nombre, QVariantList& params) const;

    struct Nodo;

private:
    std::shared_ptr<const Nodo> raiz_;
};

struct ClaveOrden {
    int columna;
    bool descendente;
};
// "Field [ASC|DESC], ..." as sort keys. Throws ErrorVB 3001 on an unknown field.
std::vector<ClaveOrden> AnalizaOrden(const QString& texto, const std::function<int(const QString&)>& columna);

}  // namespace kstr::ado
