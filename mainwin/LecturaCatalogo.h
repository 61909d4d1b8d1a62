#pragma once
// Small pieces shared by the selection lists, the user choice and the password dialog: the
// readable text of a query whose keys go in as bound parameters, the note added to an error
// about a catalog of an older structure, and the text and number readers of catalog columns.
#include "core/db/Conexion.h"
#include "core/settings/Idioma.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

namespace kstr {

// `sql` with each "?" replaced by its parameter as a quoted literal (quotes doubled), for
// messages only: the statement that runs keeps its parameters bound.
QString TextoConsulta(const QString& sql, const QVariantList& params);

// What follows the error block when a catalog column is missing: "KSTR2012.MDB" on the
// embedded engine or the kind tag on a server, a line feed, and text 15 (embedded) or 20
// (server) of table 4.
QString NotaCatalogoAntiguo(const ConexionRec& c, const TablaIdioma& lang);

// A column value as text (trimmed when `recorta`); a null gives "".
QString TextoCampo(const QVariant& v, bool recorta = true);
// A column value as a number; nullopt for a null, an empty text or a text that is no number.
std::optional<double> NumeroCampo(const QVariant& v);

}  // namespace kstr
