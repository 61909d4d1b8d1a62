#include "charts/MarcoGrafica.h"

#include "core/output/FuenteImpresion.h"
#include "core/settings/Configuracion.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/Lanzador.h"
#include "mainwin/SeleDato.h"
#include "platform/ErrorVB.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>

namespace kstr {

namespace {
// Geometry at design size, in pixels of 15 twips.
constexpr int kAncho = 692, kAlto = 491, kG1Ancho = 547, kG1Alto = 373, kBotonY = 404, kBoton = 42, kBotonAlto = 23;
const char* const kMime = "application/x-kstr-boton";

QString Consejo(const QString& t) { return " " + t + " "; }
QString RutaPaleta(const KstrContexto& ctx) { return ctx.Dir.DirParam + "ColoresV.ZUL"; }
}  // namespace

EstadoGraficas& Graficas() {
    static EstadoGraficas e;
    static const bool enlazada = [] {
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { Graficas().Printer.EndDoc(); });
        return true;
    }();
    (void)enlazada;
    return e;
}

SeleccionEncabezado SeleccionDe(const KstrContexto& ctx, const QString& titulo) {
    SeleccionEncabezado s;
    s.NombreEmpresa = ctx.NombreEmpresa;
    s.TituloGraf = titulo;
    s.Estacion = ctx.Estacion, s.Formato = ctx.Formato, s.Maquina = ctx.Maquina, s.Producto = ctx.Producto;
    s.DescEstacion = ctx.DescEstacion, s.DescFormato = ctx.DescFormato;
    s.DescMaquina = ctx.DescMaquina, s.DescProducto = ctx.DescProducto;
    return s;
}

ColumnaEncabezado ColumnaDe(const ColCarac& c) {
    ColumnaEncabezado r;
    r.Clave = c.Clave.trimmed();
    r.Desc = c.Desc;
    r.Unidad = c.Unidad;
    return r;
}

MarcoGrafica::MarcoGrafica(KstrContexto& ctx, QWidget* principal, int numero, int numPaleta, bool conML)
    : QWidget(principal, Qt::Window), NumPaleta(numPaleta), ctx_(ctx), principal_(principal) {
    setAttribute(Qt::WA_DeleteOnClose);
    Tag = int16_t(numero);
    setWindowTitle(ctx_.Lang.T(0, 27));
    resize(kAncho, kAlto);
    G1 = new CuadroImagen(this);
    G1->setObjectName("G1");
    G1->setGeometry(0, 0, kG1Ancho, kG1Alto);
    G1->setFocusPolicy(Qt::ClickFocus);
    G1->setAcceptDrops(true);
    G1->setMouseTracking(true);
    G1->installEventFilter(this);
    struct B {
        QPushButton** b;
        const char* nombre;
        int consejo;
        void (MarcoGrafica::*clic)();   // nullptr: a drag source
    };
    using M = MarcoGrafica;
    const B botones[] = {{&bSele, "bSele", 25, &M::bSele_Click},    {&bConf, "bConf", 5, &M::bConf_Click},
                         {&BColor, "BColor", 6, &M::BColor_Click},  {&BFuen, "BFuen", 7, &M::BFuen_Click},
                         {&BImpr, "BImpr", -1, &M::BImpr_Click},    {&BClip, "BClip", 9, &M::BClip_Click},
                         {&bFiltrar, "bFiltrar", 20, nullptr},      {&bML, "bML", 21, nullptr},
                         {&bFijar, "bFijar", 17, &M::bFijar_Click}};
    int x = 0;
    for (const B& b : botones) {
        *b.b = new QPushButton(this);
        (*b.b)->setObjectName(b.nombre);
        (*b.b)->setGeometry(x, kBotonY, kBoton, kBotonAlto);
        if (b.consejo >= 0) (*b.b)->setToolTip(Consejo(ctx_.Lang.T(b.consejo, 2)));
        if (b.clic) connect(*b.b, &QPushButton::clicked, this, b.clic);
        x += kBoton;
    }
    bSele->setText("...");
    bConf->setText("?");
    BColor->setText("RGB");
    BFuen->setText("A");
    BImpr->setText("P");
    BClip->setText("C");
    bFiltrar->setText("F");
    bML->setText("2L");
    QFont f("Tahoma");
    f.setPointSizeF(8.25);
    f.setBold(true);
    bML->setFont(f);
    bFijar->setText("=");
    bML->setVisible(conML);
    for (QPushButton* b : {bFiltrar, bML}) b->installEventFilter(this);
    shpRGB = new QFrame(this);
    shpRGB->setObjectName("shpRGB");
    shpRGB->setGeometry(392, kBotonY, 40, 22);
    shpRGB->setAutoFillBackground(true);
    shpRGB->hide();
    lblRGB = new QLabel("R:255 G:255 B:255", this);
    lblRGB->setObjectName("lblRGB");
    lblRGB->setFont(f);
    lblRGB->setGeometry(440, kBotonY + 4, 113, 17);
    lblRGB->hide();
    BImpr->setToolTip(Consejo(LeyendaHoja(ctx_.Lang, ctx_.ParamImpre, Graficas().Printer.DeviceName())));

    try {
        LeeFuente(ctx_.Cnx, windowTitle(), Fuente);
    } catch (const std::exception&) {
        Fuente = FuenteVentana{};   // no work database: the default font
    }
}

