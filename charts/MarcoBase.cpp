#include "charts/MarcoBase.h"

#include "charts/GVarDibujo.h"
#include "core/output/FuenteImpresion.h"
#include "core/settings/Configuracion.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/Lanzador.h"
#include "mainwin/SeleDato.h"
#include "platform/ErrorVB.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace kstr {

namespace {
// Geometry at design size, in pixels of 15 twips.
constexpr int kAncho = 692, kAlto = 491, kG1Ancho = 547, kG1Alto = 373, kBotonY = 404, kBoton = 42, kBotonAlto = 23;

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

MarcoBase::MarcoBase(KstrContexto& ctx, QWidget* principal, int numero, int numPaleta, const QString& titulo)
    : QWidget(principal, Qt::Window), NumPaleta(numPaleta), ctx_(ctx), principal_(principal) {
    setAttribute(Qt::WA_DeleteOnClose);
    Tag = int16_t(numero);
    setWindowTitle(titulo);
    resize(kAncho, kAlto);
    G1 = new CuadroImagen(this);
    G1->setObjectName("G1");
    G1->setGeometry(0, 0, kG1Ancho, kG1Alto);
    G1->setFocusPolicy(Qt::ClickFocus);
    G1->setAcceptDrops(true);
    G1->setMouseTracking(true);
    G1->installEventFilter(this);

    QFont f("Tahoma");
    f.setPointSizeF(8.25);
    f.setBold(true);
    shpRGB = new QFrame(this);
    shpRGB->setObjectName("shpRGB");
    shpRGB->setAutoFillBackground(true);
    shpRGB->hide();
    lblRGB = new QLabel("R:255 G:255 B:255", this);
    lblRGB->setObjectName("lblRGB");
    lblRGB->setFont(f);
    lblRGB->hide();

    using M = MarcoBase;
    struct B {
        QPushButton** b;
        const char* nombre;
        int consejo;
        const char* texto;
        void (MarcoBase::*clic)();
    };
    const B botones[] = {{&bSele, "bSele", 25, "...", &M::bSele_Click}, {&bConf, "bConf", 5, "?", &M::bConf_Click},
                         {&BColor, "BColor", 6, "RGB", &M::BColor_Click}, {&BFuen, "BFuen", 7, "A", &M::BFuen_Click},
                         {&BImpr, "BImpr", -1, "P", &M::BImpr_Click},     {&BClip, "BClip", 9, "C", &M::BClip_Click}};
    for (const B& b : botones) {
        *b.b = AgregaBoton(b.nombre, b.consejo, QString::fromLatin1(b.texto));
        connect(*b.b, &QPushButton::clicked, this, b.clic);
    }
    BImpr->setToolTip(Consejo(LeyendaHoja(ctx_.Lang, ctx_.ParamImpre, Graficas().Printer.DeviceName())));

    try {
        LeeFuente(ctx_.Cnx, windowTitle(), Fuente);
    } catch (const std::exception&) {
        Fuente = FuenteVentana{};   // no work database: the default font
    }
}

MarcoBase::~MarcoBase() { CierraConsulta(); }

QPushButton* MarcoBase::AgregaBoton(const char* nombre, int consejo, const QString& texto) {
    auto* b = new QPushButton(texto, this);
    b->setObjectName(nombre);
    if (consejo >= 0) b->setToolTip(Consejo(ctx_.Lang.T(consejo, 2)));
    AgregaEnFila(b, kBoton);
    return b;
}

void MarcoBase::AgregaEnFila(QWidget* w, int ancho) {
    w->setGeometry(xFila_, fila_.empty() ? kBotonY : fila_.front()->y(), ancho, kBotonAlto);
    xFila_ += ancho;
    fila_.push_back(w);
    ColocaMuestra();
}

void MarcoBase::ColocaMuestra() {
    const int y = fila_.empty() ? kBotonY : fila_.front()->y();
    shpRGB->setGeometry(xFila_ + 14, y, 40, 22);
    lblRGB->setGeometry(xFila_ + 62, y + 4, 113, 17);
}

const ColCarac& MarcoBase::Columna() const {
    static const ColCarac vacia;
    if (ColAbs < 1 || ColAbs > ctx_.Hoja.NumColumnas()) return vacia;
    return ctx_.Hoja.Columnas[size_t(ColAbs)];
}

void MarcoBase::Muestra() {
    // Showing a new window resizes it, and the resize draws: the window draws once.
    const bool elige = !mostrada_ && ctx_.Poder.ConfGraf && !ctx_.Poder.Monitor && ComparaConsigo();
    mostrada_ = true;
    const long antes = dibujos_;
    Activada();
    eligiendo_ = elige;
    AlFrente(this);
    if (elige) {
        struct Fin {
            bool& b;
            ~Fin() { b = false; }
        } fin{eligiendo_};
        AbreOpciones();
    }
    if (dibujos_ == antes) Redibuja();
}

void MarcoBase::Activada() {
    shpRGB->setVisible(Graficas().ModoColor);
    lblRGB->setVisible(Graficas().ModoColor);
    BImpr->setToolTip(Consejo(LeyendaHoja(ctx_.Lang, ctx_.ParamImpre, Graficas().Printer.DeviceName())));
}

void MarcoBase::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Activada();
    QWidget::changeEvent(e);
}

