#include "charts/ArcoIris.h"

#include "charts/ArcoIrisDibujo.h"
#include "charts/DialGVar.h"
#include "charts/Gr3D.h"
#include "charts/RutaAlarma.h"
#include "core/base/Rutinas.h"
#include "core/sheet/HistoriaLimites.h"
#include "platform/ado/Error.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace kstr {

ArcoIris::ArcoIris(KstrContexto& ctx, QWidget* principal, int numero) : MarcoGrafica(ctx, principal, numero, 14, false) {
    setObjectName("ArcoIris");
    setWindowTitle(ctx_.Lang.Texto(ctx_.GrafParm.IdiomaGraf, 0, 52));
    for (QPushButton* b : {bFiltrar, bML, bFijar}) b->hide();
    bSele->setToolTip(ctx_.Lang.T(25, 2) + " ");
    shpRGB->move(272, shpRGB->y());
    lblRGB->move(328, lblRGB->y());
    disconnect(bConf, &QPushButton::clicked, this, nullptr);
    connect(bConf, &QPushButton::clicked, this, &ArcoIris::bConf_Click);
    try {
        LeeFuente(ctx_.Cnx, windowTitle(), Fuente);
    } catch (const std::exception&) {
        Fuente = FuenteVentana{};
    }
}

QString ArcoIris::ColumnasConsulta() const { return ColumnasConEtiqueta(ctx_, Columna()); }

void ArcoIris::bConf_Click() {
    DialGVar d(ctx_, this);
    d.TipGra = "ARCOIRIS";
    d.ColAbs = ColAbs;
    d.exec();
    ctx_.SaltaRedibujo = false;
    Redibuja();
}

void ArcoIris::Dibuja(Salida& s) {
    const ColCarac& col = Columna();
    const QString clave = col.Clave.trimmed();
    ObjSalida& o = s.O();
    if (col.Anali.trimmed() != "V" || col.Limit.trimmed() != "B") {
        o.ForeColor = 0;
        s.TextoIzq(0, 0,
                   clave + ": " + (col.Anali.trimmed() != "V" ? ctx_.Lang.T(24, 12) : ctx_.Lang.T(1, 52)));
        return;
    }
    PunteroOcupado ocupado(*ctx_.ui);
    GrafParmRec& gp = ctx_.GrafParm;
    // The limits in force at the end of the selection as it stands before the slice is read.
    const QDateTime fin = ctx_.SeleData.FechaFin;
    const double lie = LInfE(ctx_.Hoja.TablaSpecs, ColAbs, fin), lse = LSupE(ctx_.Hoja.TablaSpecs, ColAbs, fin);
    const QString columnas = ColumnasConsulta();
    if (!AbreConsulta(columnas)) return;
    const qsizetype coma = columnas.indexOf(',');
    Filas = LeeFilasGVar(RsDatos, clave, coma > 0 ? columnas.mid(coma + 1) : QString());
    ++Dibujos;
    Res = CalculaArcoIris(Filas, lie, lse);
    if (Res.Impar && !ctx_.Poder.Monitor) {
        ctx_.ui->MensajeTemporal(ctx_.Lang.T(26, 27), mb::Information, 2);
        ctx_.SaltaRedibujo = true;
    }
    if (Res.NumPares() < 1) return;

    DibujoArcoIris d;
    d.Filas = &Filas;
    d.Col = &col;
    d.Monitor = !s.Imprimiendo && ctx_.Poder.Monitor;
    d.Claves << QString();
    for (int i = 1; i <= ctx_.Hoja.NumColumnas(); ++i) d.Claves << ctx_.Hoja.Columnas[size_t(i)].Clave.trimmed();
    const QString titulo = ctx_.Lang.Texto(gp.IdiomaGraf, 0, 52);
    d.Encabezado = [&] {
        HeadGraf(s, Fuente, SeleccionDe(ctx_, titulo), ColumnaDe(col), 0, ctx_.SeleData, ctx_.Dir.DirParam);
    };
    DibujaArcoIris(s, Res, d, gp);
    if (s.Imprimiendo) return;
    const DisposicionArcoIris g = DisposicionArcoIris::De(d.Monitor);
    XIzq = g.XIzq;
    XDer = g.XDer;
    // The newest pair's alarm is reported after every screen draw, whatever the options say.
    if (Res.CodigoUltimo() > 0) SacaAlarma(Res.NumPares(), true);
}

void ArcoIris::Clic(double x) {
    if (x < XIzq || x > XDer) return;
    const int32_t q = PuntoEnX(x, Res.PuntosEje, XIzq, XDer);
    if (q < 1 || q > Res.NumPares()) return;
    if (!AbreConsulta(ColumnasConsulta())) return;
    SacaAlarma(q, false);
}

void ArcoIris::SacaAlarma(int32_t q, bool automatico) {
    try {
        if (ColAbs < 1 || ColAbs > ctx_.Hoja.NumColumnas()) return;
        const ColCarac& col = Columna();
        const std::vector<FilaAlarma> filas = LeeFilasAlarma(RsDatos, col.Clave.trimmed());
        // A pair is read as a subgroup of two: its samples, mean, range and deviation.
        ColCarac par = col;
        par.TSubG = 2;
        EntradaAlarma e;
        e.Punto = q;
        e.Col = &par;
        e.Gp = &ctx_.GrafParm;
        e.RenIni = Ren.RenIni;
        e.Texto = [this](int item, int tabla) { return ctx_.Lang.T(item, tabla); };
        e.Fecha = [this](const QDateTime& d) { return FecLang(d, ctx_.Lang.Idioma, *ctx_.ui); };
        InformeAlarma inf = ArmaAlarma(filas, e);
        if (!inf.Completo) return;
        const int codigo = q >= 1 && q <= Res.NumPares() ? Res.Pares[size_t(q)].Decision.Codigo : 0;
        inf.Alarma = TextoAlarmaArcoIris(codigo, e.Texto);
        inf.Reaccion = ReaccionArcoIris(codigo, col);
        AbreBitacora(*this, inf, automatico);
    } catch (const ErrorVB& x) {
        if (x.Numero() == 400 || x.Numero() == ado::err::SinFilaActual) return;
        ctx_.ui->Mensaje(TextoError(objectName() + ". SacaAlarma.", x), mb::Critical);
    } catch (const std::exception& x) {
        ctx_.ui->Mensaje(TextoError(objectName() + ". SacaAlarma.", x), mb::Critical);
    }
}

bool ArcoIris::eventFilter(QObject* o, QEvent* e) {
    // A left click outside colour-edit mode picks a pair across this chart's own plot.
    if (o == G1 && e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton && !Graficas().ModoColor) {
            Clic(m->position().x() * 640.0 / std::max(1, G1->width()));
            return true;
        }
    }
    return MarcoGrafica::eventFilter(o, e);
}

void RegistraArcoIris(TablaGraficas& t) {
    t.Registra(9, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new ArcoIris(ctx, principal, numero);
    });
}

}  // namespace kstr
