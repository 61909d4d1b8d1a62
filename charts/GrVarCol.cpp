#include "charts/GrVarCol.h"

#include "charts/DialGVar.h"
#include "charts/EstratoPropio.h"
#include "charts/GVarColDibujo.h"
#include "charts/GVarDibujo.h"
#include "charts/MarcoGrafica.h"
#include "core/db/BaseDatos.h"
#include "core/db/Dialecto.h"
#include "core/sheet/HistoriaLimites.h"
#include "mainwin/Lanzador.h"

#include <QPushButton>

namespace kstr {

bool ColumnaIncluida(const QString& lista, const QString& clave) { return lista.contains("?" + clave.trimmed() + " "); }

GrVarCol::GrVarCol(KstrContexto& ctx, QWidget* principal, int numero, const QString& tipGra)
    : MarcoBase(ctx, principal, numero, 2, ctx.Lang.T(tipGra == "XRCOL" ? 34 : 35, 27)), TipGra(tipGra) {
    setObjectName("GrVarCol");
}

bool GrVarCol::AbreOpciones() {
    DialGVar d(ctx_, this);
    d.TipGra = TipGra;
    d.ColAbs = ColAbs;
    d.exec();
    return true;
}

bool GrVarCol::ComparaConsigo() const {
    return TipGra == "XREST" && EstratificaPorSiMisma(ctx_.GrafParm, ctx_.Hoja, ColAbs);
}

QStringList GrVarCol::Claves() const {
    QStringList c{QString()};
    for (int i = 1; i <= ctx_.Hoja.NumColumnas(); ++i) c << ctx_.Hoja.Columnas[size_t(i)].Clave.trimmed();
    return c;
}

ParamPanel GrVarCol::Parametros(int colAbs) const {
    ParamPanel p;
    p.Col = &ctx_.Hoja.Columnas[size_t(colAbs)];
    p.Specs = &ctx_.Hoja.TablaSpecs;
    p.ColAbs = colAbs;
    p.FechaFin = ctx_.SeleData.FechaFin;
    p.RenFin = Ren.RenFin;
    if (ctx_.GrafParm.LimEspec.trimmed().endsWith('E')) {
        const QString k = p.Col->Limit.trimmed();
        if (k == "B" || k == "I")
            p.EspInfMin = LInfEMin(ctx_.Hoja, colAbs, ctx_.SeleData.FechaIni, ctx_.SeleData.FechaFin, ctx_.ui, &ctx_.Lang);
        if (k == "B" || k == "S")
            p.EspSupMax = LSupEMax(ctx_.Hoja, colAbs, ctx_.SeleData.FechaIni, ctx_.SeleData.FechaFin, ctx_.ui, &ctx_.Lang);
    }
    return p;
}

int PaginaColectiva(Salida& s, KstrContexto& ctx, const FuenteVentana& fuente, const ColCarac& col,
                    const QString& titulo, int topMonitor, int topNormal) {
    s.RectanguloDegradado(0, 0, 640, 480, s.Color(0), false);
    if (!s.Imprimiendo && ctx.Poder.Monitor) return topMonitor;
    HeadGraf(s, fuente, SeleccionDe(ctx, titulo), ColumnaDe(col), 0, ctx.SeleData, ctx.Dir.DirParam);
    return topNormal;
}

bool AbreEstrato(ado::Connection& cnx, ado::Recordset& rs, const KstrContexto& ctx, const QString& columnas,
                 const QString& expr, const Estrato& e) {
    try {
        const ConsultaAnalisis q = ArmaConsultaDeEstrato(columnas, ctx.Hoja, ctx.Cnx.TipoCnx, ctx.SeleData, expr, e.Valor);
        if (rs.IsOpen()) rs.Close();
        rs.Open(q.Sql, cnx, q.Params);
        return !rs.Eof();
    } catch (const std::exception&) {
        return false;
    }
}

int GrVarCol::Pagina(Salida& s, const ColCarac& col, const QString& titulo) {
    return PaginaColectiva(s, ctx_, Fuente, col, titulo, 2, 77);
}

void GrVarCol::Dibuja(Salida& s) {
    Paneles.clear();
    Titulos.clear();
    Rejilla = {};
    const bool porColumnas = TipGra == "XRCOL";
    if (!porColumnas && TipGra != "XREST") return;
    static const ColCarac vacia;
    const ColCarac& col = porColumnas ? vacia : Columna();
    if (!porColumnas && col.Anali.trimmed() != "V") {
        s.O().ForeColor = 0;
        s.O().Imprime(col.Clave.trimmed() + ": " + ctx_.Lang.T(24, 12));
        return;
    }
    PunteroOcupado ocupado(*ctx_.ui);
    GrafParmRec& gp = ctx_.GrafParm;
    const QString titulo = ctx_.Lang.Texto(gp.IdiomaGraf, porColumnas ? 34 : 35, 27);
    const QStringList claves = Claves();
    ++Dibujos;
    if (porColumnas) {
        std::vector<int> cols;
        QStringList leer;
        for (int i = 1; i <= ctx_.Hoja.NumColumnas(); ++i) {
            const ColCarac& c = ctx_.Hoja.Columnas[size_t(i)];
            if (c.Anali.trimmed() == "V" && ColumnaIncluida(ctx_.ListaColumnas, c.Clave)) {
                cols.push_back(i);
                leer << c.Clave.trimmed();
            }
        }
        if (!AbreConsulta("*")) return;
        const QString etiqueta = gp.Etiqueta.trimmed() == "C" && gp.ColEtiqueta >= 1 && gp.ColEtiqueta < claves.size()
                                     ? claves[gp.ColEtiqueta] : QString();
        // One read of the rows serves every panel.
        const TablaCol t = LeeTablaCol(RsDatos, leer, etiqueta);
        Rejilla = RejillaDe(int(cols.size()));
        const int top = Pagina(s, vacia, titulo);
        LineasRejilla(s, Rejilla, top);
        for (size_t j = 0; j < cols.size(); ++j) {
            const ColCarac& c = ctx_.Hoja.Columnas[size_t(cols[j])];
            Paneles.push_back(CalculaPanelXR(t, t.Valores[j], Parametros(cols[j]), gp));
            Titulos << c.Desc[size_t(std::clamp<int>(gp.IdiomaGraf, 1, 7))].trimmed();
            const RectPanel r = RectPanelXR(Rejilla, top, int(j) + 1, true);
            const DibujoPanel d{&t, &c, Rejilla.Filas, Titulos.back(), claves, QString(), r.CeldaX1, r.CeldaX2};
            DibujaPanelXR(s, r.x1, r.y1, r.x2, r.y2, Paneles.back(), d, gp);
        }
        return;
    }
    // Strata of the window's column.
    if (!AbreConsulta("*")) return;
    const ColumnaEstrato ce = SettleEstrato(gp, ctx_.Hoja);
    const QString tipo = ctx_.Cnx.TipoCnx;
    const QString expr = ExprAgrupa(tipo, gp);
    const ConsultaAnalisis qe = ArmaConsultaEstratos(tipo, ctx_.Hoja, ctx_.SeleData, Ren, expr, ce.Clave);
    RsDatos.Close();
    RsDatos.Open(qe.Sql, CnxDatos, qe.Params);
    std::vector<Estrato> estratos;
    const int tsubg = std::max<int>(1, col.TSubG);
    for (const Estrato& e : LeeEstratos(RsDatos))
        if (e.Cuenta >= 2 && e.Cuenta >= tsubg && estratos.size() < 25) estratos.push_back(e);
    RsDatos.Close();
    Rejilla = RejillaDe(int(estratos.size()));
    const int top = Pagina(s, col, titulo);
    LineasRejilla(s, Rejilla, top);
    if (estratos.empty()) {
        s.O().ForeColor = s.Color(10);
        s.TextoIzq(8, top + 8, col.Clave.trimmed() + ": " + MotivoSinEstratos(s, ce.Clave, std::max(2, tsubg)));
        return;
    }
    const QString columnas = ColumnasConEtiqueta(ctx_, col);
    const qsizetype coma = columnas.indexOf(',');
    int k = 0;
    for (const Estrato& e : estratos) {
        if (!AbreEstrato(CnxDatos, RsDatos, ctx_, columnas, expr, e)) continue;   // the stratum takes no place
        const TablaCol t = LeeTablaCol(RsDatos, {col.Clave.trimmed()}, coma > 0 ? columnas.mid(coma + 1) : QString());
        Paneles.push_back(CalculaPanelXR(t, t.Valores[0], Parametros(ColAbs), gp));
        Titulos << gp.ColEstrato.trimmed() + " " + TextoEstrato(e.Valor);
        const RectPanel r = RectPanelXR(Rejilla, top, ++k, false);
        const DibujoPanel d{&t, &col, Rejilla.Filas, Titulos.back(), claves, TextoEstrato(e.Valor), r.CeldaX1, r.CeldaX2};
        DibujaPanelXR(s, r.x1, r.y1, r.x2, r.y2, Paneles.back(), d, gp);
    }
}

void RegistraGraficasColectivas(TablaGraficas& t) {
    t.Registra(2, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new GrVarCol(ctx, principal, numero, "XRCOL");
    });
    t.Registra(3, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new GrVarCol(ctx, principal, numero, "XREST");
    });
}

}  // namespace kstr
