#pragma once
// A row filter typed by the user, turned into a condition the engine runs safely, by the
// grammar of record-set criteria (platform/ado/Criterio.h): names of the sheet's own columns,
// = <> < > <= >= LIKE, IS [NOT] NULL, AND, OR, NOT, parentheses, numbers, quoted texts and
// dates. Names are quoted for the engine; every constant becomes a "?" parameter, never text
// inside the statement.
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kstr {

struct CondicionFiltro {
    QString sql;            // the condition with "?" markers; empty for a blank filter
    QVariantList params;    // their values, in order
};

// The condition of `filtro` over the columns `columnas` (their names as the sheet has them)
// for engine kind `tipo`. A filter that does not keep to that form throws ErrorVB
// -2147217900 naming what was refused.
CondicionFiltro TraduceFiltro(const QString& filtro, const QStringList& columnas, const QString& tipo);

// The column names of the open sheet's list "N,Fecha,...,[KEY]" without their quotes.
QStringList ColumnasDeLista(const QString& camposHoja);

}  // namespace kstr
