#include "analysis/capability/HabilCol.h"

#include "analysis/capability/DialHabi.h"
#include "charts/MarcoGrafica.h"
#include "mainwin/Aviso2.h"
#include "mainwin/HojaVentanaProc.h"
#include "mainwin/Lanzador.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace kstr {

namespace {
constexpr int kNumero = 19;
}  // namespace

HabilCol::HabilCol(KstrContexto& ctx, QWidget* principal)
    : MarcoAnalisis(ctx, principal, kNumero, *EntradaAnalisisDe("HabilCol")) {}

void HabilCol::Muestra() {
    if (isVisible()) {
        AlFrente(this);
        return;
    }
    MarcoAnalisis::Muestra();
}

void HabilCol::G1_GotFocus() {
    if (calculando_) return;
    MarcoAnalisis::G1_GotFocus();
}

bool HabilCol::AbreOpciones() {
    DialHabi d(ctx_, this);
    d.exec();
    return true;
}

void HabilCol::Dibuja(Salida& s) {
    if (calculando_) return;
    ++Dibujos;
    const int idioma = ctx_.GrafParm.IdiomaGraf;
    const QString titulo = ctx_.Lang.Texto(idioma, 0, 47);
    AjustaAlcance(ctx_.ListaFormatos, ctx_.Formato);
    AjustaAlcance(ctx_.ListaMaquinas, ctx_.Maquina);
    AjustaAlcance(ctx_.ListaProductos, ctx_.Producto);

    EntornoHabil e;
    e.Hoja = EntornoDe(ctx_);
    e.GrafParm = &ctx_.GrafParm;
    e.SeleData = &ctx_.SeleData;
    e.Formatos = ctx_.ListaFormatos, e.Maquinas = ctx_.ListaMaquinas, e.Productos = ctx_.ListaProductos;
    e.Avance = [this](const QString& t) {
        lblProc->setText(t);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    Periodos = PeriodosDe(ctx_.SeleData);
    Global = OpcionesHabil::De(ctx_.GrafParm).Global;
    {
        PunteroOcupado ocupado(*ctx_.ui);
        calculando_ = true;
        struct Fin {
            HabilCol& w;
            ~Fin() { w.calculando_ = false; }
        } fin{*this};
        Res = ResultadoHabil();
        Res = CalculaHabil(e);
    }
    lblProc->clear();
    if (redimensionar_ || cerrar_) {
        // What came while walking, once the drawing is over.
        QTimer::singleShot(0, this, [this] {
            if (cerrar_) return void(close());
            redimensionar_ = false;
            MarcoAnalisis::resizeEvent(nullptr);
        });
    }
    if (!Res.HayFormato) return;

    DibujoHabil d;
    d.Idioma = idioma;
    d.Global = Global;
    d.FueraCtrl = ctx_.GrafParm.HabFuera != 0;
    d.Periodos = Periodos;
    int banderas = 0;
    if (ctx_.NumFormatos() > 1) banderas |= cabecera::TodosFormatos;
    if (ctx_.NumMaquinas() > 1) banderas |= cabecera::TodasMaquinas;
    if (ctx_.NumProductos() > 1) banderas |= cabecera::TodosProductos;
    d.Encabezado = [&] { HeadGraf(s, Fuente, SeleccionDe(ctx_, titulo), ColumnaEncabezado{}, banderas, ctx_.SeleData, ctx_.Dir.DirParam); };
    DibujaHabil(s, Res, d);
}

void HabilCol::ClicEnPagina(double x, double y) {
    if (calculando_) return;
    const std::optional<SegmentoHabil> g = SegmentoEn(Res, x, y);
    if (!g) return;
    const ListaHabil l = ListaSegmento(Res, *g, Periodos, Global, ctx_.Lang);
    Aviso2 a(this);
    a.Titulo = l.Titulo;
    a.Mensaje = l.Mensaje;
    a.exec();
    ctx_.SaltaRedibujo = true;
}

void HabilCol::resizeEvent(QResizeEvent* e) {
    if (calculando_) {
        redimensionar_ = true;
        return;
    }
    MarcoAnalisis::resizeEvent(e);
}

void HabilCol::closeEvent(QCloseEvent* e) {
    if (calculando_) {
        cerrar_ = true;
        e->ignore();
        return;
    }
    MarcoAnalisis::closeEvent(e);
}

bool HabilCol::eventFilter(QObject* o, QEvent* e) {
    if (calculando_ && o == G1) {
        switch (e->type()) {
        case QEvent::FocusIn:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonPress: return true;
        default: break;
        }
    }
    return MarcoAnalisis::eventFilter(o, e);
}

void MuestraHabilCol(KstrContexto& ctx, QWidget* principal) {
    QPointer<HabilCol> w = new HabilCol(ctx, principal);
    w->setWindowModality(Qt::ApplicationModal);
    ColocaBajoBarras(w, principal);
    QEventLoop bucle;
    QObject::connect(w, &QObject::destroyed, &bucle, &QEventLoop::quit);
    w->Muestra();
    if (w) bucle.exec();
}

void RegistraHabilCol(TablaGraficas& t) { t.RegistraModal(kNumero, MuestraHabilCol); }

}  // namespace kstr
