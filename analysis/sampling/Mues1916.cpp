#include "analysis/sampling/Mues1916.h"

#include "analysis/sampling/DialMuestreo.h"
#include "charts/MarcoGrafica.h"
#include "core/sheet/HistoriaLimites.h"

namespace kstr {

Mues1916::Mues1916(KstrContexto& ctx, QWidget* principal, int numero)
    : MarcoAnalisis(ctx, principal, numero, *EntradaAnalisisDe("Mues1916")) {}

bool Mues1916::AbreOpciones() {
    DialMue1916 d(ctx_, this);
    d.exec();
    return true;
}

void Mues1916::Dibuja(Salida& s) {
    const ColCarac& col = Columna();
    const QString anali = col.Anali.trimmed();
    if (anali == "A" || anali == "D") return Mues1916Atr(s, col);
    if (anali == "V") return Mues1916Var(s, col);
    s.O().ForeColor = 0;
    s.TextoIzq(0, 0, col.Clave.trimmed() + ": " + ctx_.Lang.Texto(ctx_.GrafParm.IdiomaGraf, 2, 12));
}

DibujoMues1916 Mues1916::Dibujo(Salida& s, const ColCarac& col, const SeleDataRec& sel) {
    DibujoMues1916 d;
    d.Monitor = ctx_.Poder.Monitor && !s.Imprimiendo;
    d.Idioma = ctx_.GrafParm.IdiomaGraf;
    d.Formato = col.FmtDato;
    const QString titulo = ctx_.Lang.Texto(d.Idioma, 0, 55);
    d.Encabezado = [this, &s, &col, &sel, titulo] {
        HeadGraf(s, Fuente, SeleccionDe(ctx_, titulo), ColumnaDe(col), 0, sel, ctx_.Dir.DirParam);
    };
    return d;
}

std::vector<FilaMuestra> Mues1916::Muestra(const ColCarac& col, long n, long ultimos, SeleDataRec& sel, bool& abierta) {
    const QString clave = col.Clave.trimmed();
    ado::Recordset* rs = DatosPropios(
        clave, [&](SeleDataRec& sd) { VentanaMuestra(sd, n, col.TSubG); }, sel);
    abierta = rs != nullptr;
    if (!rs) return {};
    Filas = MuestraVentana(LeeFilasMuestra(*rs, clave), Ren.RenIni, Ren.RenFin, ultimos);
    CierraConsulta();
    NombraMuestra(sel, Filas);
    SeleMuestra = sel;
    return Filas;
}

void Mues1916::Mues1916Atr(Salida& s, const ColCarac& col) {
    PunteroOcupado ocupado(*ctx_.ui);
    const int idioma = ctx_.GrafParm.IdiomaGraf;
    // The plan first: a table that cannot be read leaves settings and selection as they were.
    const Plan1916 plan = CalculaPlan1916(ctx_.GrafParm, false, EntornoDat::De(ctx_));
    SeleDataRec sel;
    bool abierta = false;
    const std::vector<FilaMuestra> muestra = Muestra(col, plan.n, 0, sel, abierta);
    if (!abierta) return;
    const Conteo105 conteo = CuentaDefectivos(PasoDeMuestra(muestra), col.Anali);
    ResAtr = EvaluaMues1916Atr(plan, conteo);
    ++Dibujos;
    if (conteo.Cuenta < plan.n && !ctx_.Poder.Monitor) {
        const QString m = ctx_.Lang.Texto(idioma, 1, 55) + " " + QString::number(plan.n) + "\n" +
                          ctx_.Lang.Texto(idioma, 2, 55) + " " + QString::number(plan.n - conteo.Cuenta);
        ctx_.SaltaRedibujo = true;
        ctx_.ui->Mensaje(m, mb::Exclamation);
    }
    DibujaMues1916Atr(s, ResAtr, Dibujo(s, col, sel));
}

void Mues1916::Mues1916Var(Salida& s, const ColCarac& col) {
    PunteroOcupado ocupado(*ctx_.ui);
    const Plan1916 plan = CalculaPlan1916(ctx_.GrafParm, true, EntornoDat::De(ctx_));
    SeleDataRec sel;
    bool abierta = false;
    // The newest n values of the window are judged.
    const std::vector<FilaMuestra> muestra = Muestra(col, plan.n, plan.n, sel, abierta);
    if (!abierta) return;
    const PasoCampo paso = PasoDeMuestra(muestra);
    const Muestra414 m = MuestraVariables(paso, plan.n);
    if (m.Cuenta < plan.n) {
        FaltanMues1916(s, ctx_.GrafParm.IdiomaGraf, plan.n, m.Cuenta);
        return;
    }
    const QDateTime fin = sel.FechaFin;
    const double L = LInfE(ctx_.Hoja.TablaSpecs, ColAbs, fin), U = LSupE(ctx_.Hoja.TablaSpecs, ColAbs, fin);
    ResVar = EvaluaMues1916Var(plan, m, CuentaFuera(paso, plan.n, col.Limit, L, U), col.Limit, L, U);
    ++Dibujos;
    DibujaMues1916Var(s, ResVar, Dibujo(s, col, sel));
}

}  // namespace kstr
