#include "converter/schema/AjustesKvert.h"

#include "platform/ErrorVB.h"
#include "platform/Texto.h"

#include <QFileInfo>
#include <QStringList>

namespace kstr {

QString ClaveLegado(const QString& dirPrograma) {
    const QString ruta = BuscaArchivo(dirPrograma + kArchivoAjustesKvert);
    if (!QFileInfo(ruta).isFile()) return kClaveLegadoPredeterminada;
    QString texto;
    try {
        texto = Desde1252(LeeArchivo(ruta));
    } catch (const ErrorVB&) {
        return kClaveLegadoPredeterminada;
    }
    for (const QString& linea : texto.split('\n')) {
        const qsizetype igual = linea.indexOf('=');
        if (igual > 0 && linea.left(igual).trimmed().compare("ClaveLegado", Qt::CaseInsensitive) == 0) {
            const QString valor = linea.mid(igual + 1).trimmed();
            return valor.isEmpty() ? kClaveLegadoPredeterminada : valor;
        }
    }
    return kClaveLegadoPredeterminada;
}

}  // namespace kstr
