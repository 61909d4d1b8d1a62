#include "charts/GrVar.h"

#include "charts/GVarDibujo.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/sheet/MarcasBitacora.h"

namespace kstr {

GrVar::GrVar(KstrContexto& ctx, QWidget* principal, int numero) : MarcoGrafica(ctx, principal, numero, 2, true) {
    setObjectName("GrVar");
}

QString GrVar::ColumnasConsulta() const { return ColumnasConEtiqueta(ctx_, Columna()); }

void GrVar::Dibuja(Salida& s) {
    const ColCarac& col = Columna();
    ObjSalida& o = s.O();
    if (col.Anali.trimmed() != "V") {
        o.ForeColor = 0;
        s.TextoIzq(0, 0, col.Clave.trimmed() + ": " + ctx_.Lang.T(24, 12));
        return;
    }
    PunteroOcupado ocupado(*ctx_.ui);
    const int n = std::max<int>(1, col.TSubG);
    const ModoGVar modo = n == 1 ? ModoGVar::IRm : (Tag == 1 ? ModoGVar::XR : ModoGVar::XS);
    const char* sufijo = modo == ModoGVar::IRm ? "I-Rm." : modo == ModoGVar::XR ? "X-R." : "X-S.";
    TituloGraf = ctx_.Lang.Texto(ctx_.GrafParm.IdiomaGraf, 0, 27) + ". " + sufijo;
    const QString columnas = ColumnasConsulta();
    if (!AbreConsulta(columnas)) return;
    const QString clave = col.Clave.trimmed();
    const qsizetype coma = columnas.indexOf(',');
    Filas = LeeFilasGVar(RsDatos, clave, coma > 0 ? columnas.mid(coma + 1) : QString());
    ++Dibujos;

    ParamGVar p;
    p.Tag = Tag;
    p.Col = &col;
    p.Specs = &ctx_.Hoja.TablaSpecs;
    p.ColAbs = ColAbs;
    p.Gp = &ctx_.GrafParm;
    p.FechaFin = ctx_.SeleData.FechaFin;
    p.RenFin = Ren.RenFin;
    if (ctx_.GrafParm.LimEspec.trimmed().endsWith('E')) {
        const QString k = col.Limit.trimmed();
        if (k == "B" || k == "I")
            p.EspInfMin = LInfEMin(ctx_.Hoja, ColAbs, ctx_.SeleData.FechaIni, ctx_.SeleData.FechaFin, ctx_.ui, &ctx_.Lang);
        if (k == "B" || k == "S")
            p.EspSupMax = LSupEMax(ctx_.Hoja, ColAbs, ctx_.SeleData.FechaIni, ctx_.SeleData.FechaFin, ctx_.ui, &ctx_.Lang);
    }
    Res = CalculaGVar(Filas, p, ctx_.GrafParm);
    if (Res.Incompleto && !ctx_.Poder.Monitor) {
        ctx_.ui->MensajeTemporal(ctx_.Lang.T(26, 27), mb::Information, 1.5);
        ctx_.SaltaRedibujo = true;
    }
    if (!Res.HayTramo) {
        // Nothing to draw: the page says why.
        long valores = 0;
        for (const FilaGVar& f : Filas) valores += f.Valor.has_value();
        LineaPaginaVacia(s, col.Clave, MotivoPaginaVacia(valores, n));
        return;
    }

    DibujoGVar d;
    d.Filas = &Filas;
    d.Col = &col;
    d.Monitor = !s.Imprimiendo && ctx_.Poder.Monitor;
    d.Titulo = TituloGraf;
    d.Claves << QString();
    for (int i = 1; i <= ctx_.Hoja.NumColumnas(); ++i) d.Claves << ctx_.Hoja.Columnas[size_t(i)].Clave.trimmed();
    d.Encabezado = [&] {
        HeadGraf(s, Fuente, SeleccionDe(ctx_, TituloGraf), ColumnaDe(col), 0, ctx_.SeleData, ctx_.Dir.DirParam);
    };
    DibujaGVar(s, Res, d, ctx_.GrafParm);

    // The automatic check looks at the newest complete point.
    if (!s.Imprimiendo) {
        const int32_t q = PuntoAlarmaAutomatica(Res, col.CpMin);
        if (q > 0 && ctx_.GrafParm.UltimoPunto && SacaAlarma) SacaAlarma(*this, q, true);
    }
}

void GrVar::SueltaEnPunto(const QString& fuente, int32_t p) {
    const std::vector<FilaGVar> filas = LeeFilasGVar(RsDatos, Columna().Clave.trimmed());
    const int n = std::max<int>(1, Columna().TSubG);
    const std::vector<int32_t> muestras = MuestrasPunto(filas, n, p);
    if (fuente == "bML") {
        int32_t primera = muestras.empty() ? 0 : muestras.front();
        if (n > 1 && p == 1) primera = Ren.RenIni;
        if (primera > 0) BitaGrabaML(RsDatos, primera, "*" + Columna().Clave.trimmed());
    } else if (!muestras.empty()) {
        ctx_.SeleData.Filtro = FiltroSinMuestras(ctx_.SeleData.Filtro, muestras);
    }
    Redibuja();
}

void GrVar::FijaLimites() {
    if (Res.Tramos.empty()) return;
    const TramoGVar* t = nullptr;
    for (const TramoGVar& s : Res.Tramos)
        if (s.Dibujable) t = &s;
    if (!t) return;
    const std::vector<FilaGVar> filas = LeeFilasGVar(RsDatos, Columna().Clave.trimmed());
    auto f = std::find_if(filas.begin(), filas.end(), [&](const FilaGVar& x) { return x.N == t->NIni; });
    if (f == filas.end()) return;
    const EntornoHoja e = EntornoHoja::De(ctx_, ctx_.CnxConf, ctx_.Usuario);
    if (std::max<int>(1, Columna().TSubG) == 1)
        FijarLimites(ctx_.Hoja, ColAbs, f->Fecha(), Res.MediaX - 2.66 * Res.RangoMedio, Res.MediaX,
                     Res.MediaX + 2.66 * Res.RangoMedio, e);
    else if (Tag == 1)
        FijarLimites(ctx_.Hoja, ColAbs, f->Fecha(), Res.LInfXR, Res.MediaX, Res.LSupXR, e);
    else if (Tag == 5)
        FijarLimites(ctx_.Hoja, ColAbs, f->Fecha(), Res.LInfXS, Res.MediaX, Res.LSupXS, e);
}

void RegistraGraficas(TablaGraficas& t) {
    for (int n : {1, 5})
        t.Registra(n, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
            return new GrVar(ctx, principal, numero);
        });
}

}  // namespace kstr
