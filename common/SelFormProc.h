#pragma once
// What the multi-selection list computes without widgets: the catalog rows it shows for a
// kind and how its filter cells match.
#include "core/settings/Idioma.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace kstr {

struct ConsultaSeleccion {
    QString Sql;           // key and description of the current language, sorted by key
    QString Titulo;        // window caption
    QString TituloClave;   // header of the key column (the description's is empty)
    double AnchoClave = 1500, AnchoDescripcion = 5000;   // twips
};
// What `tipo` ("FORMA", "MAQUI", "PRODU") lists in language `idioma` (1..7); none for any
// other kind. Machines and products leave out the any-machine / any-product row '***'.
std::optional<ConsultaSeleccion> ConsultaDeTipo(const QString& tipo, int idioma, const TablaIdioma& lang);

// True when every filter cell that holds more than blanks or "%" is the start of its column's
// value (compared case aside, as plain characters: no character of the typed text is a
// wildcard or quote).
bool CumpleFiltros(const std::vector<QVariant>& fila, const QStringList& filtros);

}  // namespace kstr
