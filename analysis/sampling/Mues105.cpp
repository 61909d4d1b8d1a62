#include "analysis/sampling/Mues105.h"

#include "analysis/sampling/DialMueA.h"
#include "analysis/sampling/Mues1916.h"
#include "analysis/sampling/Mues414.h"
#include "charts/MarcoGrafica.h"

namespace kstr {

Mues105::Mues105(KstrContexto& ctx, QWidget* principal, int numero)
    : MarcoAnalisis(ctx, principal, numero, *EntradaAnalisisDe("Mues105")) {}

bool Mues105::AbreOpciones() {
    DialMueA d(ctx_, this);
    d.exec();
    return true;
}

void Mues105::Dibuja(Salida& s) {
    const ColCarac& col = Columna();
    const int idioma = ctx_.GrafParm.IdiomaGraf;
    const QString anali = col.Anali.trimmed();
    if (anali != "A" && anali != "D") {
        s.O().ForeColor = 0;
        s.TextoIzq(0, 0, col.Clave.trimmed() + ": " + ctx_.Lang.Texto(idioma, 25, 12));
        return;
    }
    PunteroOcupado ocupado(*ctx_.ui);
    const QString titulo = ctx_.Lang.Texto(idioma, 0, 30);
    // The plan first: a table that cannot be read leaves settings and selection as they were.
    const Plan105 plan = CalculaPlan105(ctx_.GrafParm, EntornoDat::De(ctx_));
    const QString clave = col.Clave.trimmed();
    SeleDataRec sel;
    ado::Recordset* rs = DatosPropios(
        clave, [&](SeleDataRec& sd) { VentanaMuestra(sd, plan.n, col.TSubG); }, sel);
    if (!rs) return;
    Filas = MuestraVentana(LeeFilasMuestra(*rs, clave), Ren.RenIni, Ren.RenFin, 0);
    CierraConsulta();
    const std::vector<FilaMuestra>& muestra = Filas;
    NombraMuestra(sel, muestra);
    SeleMuestra = sel;
    const Conteo105 conteo = CuentaDefectivos(PasoDeMuestra(muestra), anali);
    Res = EvaluaMues105(plan, conteo);
    ++Dibujos;
    if (conteo.Cuenta < plan.n && !ctx_.Poder.Monitor) {
        QString m = ctx_.Lang.Texto(idioma, 1, 30) + " " + QString::number(plan.n) + "\n" +
                    ctx_.Lang.Texto(idioma, 2, 30) + " " + QString::number(plan.n - conteo.Cuenta);
        if (conteo.Negativos > 0) m += "\n" + ctx_.Lang.Texto(idioma, 29, 30) + " " + QString::number(conteo.Negativos);
        ctx_.SaltaRedibujo = true;
        ctx_.ui->Mensaje(m, mb::Exclamation);
    }
    DibujoMues105 d;
    d.Monitor = ctx_.Poder.Monitor && !s.Imprimiendo;
    d.Idioma = idioma;
    d.Encabezado = [&] {
        HeadGraf(s, Fuente, SeleccionDe(ctx_, titulo), ColumnaDe(col), 0, sel, ctx_.Dir.DirParam);
    };
    DibujaMues105(s, Res, d);
}

void RegistraMuestreo(TablaGraficas& t) {
    t.Registra(22, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new Mues414(ctx, principal, numero);
    });
    t.Registra(25, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new MuesZ19(ctx, principal, numero);
    });
    t.Registra(23, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new Mues105(ctx, principal, numero);
    });
    t.Registra(24, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new Mues1916(ctx, principal, numero);
    });
}

}  // namespace kstr
