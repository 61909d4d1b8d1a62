#include "analysis/normal/EstNorm.h"

#include "analysis/histogram/DialHCol.h"
#include "charts/MarcoGrafica.h"

namespace kstr {

EstNorm::EstNorm(KstrContexto& ctx, QWidget* principal, int numero)
    : MarcoAnalisis(ctx, principal, numero, *EntradaAnalisisDe("EstNorm")) {}

bool EstNorm::AbreOpciones() {
    MuestraDialHCol(ctx_, this, QString::fromLatin1(Entrada().TipGraOpciones), ColAbs);
    return true;
}

void EstNorm::Dibuja(Salida& s) {
    const ColCarac& col = Columna();
    if (LineaNoNumerica(s, col)) return;
    PunteroOcupado ocupado(*ctx_.ui);
    const QString clave = col.Clave.trimmed();
    if (!AbreConsulta(clave)) return;
    const EntornoDat tablas = EntornoDat::De(ctx_);
    Res = CalculaEstNorm(PasoRecordset(RsDatos, clave), col, ctx_.GrafParm, tablas);
    CierraConsulta();
    if (!Res.SinDatos && Res.H.Incompleto && !ctx_.Poder.Monitor) {
        ctx_.SaltaRedibujo = true;
        ctx_.ui->MensajeTemporal(ctx_.Lang.Texto(ctx_.GrafParm.IdiomaGraf, 51, 28), mb::Information, 2);
    }
    DibujoHisto d;
    d.Col = &col;
    d.Monitor = ctx_.Poder.Monitor && !s.Imprimiendo;
    d.Idioma = ctx_.GrafParm.IdiomaGraf;
    const QString titulo = TituloEstNorm(ctx_.Lang, d.Idioma);
    d.Encabezado = [&] {
        HeadGraf(s, Fuente, SeleccionDe(ctx_, titulo), ColumnaDe(col), 0, ctx_.SeleData, ctx_.Dir.DirParam);
    };
    DibujaEstNorm(s, Res, d, tablas);
}

}  // namespace kstr
