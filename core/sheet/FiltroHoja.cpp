#include "core/sheet/FiltroHoja.h"

#include "core/db/Dialecto.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Criterio.h"
#include "platform/ado/Error.h"

namespace kstr {

QStringList ColumnasDeLista(const QString& camposHoja) {
    QStringList r;
    for (const QString& c : camposHoja.split(',', Qt::SkipEmptyParts)) r << TablaSQLReverse(c.trimmed());
    return r;
}

CondicionFiltro TraduceFiltro(const QString& filtro, const QStringList& columnas, const QString& tipo) {
    CondicionFiltro r;
    if (filtro.trimmed().isEmpty()) return r;
    auto indice = [&](QString n) {
        n = n.trimmed();
        if (n.startsWith('[') && n.endsWith(']')) n = n.mid(1, n.size() - 2).trimmed();
        for (int i = 0; i < columnas.size(); ++i)
            if (!n.isEmpty() && columnas[i].compare(n, Qt::CaseInsensitive) == 0) return i;
        return -1;
    };
    try {
        const ado::Criterio c = ado::Criterio::Analiza(filtro, indice);
        r.sql = c.Sql([&](int i) { return CampoSQL(tipo, columnas[i]); }, r.params);
    } catch (const ErrorVB& e) {
        throw ErrorVB(ado::err::ErrorEnComando, "The filter is not accepted: " + e.Descripcion(), "kstr");
    }
    return r;
}

}  // namespace kstr
