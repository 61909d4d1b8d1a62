#include "charts/EWMA.h"

#include "charts/DialEWMA.h"
#include "charts/EWMADibujo.h"
#include "charts/RutaAlarma.h"

#include <QLabel>
#include <QPushButton>

namespace kstr {

QString ColumnasConEtiqueta(KstrContexto& ctx, const ColCarac& col) {
    QString c = col.Clave.trimmed();
    GrafParmRec& gp = ctx.GrafParm;
    if (gp.Etiqueta.trimmed() == "C") {
        if (gp.ColEtiqueta < 1 || gp.ColEtiqueta > ctx.Hoja.NumColumnas()) gp.ColEtiqueta = 1;
        const QString e = ctx.Hoja.Columnas[size_t(gp.ColEtiqueta)].Clave.trimmed();
        if (!e.isEmpty() && e != c) c += "," + e;
    }
    return c;
}

QStringList ClavesColumnas(const KstrContexto& ctx) {
    QStringList l{QString()};
    for (int i = 1; i <= ctx.Hoja.NumColumnas(); ++i) l << ctx.Hoja.Columnas[size_t(i)].Clave.trimmed();
    return l;
}

void PreparaVentanaSinArrastres(MarcoGrafica& w, KstrContexto& ctx, int tabla, const std::function<void()>& opciones) {
    // Only selection, options, colours, font, print and clipboard; the readout moves left.
    w.bFiltrar->hide();
    w.bFijar->hide();
    w.shpRGB->move(w.bFiltrar->x() + 20, w.shpRGB->y());
    w.lblRGB->move(w.shpRGB->x() + 48, w.lblRGB->y());
    w.setWindowTitle(ctx.Lang.T(0, tabla));
    try {
        LeeFuente(ctx.Cnx, w.windowTitle(), w.Fuente);   // the font is kept under the caption
    } catch (const std::exception&) {
        w.Fuente = FuenteVentana{};
    }
    QObject::disconnect(w.bConf, &QPushButton::clicked, &w, nullptr);
    QObject::connect(w.bConf, &QPushButton::clicked, &w, [&w, &ctx, opciones] {
        opciones();
        ctx.SaltaRedibujo = false;
        w.Redibuja();
    });
}

EWMA::EWMA(KstrContexto& ctx, QWidget* principal, int numero) : MarcoGrafica(ctx, principal, numero, 2, false) {
    setObjectName("EWMA");
    PreparaVentanaSinArrastres(*this, ctx_, 57, [this] {
        DialEWMA d(ctx_, this);
        d.ColAbs = ColAbs;
        d.exec();
    });
}

QString EWMA::ColumnasConsulta() const { return ColumnasConEtiqueta(ctx_, Columna()); }

void EWMA::Dibuja(Salida& s) {
    const ColCarac& col = Columna();
    ObjSalida& o = s.O();
    Res.HayDatos = false, Res.Puntos = Res.m = 0;
    if (col.Anali.trimmed() != "V") {
        o.ForeColor = 0;
        s.TextoIzq(0, 0, col.Clave.trimmed() + ": " + ctx_.Lang.T(24, 12));
        return;
    }
    PunteroOcupado ocupado(*ctx_.ui);
    const bool individuales = std::max<int>(1, col.TSubG) == 1;
    TituloGraf = ctx_.Lang.Texto(ctx_.GrafParm.IdiomaGraf, 0, 57) + ". " + (individuales ? "I-Rm." : "X-R.");
    const QString columnas = ColumnasConsulta();
    if (!AbreConsulta(columnas)) return;
    const qsizetype coma = columnas.indexOf(',');
    Filas = LeeFilasGVar(RsDatos, col.Clave.trimmed(), coma > 0 ? columnas.mid(coma + 1) : QString());
    ++Dibujos;

    ParamEWMA p;
    p.Col = &col;
    p.Specs = &ctx_.Hoja.TablaSpecs;
    p.ColAbs = ColAbs;
    p.FechaFin = ctx_.SeleData.FechaFin;
    p.RenFin = Ren.RenFin;
    CalculaEWMA(Filas, p, ctx_.GrafParm, Res);
    if (Res.Incompleto && !ctx_.Poder.Monitor) {
        ctx_.SaltaRedibujo = true;
        ctx_.ui->MensajeTemporal(ctx_.Lang.T(26, 57), mb::Information, 2);
    }
    if (!Res.HayDatos) {
        o.ForeColor = s.Color(10);
        o.Imprime(ctx_.Lang.T(27, 57));
        return;
    }

    DibujoEWMA d;
    d.Filas = &Filas;
    d.Col = &col;
    d.Monitor = !s.Imprimiendo && ctx_.Poder.Monitor;
    d.Claves = ClavesColumnas(ctx_);
    d.Encabezado = [&] {
        HeadGraf(s, Fuente, SeleccionDe(ctx_, TituloGraf), ColumnaDe(col), 0, ctx_.SeleData, ctx_.Dir.DirParam);
    };
    DibujaEWMA(s, Res, d, ctx_.GrafParm);

    // The automatic check looks at the newest complete point.
    if (!s.Imprimiendo) {
        const int32_t q = PuntoAlarmaEWMA(Res, col.CpMin);
        if (q > 0 && ctx_.GrafParm.UltimoPunto && MarcoGrafica::SacaAlarma) MarcoGrafica::SacaAlarma(*this, q, true);
    }
}

void SacaAlarma(EWMA& w, int32_t p, bool automatico) {
    KstrContexto& ctx = w.Contexto();
    EntradaAlarma e;
    e.Punto = p;
    if (p >= 1 && p <= w.Res.Puntos) {
        e.Bits1 = w.Res.Bits(p, 1);
        e.Bits2 = w.Res.Bits(p, 2);
    }
    e.Tag = 1;   // the range panel is always the ranges'
    e.SangraTitulos = false;
    // The texts the report takes of the variables chart's table come from the EWMA chart's.
    e.Texto = [&ctx](int item, int tabla) { return ctx.Lang.T(item, tabla == 27 ? 57 : tabla); };
    MuestraAlarma(w, e, automatico);
}

void RegistraEWMA(TablaGraficas& t) {
    t.Registra(6, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new EWMA(ctx, principal, numero);
    });
    auto antes = MarcoGrafica::SacaAlarma;
    MarcoGrafica::SacaAlarma = [antes](MarcoGrafica& m, int32_t p, bool automatico) {
        if (auto* e = dynamic_cast<EWMA*>(&m)) SacaAlarma(*e, p, automatico);
        else if (antes) antes(m, p, automatico);
    };
}

}  // namespace kstr
