#include "analysis/pareto/Pareto.h"

#include "analysis/pareto/DialPare.h"
#include "analysis/pareto/ParetoLProc.h"
#include "analysis/pareto/ParetoProc.h"
#include "charts/GrAtr.h"
#include "charts/MarcoGrafica.h"

namespace kstr {

VentanaPareto::VentanaPareto(KstrContexto& ctx, QWidget* principal, int numero, const char* ventana)
    : MarcoAnalisis(ctx, principal, numero, *EntradaAnalisisDe(ventana)) {}

bool VentanaPareto::AbreOpciones() {
    DialPare d(ctx_, Tag, this);
    d.exec();
    return true;
}

void VentanaPareto::Pagina(Salida& s, const ColCarac* col) {
    ++Dibujos;
    DibujoPareto d;
    d.Defectos = ctx_.GrafParm.ParetoDefectos;
    d.Costos = ctx_.GrafParm.ParetoCosto;
    d.Monitor = ctx_.Poder.Monitor;
    d.Idioma = ctx_.GrafParm.IdiomaGraf;
    d.Otros = ctx_.Lang.Texto(d.Idioma, 6, 32);
    const QString titulo = ctx_.Lang.Texto(d.Idioma, 0, 32);
    d.Encabezado = [&] {
        HeadGraf(s, Fuente, SeleccionDe(ctx_, titulo), col ? ColumnaDe(*col) : ColumnaEncabezado(), 0, ctx_.SeleData,
                 ctx_.Dir.DirParam);
    };
    DibujaPareto(s, Categorias, d);
}

void Pareto::Dibuja(Salida& s) {
    PunteroOcupado ocupado(*ctx_.ui);
    ado::Recordset* rs = Datos("*");
    if (!rs) return;
    ParamPareto p;
    p.Hoja = &ctx_.Hoja;
    p.ColAbs = ColAbs;
    p.Modo = ctx_.GrafParm.AcumPareto;
    p.ListaColumnas = ctx_.ListaColumnas;
    p.Idioma = ctx_.GrafParm.IdiomaGraf;
    Categorias = CuentaPareto(PasoFilasRecordset(*rs, ctx_.Hoja), p);
    Pagina(s, nullptr);
}

void ParetoL::Dibuja(Salida& s) {
    PunteroOcupado ocupado(*ctx_.ui);
    const ColCarac& col = Columna();
    Clave = ClaveParetoL(ctx_.GrafParm, ctx_.Hoja, ColAbs);
    const QString propia = col.Clave.trimmed();
    const bool fija = EsColumnaFija(Clave);
    ado::Recordset* rs = Datos(fija || Clave == propia ? propia : propia + "," + Clave);
    if (!rs) return;
    const QString a = col.Anali.trimmed();
    const ClavesParetoL claves = AcumulaClaves(PasoRecordsetL(*rs, propia, Clave), a == "V" || a == "A",
                                               Clave == "FECHA", ctx_.GrafParm.NivelAgrupaIni,
                                               ctx_.GrafParm.NivelAgrupaFin);
    BuscaClave busca;
    if (!fija) {
        const int k = ColumnaDeClave(ctx_.Hoja, Clave);
        if (k > 0)
            busca = BuscaCatalogo(ctx_.CnxConf, ctx_.Hoja.Columnas[size_t(k)], ctx_.Producto, ctx_.Maquina,
                                  ctx_.GrafParm.IdiomaGraf);
    }
    Categorias = CategoriasL(claves, busca, ctx_.Lang.Texto(ctx_.GrafParm.IdiomaGraf, 6, 32));
    Pagina(s, &col);
}

void RegistraPareto(TablaGraficas& t) {
    t.Registra(26, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new Pareto(ctx, principal, numero);
    });
    t.Registra(27, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new ParetoL(ctx, principal, numero);
    });
}

}  // namespace kstr