MarcoGrafica::~MarcoGrafica() { CierraConsulta(); }

const ColCarac& MarcoGrafica::Columna() const {
    static const ColCarac vacia;
    if (ColAbs < 1 || ColAbs > ctx_.Hoja.NumColumnas()) return vacia;
    return ctx_.Hoja.Columnas[size_t(ColAbs)];
}

void MarcoGrafica::Muestra() {
    Activada();
    AlFrente(this);
    Redibuja();
}

void MarcoGrafica::Activada() {
    shpRGB->setVisible(Graficas().ModoColor);
    lblRGB->setVisible(Graficas().ModoColor);
    BImpr->setToolTip(Consejo(LeyendaHoja(ctx_.Lang, ctx_.ParamImpre, Graficas().Printer.DeviceName())));
}

void MarcoGrafica::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Activada();
    QWidget::changeEvent(e);
}

void MarcoGrafica::Habilita() {
    const PoderUsu& p = ctx_.Poder;
    const bool historica = Columna().Etapa.trimmed() == "H";
    bSele->setEnabled(p.Selecciona);
    bFiltrar->setEnabled(p.Selecciona);
    bConf->setEnabled(p.ConfGraf);
    BImpr->setEnabled(p.Imprime);
    bML->setEnabled(p.ConfGraf && historica && !p.Monitor);
    bFijar->setEnabled(p.ConfGraf && historica);
}

void MarcoGrafica::Redibuja() {
    try {
        std::unique_ptr<ObjSalida> o = G1->Salida(true);
        o->EscalaPagina();
        try {
            LeePaleta(RutaPaleta(ctx_), NumPaleta, ctx_.Paleta, ctx_.GrafParm.Degradado);
        } catch (const std::exception&) {
        }
        AplicaFuente(Fuente, *o);
        Habilita();
        Salida s(ctx_);
        s.Obj = o.get();
        Dibuja(s);
        o->Termina();
    } catch (const ErrorInformado&) {
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(objectName() + ". GVarProc.\n\n" + QString::fromUtf8(e.what()), mb::Critical);
    }
    CierraConsulta();
}

void MarcoGrafica::G1_GotFocus() {
    if (ctx_.SaltaRedibujo) {
        ctx_.SaltaRedibujo = false;
        return;
    }
    Redibuja();
}

QString MarcoGrafica::ColumnasConsulta() const { return Columna().Clave.trimmed(); }

bool MarcoGrafica::AbreConsulta(const QString& columnas) {
    CierraConsulta();
    CursorHoja cursor;
    if (auto* w = qobject_cast<KSTRMain*>(principal_)) cursor = CursorDeHoja(*w);
    Ren = RangoRenglones(ctx_.RsHoja, ColAbs, cursor, ctx_.Hoja, ctx_.SeleData, ctx_.ui);
    return IniDataProcOK(columnas, ColAbs, 0, EntornoRangoDe(ctx_), CnxDatos, RsDatos);
}

void MarcoGrafica::CierraConsulta() {
    if (RsDatos.IsOpen()) RsDatos.Close();
    if (CnxDatos.State() != 0) CnxDatos.Close();
}

void MarcoGrafica::G1_MouseDown(Qt::MouseButton boton, double x, double y) {
    if (boton == Qt::RightButton) {
        if (y < 77) EditHead(ctx_.Dir.DirParam, *ctx_.ui);
        return;
    }
    if (Graficas().ModoColor) {
        if (EligeColor(*ctx_.ui, RutaPaleta(ctx_), ctx_.Paleta, ctx_.GrafParm.Degradado, Graficas().ColorFondo))
            Redibuja();
        return;
    }
    if (x < XIzq || x > XDer) return;
    const int32_t p = PuntoEnX(x, Eje(), XIzq, XDer);
    if (p > UltimoPunto() || !PuntoConDatos(p)) return;
    if (!AbreConsulta(ColumnasConsulta())) return;
    if (SacaAlarma) SacaAlarma(*this, p, false);
}

