/*
 * Fills the context from the settings files and writes two of them back, passing the context's own
 * records to the readers and writers.
 */
#include "mainwin/Contexto.h"

namespace kstr {

bool LeeConf(KstrContexto& ctx) {
    if (!LeeConf(ctx.Dir.DirParam, ctx.GrafParm, ctx.SeleData, ctx.ParamImpre, ctx.Paleta, *ctx.ui, &ctx.Lang))
        return false;
    for (int i = 1; i <= 5; ++i) {
        ctx.ColoresFondo[size_t(i)] = ctx.Paleta.Color[size_t(i)];
        ctx.ColoresFrente[size_t(i)] = ctx.Paleta.Color[size_t(10 + i)];
    }
    // Calling an empty std::function would throw, so the hook is optional.
    if (ctx.ExpandeColumnas) ctx.ExpandeColumnas(ctx);
    return true;
}

void GrabaConf(const KstrContexto& ctx) { GrabaGrafParm(ctx.Dir.DirParam + "GRAFPARM.ZUL", ctx.GrafParm); }
void GrabaSeleData(const KstrContexto& ctx) { GrabaSeleData(ctx.Dir.DirParam + "SELEDATA.ZUL", ctx.SeleData); }

}  // namespace kstr
