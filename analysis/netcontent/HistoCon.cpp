#include "analysis/netcontent/HistoCon.h"

#include "analysis/histogram/DialHCol.h"
#include "charts/MarcoGrafica.h"
#include "core/sheet/HistoriaLimites.h"

namespace kstr {

HistoCon::HistoCon(KstrContexto& ctx, QWidget* principal, int numero)
    : MarcoAnalisis(ctx, principal, numero, *EntradaAnalisisDe("HistoCon")) {}

bool HistoCon::AbreOpciones() {
    MuestraDialHCol(ctx_, this, QString::fromLatin1(Entrada().TipGraOpciones), ColAbs);
    return true;
}

void HistoCon::Dibuja(Salida& s) {
    const ColCarac& col = Columna();
    const QString anali = col.Anali.trimmed();
    if (anali != "V" && anali != "A") {
        s.O().ForeColor = 0;
        s.TextoIzq(0, 0, col.Clave.trimmed() + ": " + ctx_.Lang.Texto(ctx_.GrafParm.IdiomaGraf, 26, 12));
        return;
    }
    PunteroOcupado ocupado(*ctx_.ui);
    const QString clave = col.Clave.trimmed();
    if (!AbreConsulta(clave)) return;
    ParamCon p;
    p.Col = &col;
    const QDateTime fin = ctx_.SeleData.FechaFin;
    p.LSL = LInfE(ctx_.Hoja.TablaSpecs, ColAbs, fin);
    p.USL = LSupE(ctx_.Hoja.TablaSpecs, ColAbs, fin);
    p.Gp = &ctx_.GrafParm;
    p.Tablas = EntornoDat::De(ctx_);
    Res = CalculaHistoCon(PasoRecordset(RsDatos, clave), p);
    CierraConsulta();
    DibujoHisto d;
    d.Col = &col;
    d.Monitor = ctx_.Poder.Monitor && !s.Imprimiendo;
    d.Idioma = ctx_.GrafParm.IdiomaGraf;
    const QString titulo = TituloHistoCon(ctx_.Lang, d.Idioma);
    d.Encabezado = [&] {
        HeadGraf(s, Fuente, SeleccionDe(ctx_, titulo), ColumnaDe(col), 0, ctx_.SeleData, ctx_.Dir.DirParam);
    };
    DibujaHistoCon(s, Res, d);
}

}  // namespace kstr
