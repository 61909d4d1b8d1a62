#include "analysis/sampling/Mues414.h"

#include "analysis/sampling/DialMuestreo.h"
#include "charts/MarcoGrafica.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/stats/TablasEstadisticas.h"

namespace kstr {

Mues414::Mues414(KstrContexto& ctx, QWidget* principal, int numero) : Mues414(ctx, principal, numero, false) {}

Mues414::Mues414(KstrContexto& ctx, QWidget* principal, int numero, bool z19)
    : MarcoAnalisis(ctx, principal, numero, *EntradaAnalisisDe(z19 ? "MuesZ19" : "Mues414")), z19_(z19) {}

bool Mues414::AbreOpciones() {
    DialMueV d(ctx_, this);
    d.Version = z19_ ? "Z19" : "414";
    d.exec();
    return true;
}

void Mues414::Dibuja(Salida& s) {
    const ColCarac& col = Columna();
    const int idioma = ctx_.GrafParm.IdiomaGraf;
    if (col.Anali.trimmed() != "V") {
        s.O().ForeColor = 0;
        s.TextoIzq(0, 0, col.Clave.trimmed() + ": " + ctx_.Lang.Texto(idioma, 24, 12));
        return;
    }
    PunteroOcupado ocupado(*ctx_.ui);
    const QString titulo = ctx_.Lang.Texto(idioma, z19_ ? 36 : 0, 31);
    const EntornoDat e = EntornoDat::De(ctx_);
    // The plan first: a table that cannot be read leaves settings and selection as they were.
    const Plan414 plan = z19_ ? CalculaPlanZ19(ctx_.GrafParm, e) : CalculaPlan414(ctx_.GrafParm, e);
    const QString clave = col.Clave.trimmed();
    SeleDataRec sel;
    ado::Recordset* rs = DatosPropios(
        clave, [&](SeleDataRec& sd) { VentanaMuestra(sd, plan.n, col.TSubG); }, sel);
    if (!rs) return;
    // The newest n values of the window are judged.
    Filas = MuestraVentana(LeeFilasMuestra(*rs, clave), Ren.RenIni, Ren.RenFin, plan.n);
    CierraConsulta();
    const std::vector<FilaMuestra>& muestra = Filas;
    NombraMuestra(sel, muestra);
    SeleMuestra = sel;
    const Muestra414 m = MuestraVariables(PasoDeMuestra(muestra), plan.n);
    if (m.Cuenta < plan.n) {
        FaltanMues414(s, idioma, plan.n, m.Cuenta);
        return;
    }
    const QDateTime fin = sel.FechaFin;
    const double L = LInfE(ctx_.Hoja.TablaSpecs, ColAbs, fin), U = LSupE(ctx_.Hoja.TablaSpecs, ColAbs, fin);
    const Estimador414 estima = [&e, this](double q, int letra) {
        return z19_ ? Stat_TablaZ19B5(q, letra, e) : Stat_Tabla414(q, letra, e);
    };
    Res = EvaluaMues414(plan, m, col.Limit, L, U, estima, e);
    ++Dibujos;
    DibujoMues414 d;
    d.Monitor = ctx_.Poder.Monitor && !s.Imprimiendo;
    d.Idioma = idioma;
    d.Formato = col.FmtDato;
    d.Encabezado = [&] {
        HeadGraf(s, Fuente, SeleccionDe(ctx_, titulo), ColumnaDe(col), 0, sel, ctx_.Dir.DirParam);
    };
    DibujaMues414(s, Res, d);
}

}  // namespace kstr
