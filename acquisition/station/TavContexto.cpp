#include "acquisition/station/TavContexto.h"

#include "core/settings/Instalacion.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"

#include <QDir>
#include <QFileInfo>

namespace kstr {

QString RutaTavConf(const TavContexto& ctx) {
    const QString archivo = BuscaArchivo(ctx.Dir.DirParam + "TavDirec.ZUL");
    // A missing file fails as reading it always did; a damaged one is told, never taken as a
    // name (nor as a file of the current folder).
    if (!QFileInfo::exists(archivo)) LectorSecuencial l(archivo);
    const QByteArray bytes = LeeArchivo(archivo);
    const QString que = "The acquisition settings file";
    CompruebaArchivoAjustes(bytes, archivo, que);
    QString ruta;
    for (const QString& l : Desde1252(bytes).split('\n'))
        if (!(ruta = l.trimmed()).isEmpty()) break;
    if (ruta.isEmpty() || !QDir::isAbsolutePath(ruta) || ruta.endsWith('/') || ruta.contains('"'))
        throw ErrorVB(err::TipoNoCoincide,
                      que + " " + archivo + " is damaged: its first line is no full path of a database (" +
                          ruta.left(80) + "). The program does not start on default settings; put the plant's own "
                                          "file back.",
                      "kstr");
    return ruta;
}

}  // namespace kstr
