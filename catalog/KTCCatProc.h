#pragma once
// What the lookup list editor decides without a window: the queries of the list names and of
// one list's rows (descriptions in the current language first, then the fallback order), the
// captions of the values grid, the cleaning of a row before it is written (upper case, the
// characters a key may not hold dropped with a warning each, the defaults of empty cells),
// and the messages of data errors.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <array>
#include <optional>

namespace kstr {

class TablaIdioma;

namespace ktccat {

// The distinct list names in order.
QString ConsultaListas();

struct Consulta {
    QString sql;
    QVariantList parametros;
};
// The rows of list `lista` ordered by code, or with no list every row unsorted. Fields: list
// name, code, description in the current language, value, then the six other descriptions.
Consulta ConsultaValores(const TablaIdioma& lang, const std::optional<QString>& lista);
// The languages of the description columns 2 and 4..9 of the values grid, in order.
std::array<int, 7> IdiomasColumnas(const TablaIdioma& lang);

// A caption with its field size: the text, " (", the size and ")".
QString Titulo(const QString& texto, int tamano);

struct Filtrado {
    QString texto;          // what passes
    QStringList avisos;     // one per refused character, in order
};
// Filters a key (list name or code) by the rule of language `idioma`: in languages 4 and 5
// control characters, blank, punctuation but "#$%&_" and lower-case letters are refused (every
// character above code 127 passes); in the others only the characters of PermitidosClave().
Filtrado Filtra(const QString& texto, int idioma, const TablaIdioma& lang);
const QString& PermitidosClave();

struct Limpieza {
    QStringList avisos;     // the warnings to show, in order
    QString tablaNueva;     // the row's list when it is not the current one, else empty
    bool vacia = false;     // the list name or the code is empty: the row may not be written
};
// Cleans row `fila` (values by field name) before it is written, with `listaActual` the list
// current in the list grid: list name and code trimmed and upper-cased, an empty list name
// taken from the current list, an empty code "..", an empty value 1, then both keys filtered.
Limpieza Limpia(QVariantMap& fila, const QString& listaActual, const TablaIdioma& lang);

// The message of a data error of the list grid (`valores` false) or of the values grid, and
// whether it carries a warning icon.
struct MensajeError {
    QString texto;
    bool aviso;
};
MensajeError ErrorDatos(bool valores, long codigo, const TablaIdioma& lang);

}  // namespace ktccat
}  // namespace kstr
