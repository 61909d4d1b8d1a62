#include "charts/GrAtr.h"

#include "charts/DialGVar.h"
#include "charts/GAtrDibujo.h"
#include "charts/GVarProc.h"
#include "charts/MinMax.h"
#include "charts/MinMaxDibujo.h"
#include "charts/RutaAlarma.h"
#include "core/output/FuenteImpresion.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/sheet/OpenDat.h"
#include "core/stats/Divide.h"
#include "core/stats/Evalua.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Error.h"

#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>

namespace kstr {

int ColumnaDeClave(const EstadoHoja& h, const QString& clave) {
    const QString k = clave.trimmed();
    for (int i = 1; i <= h.NumColumnas(); ++i)
        if (h.Columnas[size_t(i)].Clave.trimmed() == k) return i;
    return 0;
}

namespace {

// The window's caption is text 0 of `tabla` in the chart language; its print font is kept
// under that caption. The options button opens the options dialog for `tipGra`.
void PreparaVentana(MarcoGrafica& w, KstrContexto& ctx, int tabla, const std::function<QString()>& tipGra) {
    w.setWindowTitle(ctx.Lang.Texto(ctx.GrafParm.IdiomaGraf, 0, tabla));
    try {
        LeeFuente(ctx.Cnx, w.windowTitle(), w.Fuente);
    } catch (const std::exception&) {
        w.Fuente = FuenteVentana{};
    }
    QObject::disconnect(w.bConf, &QPushButton::clicked, &w, &MarcoGrafica::bConf_Click);
    QObject::connect(w.bConf, &QPushButton::clicked, &w, [&w, &ctx, tipGra] {
        DialGVar d(ctx, &w);
        d.TipGra = tipGra();
        d.ColAbs = w.ColAbs;
        d.exec();
        ctx.SaltaRedibujo = false;
        w.Redibuja();
    });
}

// Page units of a point of the picture.
QPointF PaginaDe(const CuadroImagen* g1, const QPointF& px) {
    return {px.x() * 640.0 / std::max(1, g1->width()), px.y() * 480.0 / std::max(1, g1->height())};
}

// The widest specification of the analysis period in the chart's units: the characteristic's
// extreme over the period; with `razon` over the size column's limit at its end, times f.
void EspecPeriodo(KstrContexto& ctx, const ColCarac& col, int colAbs, int colTam, bool razon, double f,
                  std::optional<double>& sup, std::optional<double>& inf) {
    if (!ctx.GrafParm.LimEspec.trimmed().endsWith('E')) return;
    const QString k = col.Limit.trimmed();
    const SeleDataRec& sd = ctx.SeleData;
    if (k == "B" || k == "S") {
        const double v = LSupEMax(ctx.Hoja, colAbs, sd.FechaIni, sd.FechaFin, ctx.ui, &ctx.Lang);
        sup = razon ? f * Divide(v, LSupE(ctx.Hoja.TablaSpecs, colTam, sd.FechaFin)) : v;
    }
    if (k == "B" || k == "I") {
        const double v = LInfEMin(ctx.Hoja, colAbs, sd.FechaIni, sd.FechaFin, ctx.ui, &ctx.Lang);
        inf = razon ? f * Divide(v, LInfE(ctx.Hoja.TablaSpecs, colTam, sd.FechaFin)) : v;
    }
}

// What the drawing of window `w` needs: rows, column, layout, the keys of the point labels,
// the title in the box and the header band under `tituloGraf`.
DibujoAtr DibujoDe(MarcoGrafica& w, KstrContexto& ctx, Salida& s, const ColCarac& col,
                   const std::vector<FilaPeriodo>& filas, const QString& titulo, const QString& tituloGraf) {
    DibujoAtr d;
    d.Filas = &filas;
    d.Col = &col;
    d.Monitor = !s.Imprimiendo && ctx.Poder.Monitor;
    d.Titulo = titulo;
    d.Claves << QString();
    for (int i = 1; i <= ctx.Hoja.NumColumnas(); ++i) d.Claves << ctx.Hoja.Columnas[size_t(i)].Clave.trimmed();
    d.Encabezado = [&w, &ctx, &s, &col, tituloGraf] {
        HeadGraf(s, w.Fuente, SeleccionDe(ctx, tituloGraf), ColumnaDe(col), 0, ctx.SeleData, ctx.Dir.DirParam);
    };
    return d;
}

}  // namespace

GrAtr::GrAtr(KstrContexto& ctx, QWidget* principal, int numero) : MarcoGrafica(ctx, principal, numero, 3, false) {
    setObjectName("GrAtr");
    PreparaVentana(*this, ctx_, 40, [this] { return TipGra; });
    bFijar->move(bML->x(), bFijar->y());   // no segment-mark button: bFijar takes its place
}

bool GrAtr::FiltroPosible() const {
    return ctx_.Poder.Selecciona && Columna().Anali.trimmed() == "A" && ctx_.GrafParm.AgrupaAtr.trimmed() == "I";
}

QString GrAtr::ColumnasConsulta() const {
    const QString c = Columna().Clave.trimmed();
    const QString t = ctx_.GrafParm.ColTamano.trimmed();
    return t.isEmpty() || t == c ? c : c + "," + t;
}

void GrAtr::Dibuja(Salida& s) {
    try {
        GAtrProc(s);
    } catch (const ErrorInformado&) {
        throw;
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError("GrAtr. GAtrProc.", e, TipGra), mb::Critical);
    }
}

