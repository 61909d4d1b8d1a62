#include "acquisition/station/TavContexto.h"

#include "platform/Texto.h"

namespace kstr {

QString RutaTavConf(const TavContexto& ctx) {
    LectorSecuencial l(BuscaArchivo(ctx.Dir.DirParam + "TavDirec.ZUL"));
    return l.Texto().trimmed();
}

}  // namespace kstr
