#pragma once
// Reading catalog columns, for every program: the text, number, whole-number and yes/no
// readers of a column value, the readable text of a query whose keys go in as bound
// parameters, and the note added to an error about a catalog of an older structure.
#include "core/db/Conexion.h"
#include "core/settings/Idioma.h"

#include <QLocale>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cmath>
#include <limits>
#include <optional>

namespace kstr {

// `sql` with each "?" replaced by its parameter as a quoted literal (quotes doubled), for
// messages only: the statement that runs keeps its parameters bound.
QString TextoConsulta(const QString& sql, const QVariantList& params);

// A query and its bound parameters.
struct ConsultaLista {
    QString Sql;
    QVariantList Parametros;
    QString Texto() const;   // readable form for messages
};

// What follows the error block when a catalog column is missing: "KSTR2012.MDB" on the
// embedded engine or the kind tag on a server, a line feed, and text 15 (embedded) or 20
// (server) of table 4.
QString NotaCatalogoAntiguo(const ConexionRec& c, const TablaIdioma& lang);

// A column value as text (trimmed when `recorta`); a null gives "".
QString TextoCampo(const QVariant& v, bool recorta = true);
// A column value as a number; nullopt for a null, an empty text or a text that is no number.
std::optional<double> NumeroCampo(const QVariant& v);
// A column value as yes/no, the one rule for every catalog flag: a number is yes unless 0;
// a text "TRUE", "-1", "1" (case and blanks aside) is yes, "FALSE" or "0" no; anything
// else, and a null, is nullopt.
std::optional<bool> SiNoCampo(const QVariant& v);
// A column value as a whole number of type E, rounded; a text is read in the C locale.
// nullopt for a null, a text that is no number, or a value outside E's range.
template <class E>
std::optional<E> EnteroCampo(const QVariant& x) {
    if (!x.isValid() || x.isNull()) return std::nullopt;
    bool ok = false;
    double d = x.typeId() == QMetaType::QString ? QLocale::c().toDouble(x.toString().trimmed(), &ok) : x.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    d = std::round(d);
    if (d < double(std::numeric_limits<E>::min()) || d > double(std::numeric_limits<E>::max())) return std::nullopt;
    return E(d);
}

}  // namespace kstr