void MarcoGrafica::G1_MouseMove(double x, double y) {
    if (!Graficas().ModoColor) return;
    const QImage& im = G1->Imagen();
    const int px = int(x * im.width() / 640), py = int(y * im.height() / 480);
    if (!im.valid(px, py)) return;
    const QColor c = im.pixelColor(px, py);
    Graficas().ColorFondo = ColorVB(c);
    lblRGB->setText(QString("R:%1 G:%2 B:%3").arg(c.red()).arg(c.green()).arg(c.blue()));
    QPalette pal = shpRGB->palette();
    pal.setColor(QPalette::Window, c);
    shpRGB->setPalette(pal);
}

void MarcoGrafica::G1_DragDrop(const QString& fuente, double x, double y) {
    (void)y;
    if (x < XIzq || x > XDer) return;
    const int32_t p = PuntoEnX(x, Eje(), XIzq, XDer);
    if (p > UltimoPunto()) return;
    if (!AbreConsulta(ColumnasConsulta())) return;
    if (fuente != "bML" && fuente != "bFiltrar") return;
    SueltaEnPunto(fuente, p);
}

void MarcoGrafica::bSele_Click() {
    SeleDato d(ctx_, this);
    d.exec();
    ctx_.SaltaRedibujo = false;
    Redibuja();
}

void MarcoGrafica::bConf_Click() {
    if (!Opciones) return;
    Opciones(*this);
    ctx_.SaltaRedibujo = false;
    Redibuja();
}

void MarcoGrafica::BColor_Click() {
    EstadoGraficas& g = Graficas();
    g.ModoColor = !g.ModoColor;
    shpRGB->setVisible(g.ModoColor);
    lblRGB->setVisible(g.ModoColor);
    if (g.ModoColor) {
        g.BrilloGuardado = ctx_.GrafParm.Degradado;
        ctx_.GrafParm.Degradado = 0;
    } else {
        SolicitudEntrada s;
        s.titulo = ctx_.Lang.T(0, 7);
        s.prompt = ctx_.Lang.T(1, 7);
        s.predeterminado = QString::number(g.BrilloGuardado);
        const ResultadoEntrada r = ctx_.ui->Entrada(s);
        ctx_.GrafParm.Degradado = r.texto.trimmed().isEmpty() ? 0 : int16_t(std::clamp(ValNum(r.texto), -100.0, 100.0));
    }
    try {
        GrabaPaleta(RutaPaleta(ctx_), NumPaleta, ctx_.Paleta, ctx_.GrafParm.Degradado);
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(QString::fromUtf8(e.what()), mb::Exclamation);
    }
    Redibuja();
}

void MarcoGrafica::BFuen_Click() {
    if (EligeFuente(*ctx_.ui, Fuente)) {
        try {
            GrabaFuente(ctx_.Cnx, windowTitle(), Fuente);
        } catch (const std::exception& e) {
            ctx_.ui->Mensaje(QString::fromUtf8(e.what()), mb::Exclamation);
        }
    }
    ctx_.SaltaRedibujo = false;
    Redibuja();
}

void MarcoGrafica::BImpr_Click() {
    EstadoGraficas& g = Graficas();
    bool terminar = false;
    try {
        g.Printer.Carpeta = ctx_.Dir.DirCCC;
        const CeldaImpresion c = SiguienteCelda(ctx_.ParamImpre);
        // Back at the first cell with a page under way (the page is not ended after its
        // last cell): the chart goes on a new page, never over an earlier one.
        if (c.celda == 1 && g.Printer.Abierta()) g.Printer.NewPage();
        ObjSalida& o = g.Printer.Salida();
        AplicaCelda(o, c);
        FuenteImpresora(Fuente, o);
        const PaletaRec pantalla = ctx_.Paleta;
        const int16_t brillo = ctx_.GrafParm.Degradado;
        if (ctx_.ParamImpre.ColorByN) LeePaleta(RutaPaleta(ctx_), 0, ctx_.Paleta, ctx_.GrafParm.Degradado);
        Salida s(ctx_);
        s.Obj = &o;
        s.Imprimiendo = true;
        Dibuja(s);
        ctx_.Paleta = pantalla;
        ctx_.GrafParm.Degradado = brillo;
        terminar = c.celda >= ctx_.ParamImpre.Graficas && ctx_.ParamImpre.Avanzar;
    } catch (const ErrorInformado&) {
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(objectName() + ". BImpr.\n\n" + QString::fromUtf8(e.what()), mb::Critical);
    }
    CierraConsulta();
    if (terminar) TerminaImpresion();
    BImpr->setToolTip(Consejo(LeyendaHoja(ctx_.Lang, ctx_.ParamImpre, g.Printer.DeviceName())));
}

