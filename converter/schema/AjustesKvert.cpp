/*
 * Looks a setting up by reading the file anew at each call; a file that is missing or fails to be
 * read counts as an empty value, which gives the default password and leaves the expert switch
 * off.
 */
#include "converter/schema/AjustesKvert.h"

#include "platform/ErrorVB.h"
#include "platform/Texto.h"

#include <QFileInfo>
#include <QStringList>

namespace kstr {

QString AjusteKvert(const QString& dirPrograma, const QString& nombre) {
    const QString ruta = BuscaArchivo(dirPrograma + kArchivoAjustesKvert);
    if (!QFileInfo(ruta).isFile()) return {};
    QString texto;
    try {
        texto = Desde1252(LeeArchivo(ruta));
    } catch (const ErrorVB&) {
        return {};
    }
    for (const QString& linea : texto.split('\n')) {
        const qsizetype igual = linea.indexOf('=');
        // The first line with the name wins, even when its value is empty. Only the first "="
        // separates, so "Name=a=b" gives "a=b".
        if (igual > 0 && linea.left(igual).trimmed().compare(nombre, Qt::CaseInsensitive) == 0)
            return linea.mid(igual + 1).trimmed();
    }
    return {};
}

QString ClaveLegado(const QString& dirPrograma) {
    const QString valor = AjusteKvert(dirPrograma, "ClaveLegado");
    return valor.isEmpty() ? kClaveLegadoPredeterminada : valor;
}

bool ModoExperto(const QString& dirPrograma) { return AjusteKvert(dirPrograma, kAjusteExperto) == "1"; }

}  // namespace kstr