void GrAtr::GAtrProc(Salida& s) {
    const ColCarac& col = Columna();
    ObjSalida& o = s.O();
    GrafParmRec& gp = ctx_.GrafParm;
    bFiltrar->setEnabled(FiltroPosible());
    const QString anali = col.Anali.trimmed();
    if (anali != "A" && anali != "D") {
        o.ForeColor = 0;
        s.TextoIzq(0, 0, col.Clave.trimmed() + ": " + ctx_.Lang.T(25, 12));
        return;
    }
    ColTamano = ColumnaDeClave(ctx_.Hoja, gp.ColTamano);
    if (ColTamano == 0) {
        ColTamano = 1;
        gp.ColTamano = ctx_.Hoja.Columnas.at(1).Clave.trimmed();
    }
    const ColCarac& tam = ctx_.Hoja.Columnas.at(size_t(ColTamano));
    const TipoAtr tipo = Tipo();
    if (anali == "A" && tipo != TipoAtr::C && tam.Anali.trimmed() != "V" && tam.Anali.trimmed() != "A") {
        o.ForeColor = 0;
        s.TextoIzq(0, 0, tam.Clave.trimmed() + ": " + ctx_.Lang.T(1, 12));
        return;
    }
    PunteroOcupado ocupado(*ctx_.ui);
    TituloGraf = ctx_.Lang.Texto(gp.IdiomaGraf, 0, 40);
    if (!AbreConsulta(ColumnasConsulta())) return;
    Filas = LeeFilasPeriodo(RsDatos, col.Clave.trimmed(), tam.Clave.trimmed(), gp.AgrupaAtr, anali == "D");
    ++Dibujos;

    ParamAtr p;
    p.Tipo = tipo;
    p.Col = &col;
    p.Specs = &ctx_.Hoja.TablaSpecs;
    p.ColAbs = ColAbs;
    p.ColTamano = ColTamano;
    EspecPeriodo(ctx_, col, ColAbs, ColTamano, tipo == TipoAtr::P || tipo == TipoAtr::U, tipo == TipoAtr::P ? 100 : 1,
                 p.EspSupMax, p.EspInfMin);
    Res = CalculaAtr(Filas, p, gp);
    Titulo = ctx_.Lang.Texto(gp.IdiomaGraf, TituloAtr(tipo), 40) + " " +
             ctx_.Lang.Texto(gp.IdiomaGraf, col.Etapa.trimmed() == "C" ? 7 : 6, 40);
    if (Res.CentroSobre100) {
        ctx_.ui->Mensaje(ctx_.Lang.Texto(gp.IdiomaGraf, 1, 40) + "  " + TextoNumero(col.LimMedN * 100), mb::OK);
        return;
    }
    if (Res.g < 1) return;

    DibujoAtr d = DibujoDe(*this, ctx_, s, col, Filas, Titulo, TituloGraf);
    // The page names the column that counts the units inspected, and says when it is the
    // first column, which also stands in when none is chosen.
    if (anali == "A" && tipo != TipoAtr::C)
        d.Tamano = ctx_.Lang.Texto(gp.IdiomaGraf, ColTamano == 1 ? 91 : 90, 40).replace("%1", tam.Clave.trimmed());
    Tamano = d.Tamano;
    const DisposicionAtr g = DisposicionAtr::De(d.Monitor);
    XIzq = g.XIzq;
    XDer = g.XDer;
    XUltimo = XUltimoPunto(XIzq, XDer, Res.g, Res.PuntosEje);
    DibujaAtr(s, Res, d, gp);

    if (!s.Imprimiendo && gp.UltimoPunto && Res.Bits[size_t(Res.g)] > 0) {
        RsDatos.MoveFirst();
        SacaAlarma(Res.g, true);
    }
}

