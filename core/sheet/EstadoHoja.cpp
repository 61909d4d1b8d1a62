#include "core/sheet/EstadoHoja.h"

#include "core/Contexto.h"

namespace kstr {

EntornoHoja EntornoHoja::De(KstrContexto& ctx, ado::Connection& cnxConf, const QString& usuario) {
    EntornoHoja e;
    e.ui = ctx.ui;
    e.Lang = &ctx.Lang;
    e.Cnx = &ctx.Cnx;
    e.CnxConf = &cnxConf;
    e.Visores = &ctx.Visores;
    e.DirPrograma = ctx.Dir.DirPrograma;
    e.BaseConf = ctx.Dir.BaseConf;
    e.Usuario = usuario;
    e.Dat = EntornoDat::De(ctx);
    return e;
}

}  // namespace kstr