void MarcoGrafica::TerminaImpresion() {
    const QString archivo = Graficas().Printer.EndDoc();
    if (!archivo.isEmpty()) ctx_.ui->MensajeTemporal(ctx_.Lang.T(50, 27) + "\n" + archivo, mb::Information, 4);
}

void MarcoGrafica::BClip_Click() {
    QClipboard* c = QApplication::clipboard();
    c->clear();
    c->setImage(G1->Imagen());
}

void MarcoGrafica::bFijar_Click() {
    if (!AbreConsulta(ColumnasConsulta())) return;
    try {
        FijaLimites();
    } catch (const ErrorInformado&) {
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(objectName() + ". bFijar.\n\n" + QString::fromUtf8(e.what()), mb::Critical);
    }
    CierraConsulta();
}

void MarcoGrafica::resizeEvent(QResizeEvent*) {
    if (width() > 15) G1->resize(width() - 15, G1->height());
    if (height() > 64) {
        G1->resize(G1->width(), height() - 64);
        for (QWidget* b : {static_cast<QWidget*>(bSele), static_cast<QWidget*>(bConf), static_cast<QWidget*>(BColor),
                           static_cast<QWidget*>(BFuen), static_cast<QWidget*>(BImpr), static_cast<QWidget*>(BClip),
                           static_cast<QWidget*>(bFiltrar), static_cast<QWidget*>(bML), static_cast<QWidget*>(bFijar),
                           static_cast<QWidget*>(shpRGB)})
            b->move(b->x(), height() - 63);
        lblRGB->move(lblRGB->x(), height() - 59);
        if (isVisible()) Redibuja();
    }
    ctx_.SaltaRedibujo = true;
}

void MarcoGrafica::closeEvent(QCloseEvent* e) {
    if (Graficas().ModoColor) BColor_Click();
    // The last chart window takes the page under way to its file.
    bool otra = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && qobject_cast<MarcoGrafica*>(w)) otra = true;
    if (!otra) TerminaImpresion();
    QWidget::closeEvent(e);
}

QPointF MarcoGrafica::Pagina(const QPointF& px) const {
    return {px.x() * 640.0 / std::max(1, G1->width()), px.y() * 480.0 / std::max(1, G1->height())};
}

bool MarcoGrafica::eventFilter(QObject* o, QEvent* e) {
    if (o == G1) {
        switch (e->type()) {
        case QEvent::FocusIn: G1_GotFocus(); break;
        case QEvent::MouseButtonDblClick: Redibuja(); return true;
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPointF p = Pagina(m->position());
            G1_MouseDown(m->button(), p.x(), p.y());
            return true;
        }
        case QEvent::MouseMove: {
            const QPointF p = Pagina(static_cast<QMouseEvent*>(e)->position());
            G1_MouseMove(p.x(), p.y());
            break;
        }
        case QEvent::DragEnter: {
            auto* d = static_cast<QDragEnterEvent*>(e);
            if (d->mimeData()->hasFormat(kMime)) d->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            const QPointF p = Pagina(d->position());
            d->acceptProposedAction();
            G1_DragDrop(QString::fromLatin1(d->mimeData()->data(kMime)), p.x(), p.y());
            return true;
        }
        default: break;
        }
    } else if (o == bFiltrar || o == bML) {
        auto* b = static_cast<QPushButton*>(o);
        if (e->type() == QEvent::MouseButtonPress) {
            inicioArrastre_ = static_cast<QMouseEvent*>(e)->position().toPoint();
        } else if (e->type() == QEvent::MouseMove && b->isEnabled()) {
            auto* m = static_cast<QMouseEvent*>(e);
            if ((m->buttons() & Qt::LeftButton) &&
                (m->position().toPoint() - inicioArrastre_).manhattanLength() >= QApplication::startDragDistance()) {
                auto* datos = new QMimeData;
                datos->setData(kMime, b->objectName().toLatin1());
                auto* d = new QDrag(b);
                d->setMimeData(datos);
                b->setDown(false);
                d->exec(Qt::CopyAction);
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace kstr
