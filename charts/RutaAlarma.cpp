#include "charts/RutaAlarma.h"

#include "charts/DialGVar.h"
#include "charts/GrVar.h"
#include "core/base/Rutinas.h"
#include "core/output/Encabezado.h"
#include "core/sheet/OpenDat.h"
#include "core/stats/TablasEstadisticas.h"
#include "mainwin/Aviso.h"
#include "mainwin/Bitacora.h"
#include "mainwin/BitacoraProc.h"
#include "mainwin/HojaVentanaEdicionProc.h"
#include "core/sheet/HojaDatos.h"
#include "platform/ado/Error.h"

namespace kstr {

void RegistraRutaAlarma() {
    MarcoGrafica::SacaAlarma = [](MarcoGrafica& m, int32_t p, bool automatico) {
        if (auto* g = dynamic_cast<GrVar*>(&m)) SacaAlarma(*g, p, automatico);
    };
    MarcoGrafica::Opciones = [](MarcoGrafica& m) {
        DialGVar d(m.Contexto(), &m);
        d.TipGra = "VAR";
        d.ColAbs = m.ColAbs;
        d.exec();
    };
}

void AbreReaccion(KstrContexto& ctx, const ReaccionAlarma& r, int colAbs, QWidget* padre) {
    ctx.AvisoLimites = r.Limites;
    ctx.AvisoCorridas = r.Corridas;
    ctx.AvisoAdhesion = r.Adhesion;
    if (colAbs < 1 || colAbs > ctx.Hoja.NumColumnas() || r.Documento.isEmpty()) return;
    if (r.Documento.contains('.')) {
        ViewDocumento(r.Documento, ctx.Lang, *ctx.ui);
    } else {
        const ColCarac& c = ctx.Hoja.Columnas[size_t(colAbs)];
        Aviso a(ctx, ClavesAviso{c.InfOp, c.Avi01, c.Avi02, c.Avi03}, padre);
        a.ColAbs = int16_t(colAbs);
        a.exec();
    }
    ctx.SaltaRedibujo = true;
}

void AbreBitacora(MarcoGrafica& w, const InformeAlarma& inf, bool automatico, bool reaccion) {
    KstrContexto& ctx = w.Contexto();
    Bitacora b(ctx, &w);
    b.Titulo = inf.Titulo;
    b.Mensaje = inf.Mensaje;
    b.Alarma = inf.Alarma;
    b.nReg = inf.nReg;
    b.ColAbs = w.ColAbs;
    b.RsDatos = &w.RsDatos;
    b.NeedsPass = automatico && ctx.GrafParm.VistoBueno;
    b.NeedsLog = automatico && ctx.GrafParm.BitacoraForzosa;
    ctx.SaltaRedibujo = true;
    const QString antes = NullVacio(TextoDeFila(w.RsDatos, inf.nReg));
    b.exec();
    ctx.SaltaRedibujo = true;
    // The entry and its signature are a change of a stored value: they go to the change log.
    const QString despues = NullVacio(TextoDeFila(w.RsDatos, inf.nReg));
    if (despues != antes)
        GrabaLog(w.CnxDatos, ctx.Hoja,
                 despues.isEmpty() ? AccionBorrado(ctx.Lang, inf.nReg, "BITACORA", antes)
                                   : AccionCambio(ctx.Lang, inf.nReg, "BITACORA", antes, despues),
                 EntornoHoja::De(ctx, ctx.CnxConf, ctx.Usuario));
    if (reaccion) AbreReaccion(ctx, inf.Reaccion, w.ColAbs, &w);
}

void SacaAlarma(GrVar& w, int32_t p, bool automatico) {
    KstrContexto& ctx = w.Contexto();
    EntradaAlarma e;
    e.Punto = p;
    if (p >= 0 && size_t(p) < w.Res.Alarma2.size()) {
        e.Bits1 = w.Res.Alarma2[size_t(p)][1];
        e.Bits2 = w.Res.Alarma2[size_t(p)][2];
    }
    e.Tag = w.Tag;
    e.PerfilBrevia = ctx.Inst.PerfilCliente.trimmed() == "Brevia";
    MuestraAlarma(w, e, automatico);
}

void MuestraAlarma(MarcoGrafica& w, EntradaAlarma e, bool automatico, bool reaccion) {
    KstrContexto& ctx = w.Contexto();
    try {
        if (w.ColAbs < 1 || w.ColAbs > ctx.Hoja.NumColumnas()) return;
        ColCarac& col = ctx.Hoja.Columnas[size_t(w.ColAbs)];
        const std::vector<FilaAlarma> filas = LeeFilasAlarma(w.RsDatos, col.Clave.trimmed());
        e.Col = &col;
        e.Gp = &ctx.GrafParm;
        e.RenIni = w.Ren.RenIni;
        if (!e.Texto) e.Texto = [&ctx](int item, int tabla) { return ctx.Lang.T(item, tabla); };
        e.Fecha = [&ctx](const QDateTime& d) { return FecLang(d, ctx.Lang.Idioma, *ctx.ui); };
        const EntornoDat dat = EntornoDat::De(ctx);
        e.TStudent = [&dat](int32_t gl, double q) { return Stat_TStudent(gl, q, dat); };
        const InformeAlarma inf = ArmaAlarma(filas, e);
        if (!inf.Completo) return;   // the subgroup runs past the last row: nothing to show
        AbreBitacora(w, inf, automatico, reaccion);
    } catch (const ErrorVB& x) {
        if (x.Numero() == 400 || x.Numero() == ado::err::SinFilaActual) return;
        ctx.ui->Mensaje(TextoError(w.objectName() + ". SacaAlarma.", x), mb::Critical);
    } catch (const std::exception& x) {
        ctx.ui->Mensaje(TextoError(w.objectName() + ". SacaAlarma.", x), mb::Critical);
    }
}

}  // namespace kstr