void GrAtr::SacaAlarma(int32_t p, bool automatico) {
    try {
        if (ColAbs < 1 || ColAbs > ctx_.Hoja.NumColumnas()) return;
        const ColCarac& col = Columna();
        const ColCarac* tam = ColTamano >= 1 && ColTamano <= ctx_.Hoja.NumColumnas()
                                  ? &ctx_.Hoja.Columnas[size_t(ColTamano)]
                                  : nullptr;
        const std::vector<FilaPeriodo> filas =
            LeeFilasPeriodo(RsDatos, col.Clave.trimmed(), tam ? tam->Clave.trimmed() : QString(),
                            ctx_.GrafParm.AgrupaAtr, col.Anali.trimmed() == "D");
        EntradaAlarmaAtr e;
        e.Punto = p;
        if (p >= 1 && size_t(p) < Res.Bits.size()) e.Bits = Res.Bits[size_t(p)];
        e.Tipo = Tipo();
        e.Col = &col;
        e.ColTam = tam;
        e.ClaveTamano = ctx_.GrafParm.ColTamano;
        e.Gp = &ctx_.GrafParm;
        e.Texto = [this](int item, int tabla) { return ctx_.Lang.T(item, tabla); };
        e.Fecha = [this](const QDateTime& d) { return FecLang(d, ctx_.Lang.Idioma, *ctx_.ui); };
        const InformeAlarma inf = ArmaAlarmaAtr(filas, AgrupaPeriodos(filas), e);
        if (!inf.Completo) return;
        AbreBitacora(*this, inf, automatico);
    } catch (const ErrorVB& x) {
        if (x.Numero() == 400 || x.Numero() == ado::err::SinFilaActual) return;
        ctx_.ui->Mensaje(TextoError("GrAtr. SacaAlarma.", x), mb::Critical);
    } catch (const std::exception& x) {
        ctx_.ui->Mensaje(TextoError("GrAtr. SacaAlarma.", x), mb::Critical);
    }
}

void GrAtr::Clic(double x) {
    if (x < XIzq || x > XUltimo) return;
    const int32_t p = PuntoEnX(x, Res.PuntosEje, XIzq, XDer);
    if (p < 1 || p > Res.g) return;
    if (!AbreConsulta(ColumnasConsulta())) return;
    SacaAlarma(p, false);
}

void GrAtr::Suelta(const QString& fuente, double x) {
    if (Columna().Anali.trimmed() != "A" || x < XIzq || x > XDer) return;
    const int32_t p = PuntoEnX(x, Res.PuntosEje, XIzq, XDer);
    if (!AbreConsulta(Columna().Clave.trimmed()) || fuente != "bFiltrar") return;
    // One sample per point: the p-th row with a value.
    const std::vector<FilaGVar> filas = LeeFilasGVar(RsDatos, Columna().Clave.trimmed());
    const std::vector<int32_t> muestra = MuestrasPunto(filas, 1, p);
    if (muestra.empty()) return;
    ctx_.SeleData.Filtro = FiltroSinMuestras(ctx_.SeleData.Filtro, muestra);
    Redibuja();
}

