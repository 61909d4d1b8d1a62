#include "common/SelFormProc.h"

#include "core/base/Rutinas.h"

#include <algorithm>

namespace kstr {

std::optional<ConsultaSeleccion> ConsultaDeTipo(const QString& tipo, int idioma, const TablaIdioma& lang) {
    const QString d = QString::number(std::clamp(idioma, 1, 7));
    ConsultaSeleccion c;
    if (tipo == "FORMA") {
        c.Sql = "SELECT FRMCLAVE, FRMDESC" + d + " FROM FRM ORDER BY FRMCLAVE";
        c.Titulo = lang.T(0, 26);
        c.TituloClave = lang.T(20, 0);
    } else if (tipo == "MAQUI") {
        c.Sql = "SELECT MAQCLAVE, MAQDESC" + d + " FROM MAQ WHERE MAQCLAVE <> '***' ORDER BY MAQCLAVE";
        c.Titulo = lang.T(2, 26);
        c.TituloClave = lang.T(18, 0);
    } else if (tipo == "PRODU") {
        c.Sql = "SELECT PROCLAVE, PRODESC" + d + " FROM PRO WHERE PROCLAVE <> '***' ORDER BY PROCLAVE";
        c.Titulo = lang.T(4, 26);
        c.TituloClave = lang.T(19, 0);
        c.AnchoClave = 2100;
    } else {
        return std::nullopt;
    }
    return c;
}

bool CumpleFiltros(const std::vector<QVariant>& fila, const QStringList& filtros) {
    for (qsizetype k = 0; k < filtros.size(); ++k) {
        const QString f = filtros[k].trimmed();
        if (f.isEmpty() || f == "%") continue;
        const QString valor = size_t(k) < fila.size() ? NullVacio(fila[size_t(k)]) : QString();
        if (!valor.startsWith(f, Qt::CaseInsensitive)) return false;
    }
    return true;
}

}  // namespace kstr