void MarcoBase::Habilita() {
    const PoderUsu& p = ctx_.Poder;
    bSele->setEnabled(p.Selecciona);
    bConf->setEnabled(p.ConfGraf);
    BImpr->setEnabled(p.Imprime);
}

void MarcoBase::Redibuja() {
    if (eligiendo_) return;
    ++dibujos_;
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
        DibujaPagina(s);
        o->Termina();
    } catch (const ErrorInformado&) {
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(objectName() + ". " + NombreDibujo() + ".\n\n" + QString::fromUtf8(e.what()), mb::Critical);
    }
    CierraConsulta();
    TrasDibujo();
}

void MarcoBase::G1_GotFocus() {
    if (ctx_.SaltaRedibujo) {
        ctx_.SaltaRedibujo = false;
        return;
    }
    Redibuja();
}

bool MarcoBase::AbreConsulta(const QString& columnas) {
    CierraConsulta();
    CursorHoja cursor;
    if (auto* w = qobject_cast<KSTRMain*>(principal_)) cursor = CursorDeHoja(*w);
    Ren = RangoRenglones(ctx_.RsHoja, ColAbs, cursor, ctx_.Hoja, ctx_.SeleData, ctx_.ui);
    return IniDataProcOK(columnas, ColAbs, 0, EntornoRangoDe(ctx_), CnxDatos, RsDatos, &SinFilas);
}

QString MarcoBase::ClavePagina() const { return Columna().Clave; }

void MarcoBase::DibujaPagina(Salida& s) {
    SinFilas = false;
    Dibuja(s);
    if (SinFilas) LineaPaginaVacia(s, ClavePagina(), MotivoPaginaVacia(0, 1));
}

void MarcoBase::CierraConsulta() {
    if (RsDatos.IsOpen()) RsDatos.Close();
    if (CnxDatos.State() != 0) CnxDatos.Close();
}

void MarcoBase::G1_MouseDown(Qt::MouseButton boton, double x, double y) {
    if (boton == Qt::RightButton) {
        if (y < 77) EditHead(ctx_.Dir.DirParam, *ctx_.ui);
        return;
    }
    if (Graficas().ModoColor) {
        if (EligeColor(*ctx_.ui, RutaPaleta(ctx_), ctx_.Paleta, ctx_.GrafParm.Degradado, Graficas().ColorFondo))
            Redibuja();
        return;
    }
    ClicEnPagina(x, y);
}

void MarcoBase::G1_MouseMove(double x, double y) {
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

void MarcoBase::bSele_Click() {
    SeleDato d(ctx_, this);
    d.exec();
    ctx_.SaltaRedibujo = false;
    Redibuja();
}

void MarcoBase::bConf_Click() {
    if (!AbreOpciones()) return;
    ctx_.SaltaRedibujo = false;
    Redibuja();
}

void MarcoBase::BColor_Click() {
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

void MarcoBase::BFuen_Click() {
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

void MarcoBase::BImpr_Click() {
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
        if (ctx_.ParamImpre.ColorByN) {
            LeePaleta(RutaPaleta(ctx_), 0, ctx_.Paleta, ctx_.GrafParm.Degradado);
            PaletaBlancoNegro(ctx_.Paleta);
        }
        Salida s(ctx_);
        s.Obj = &o;
        s.Imprimiendo = true;
        try {
            DibujaPagina(s);
        } catch (...) {
            ctx_.Paleta = pantalla;
            ctx_.GrafParm.Degradado = brillo;
            throw;
        }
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

void MarcoBase::TerminaImpresion() {
    const QString archivo = Graficas().Printer.EndDoc();
    if (!archivo.isEmpty()) ctx_.ui->MensajeTemporal(ctx_.Lang.T(50, 27) + "\n" + archivo, mb::Information, 4);
}

void MarcoBase::BClip_Click() {
    QClipboard* c = QApplication::clipboard();
    c->clear();
    c->setImage(G1->Imagen());
}

void MarcoBase::resizeEvent(QResizeEvent*) {
    if (width() > 15) G1->resize(width() - 15, G1->height());
    if (height() > 64) {
        G1->resize(G1->width(), height() - 64);
        for (QWidget* b : fila_) b->move(b->x(), height() - 63);
        shpRGB->move(shpRGB->x(), height() - 63);
        lblRGB->move(lblRGB->x(), height() - 59);
        if (isVisible()) Redibuja();
    }
    ctx_.SaltaRedibujo = true;
}

void MarcoBase::closeEvent(QCloseEvent* e) {
    if (Graficas().ModoColor) BColor_Click();
    // The last chart or analysis window takes the page under way to its file.
    bool otra = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && qobject_cast<MarcoBase*>(w)) otra = true;
    if (!otra) TerminaImpresion();
    QWidget::closeEvent(e);
}

QPointF MarcoBase::Pagina(const QPointF& px) const {
    return {px.x() * 640.0 / std::max(1, G1->width()), px.y() * 480.0 / std::max(1, G1->height())};
}

bool MarcoBase::eventFilter(QObject* o, QEvent* e) {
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
        default: break;
        }
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace kstr