void GrAtr::FijaLimites() {
    if (Res.g < 1) return;
    const EntornoHoja e = EntornoHoja::De(ctx_, ctx_.CnxConf, ctx_.Usuario);
    FijarLimites(ctx_.Hoja, ColAbs, ctx_.SeleData.FechaIni, Res.LimiteInf, Res.LineaCentral, Res.LimiteSup, e);
}

bool GrAtr::eventFilter(QObject* o, QEvent* e) {
    if (o == G1 && e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton && !Graficas().ModoColor) {
            Clic(PaginaDe(G1, m->position()).x());
            return true;
        }
    } else if (o == G1 && e->type() == QEvent::Drop) {
        auto* d = static_cast<QDropEvent*>(e);
        d->acceptProposedAction();
        const QStringList formatos = d->mimeData()->formats();
        Suelta(formatos.isEmpty() ? QString() : QString::fromLatin1(d->mimeData()->data(formatos.front())),
               PaginaDe(G1, d->position()).x());
        return true;
    }
    return MarcoGrafica::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------

MinMax::MinMax(KstrContexto& ctx, QWidget* principal, int numero) : MarcoGrafica(ctx, principal, numero, 13, false) {
    setObjectName("MinMax");
    PreparaVentana(*this, ctx_, 51, [] { return QStringLiteral("MINMAX"); });
    for (QPushButton* b : {bFiltrar, bFijar}) b->hide();
    G1->setAcceptDrops(false);
    shpRGB->move(bFiltrar->x(), shpRGB->y());
    lblRGB->move(bFiltrar->x() + 48, lblRGB->y());
}

void MinMax::Dibuja(Salida& s) {
    try {
        MinMaxProc(s);
    } catch (const ErrorInformado&) {
        throw;
    } catch (const ErrorVB& e) {
        if (e.Numero() != ado::err::SinFilaActual) ctx_.ui->Mensaje(TextoError("MinMax. MinMaxProc.", e), mb::Exclamation);
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError("MinMax. MinMaxProc.", e), mb::Exclamation);
    }
}

void MinMax::MinMaxProc(Salida& s) {
    const ColCarac& col = Columna();
    ObjSalida& o = s.O();
    GrafParmRec& gp = ctx_.GrafParm;
    const QString anali = col.Anali.trimmed();
    if (anali != "V" && anali != "A") {
        o.ForeColor = 0;
        s.TextoIzq(0, 0, col.Clave.trimmed() + ": " + ctx_.Lang.T(26, 12));
        return;
    }
    PunteroOcupado ocupado(*ctx_.ui);
    TituloGraf = ctx_.Lang.Texto(gp.IdiomaGraf, 0, 51) + " " +
                 ctx_.Lang.Texto(gp.IdiomaGraf, col.Etapa.trimmed() == "C" ? 7 : 6, 51);
    if (!AbreConsulta(col.Clave.trimmed())) return;
    Filas = LeeFilasPeriodo(RsDatos, col.Clave.trimmed(), QString(), gp.AgrupaAtr, false);
    ++Dibujos;

    ParamMinMax p;
    p.Col = &col;
    p.Specs = &ctx_.Hoja.TablaSpecs;
    p.ColAbs = ColAbs;
    EspecPeriodo(ctx_, col, ColAbs, ColAbs, false, 1, p.EspSupMax, p.EspInfMin);
    Res = CalculaMinMax(Filas, p, gp);
    if (Res.g < 1) return;

    DibujaMinMax(s, Res, DibujoDe(*this, ctx_, s, col, Filas, TituloGraf, TituloGraf), gp);
}

bool MinMax::eventFilter(QObject* o, QEvent* e) {
    // No point to report: a left click counts only in colour-edit mode.
    if (o == G1 && e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton && !Graficas().ModoColor) return true;
    }
    return MarcoGrafica::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------

void RegistraGraficasAtributos(TablaGraficas& t) {
    t.Registra(8, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new MinMax(ctx, principal, numero);
    });
    for (int n : {10, 11, 12, 13})
        t.Registra(n, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
            return new GrAtr(ctx, principal, numero);
        });
}

}  // namespace kstr
