#include "analysis/histogram/Histo.h"

#include "analysis/collective/HistoCol.h"
#include "analysis/histogram/DialHCol.h"
#include "analysis/netcontent/HistoCon.h"
#include "analysis/normal/EstNorm.h"
#include "charts/MarcoGrafica.h"
#include "core/sheet/HistoriaLimites.h"

namespace kstr {

Histo::Histo(KstrContexto& ctx, QWidget* principal, int numero)
    : MarcoAnalisis(ctx, principal, numero, *EntradaAnalisisDe("Histo")) {}

bool Histo::AbreOpciones() {
    MuestraDialHCol(ctx_, this, QString::fromLatin1(Entrada().TipGraOpciones), ColAbs);
    return true;
}

uint32_t Histo::GrisBarras() const {
    const QString k = ColumnaAnalisis().Limit.trimmed();
    return k == "S" || k == "I" ? RGBVB(128, 128, 128) : RGBVB(160, 160, 160);
}

void Histo::Dibuja(Salida& s) {
    const ColCarac& col = ColumnaAnalisis();
    if (LineaNoNumerica(s, col)) return;
    PunteroOcupado ocupado(*ctx_.ui);
    const QString clave = col.Clave.trimmed();
    ado::Recordset* rs = Datos(clave);
    if (!rs) return;

    ParamHisto p;
    p.Col = &col;
    if (EnBusqueda()) {
        p.LIE = col.LimInfE, p.NOM = col.LimMedE, p.LSE = col.LimSupE;
    } else {
        const QDateTime fin = ctx_.SeleData.FechaFin;
        p.LIE = LInfE(ctx_.Hoja.TablaSpecs, ColAbs, fin);
        p.NOM = LMedE(ctx_.Hoja.TablaSpecs, ColAbs, fin);
        p.LSE = LSupE(ctx_.Hoja.TablaSpecs, ColAbs, fin);
    }
    p.Gp = &ctx_.GrafParm;
    p.Tablas = EntornoDat::De(ctx_);
    Res = CalculaHisto(PasoRecordset(*rs, clave), p);
    ++Dibujos;
    if (Res.Estado == EstadoHisto::Pagina && Res.Incompleto && !ctx_.Poder.Monitor) {
        ctx_.SaltaRedibujo = true;
        ctx_.ui->MensajeTemporal(ctx_.Lang.Texto(ctx_.GrafParm.IdiomaGraf, 51, 28), mb::Information, 2);
    }

    DibujoHisto d;
    d.Col = &col;
    d.Monitor = ctx_.Poder.Monitor && !s.Imprimiendo;
    d.Idioma = ctx_.GrafParm.IdiomaGraf;
    const QString titulo = TituloHisto(ctx_.Lang, d.Idioma, Res.Pearson);
    d.Encabezado = [&] {
        HeadGraf(s, Fuente, SeleccionDe(ctx_, titulo), ColumnaDe(col), 0, ctx_.SeleData, ctx_.Dir.DirParam);
    };
    DibujaHisto(s, Res, d);
}

void RegistraAnalisis(TablaGraficas& t) {
    t.Registra(14, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new Histo(ctx, principal, numero);
    });
    for (int n : {15, 16})
        t.Registra(n, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
            return new HistoCol(ctx, principal, numero);
        });
    t.Registra(20, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new HistoCon(ctx, principal, numero);
    });
    t.Registra(21, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new EstNorm(ctx, principal, numero);
    });
}

}  // namespace kstr
