/*
 * A modal window that previews the report file PrevGlp page by page and sends it to PDF, a
 * spreadsheet or text. Page, zoom, size and spin box changes end in Dibuja, which has
 * rep::FiletoSalida draw the page on an image; the PDF and the exports start again from the report
 * file, not from that image. PrevTit, PrevGlp and the other public settings must be in place
 * before Muestra, which loads, shows and waits. Two flags keep order: cambiando_ silences the
 * controls while code sets them, and cargada_ holds back layout and drawing until Carga has run.
 */
#include "reports/Preview.h"

#include "mainwin/Contexto.h"
#include "platform/ErrorVB.h"
#include "reports/PaginaVista.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace kstr {

namespace {
constexpr int kPanel = 132;   // the column of controls at the left
// Apaisado swaps the two in Dibuja; they match the Letter size that Imprime_Click asks for.
constexpr double kCarta = 612, kCartaAlto = 792;   // a letter page in points
}  // namespace

Preview::Preview(KstrContexto& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("Preview");
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    Marco = new QWidget(this);
    Marco->setObjectName("Marco");
    Marco->setAutoFillBackground(true);
    Imagen = new QLabel(Marco);
    Imagen->setObjectName("Imagen");
    VScrollPag = new QScrollBar(Qt::Vertical, this);
    VScrollPag->setObjectName("VScrollPag");
    // This range and that of HScrollPag repeat the bounds in IrA, so change them together.
    VScrollPag->setRange(1, 500);
    HScrollPag = new QScrollBar(Qt::Horizontal, this);
    HScrollPag->setObjectName("HScrollPag");
    HScrollPag->setRange(1, 26);
    // The page bars take the keyboard: arrows and page keys move through the report.
    for (QScrollBar* b : {VScrollPag, HScrollPag}) b->setFocusPolicy(Qt::StrongFocus);
    VPan = new QScrollBar(Qt::Vertical, this);
    VPan->setObjectName("VPan");
    HPan = new QScrollBar(Qt::Horizontal, this);
    HPan->setObjectName("HPan");
    for (QScrollBar* b : {VPan, HPan}) {
        // Seven pan positions, 0 to 6, which Desplaza turns into an offset of the picture.
        b->setRange(0, 6);
        b->setPageStep(1);
    }
    // The right arrow goes to the next horizontal page (a horizontal bar inverts its keys).
    for (QScrollBar* b : {HScrollPag, HPan}) b->setInvertedControls(false);

    auto boton = [this](const char* nombre) {
        auto* b = new QPushButton(this);
        b->setObjectName(nombre);
        return b;
    };
    cmdPagina = boton("cmdPagina");
    cmdZoom = boton("cmdZoom");
    cmdImprime = boton("cmdImprime");
    cmdExcel = boton("cmdExcel");
    cmdTexto = boton("cmdTexto");
    chkTodo = new QCheckBox(this);
    chkTodo->setObjectName("chkTodo");
    chkTodo->setChecked(true);
    auto caja = [this](const char* nombre, int desde, int hasta) {
        auto* s = new QSpinBox(this);
        s->setObjectName(nombre);
        s->setRange(desde, hasta);
        // The inner editor is read-only, so values change by steps and no half-typed number
        // redraws the page.
        if (auto* e = s->findChild<QLineEdit*>()) e->setReadOnly(true);
        return s;
    };
    spinMargen = caja("spinMargen", 0, 99);
    spinFilas = caja("spinFilas", 25, 250);
    spinColumnas = caja("spinColumnas", 50, 500);

    auto* panel = new QWidget(this);
    panel->setObjectName("Panel");
    panel->setFixedWidth(kPanel - 8);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(4, 4, 4, 4);
    v->addWidget(cmdPagina);
    v->addWidget(cmdZoom);
    int item = 2;   // their labels: texts 2 to 4
    for (QSpinBox* c : {spinMargen, spinFilas, spinColumnas}) {
        auto* l = new QLabel(this);
        l->setObjectName(QString("lblCaja%1").arg(item));
        // Carga finds the labels by this property and uses it as the text number. The increment
        // comes after the object name is set, so lblCaja2 carries item 2.
        l->setProperty("item", item++);
        l->setBuddy(c);
        v->addWidget(l);
        v->addWidget(c);
    }
    v->addSpacing(8);
    v->addWidget(cmdImprime);
    v->addWidget(chkTodo);
    v->addSpacing(8);
    v->addWidget(cmdExcel);
    v->addWidget(cmdTexto);
    v->addStretch();
    panel->move(0, 0);

    // IrA moves the bars itself, so without the flag its own setValue would call it again and draw
    // the page more than once.
    connect(VScrollPag, &QScrollBar::valueChanged, this, [this](int p) {
        if (!cambiando_) IrA(p, horizontal_);
    });
    connect(HScrollPag, &QScrollBar::valueChanged, this, [this](int h) {
        if (!cambiando_) IrA(pagina_, h);
    });
    connect(VPan, &QScrollBar::valueChanged, this, [this] { Desplaza(); });
    connect(HPan, &QScrollBar::valueChanged, this, [this] { Desplaza(); });
    for (QSpinBox* s : {spinMargen, spinFilas, spinColumnas})
        connect(s, &QSpinBox::valueChanged, this, [this] {
            if (!cambiando_) Dibuja();
        });
    connect(cmdPagina, &QPushButton::clicked, this, [this] { Dibuja(); });
    connect(cmdZoom, &QPushButton::clicked, this, [this] { Zoom_Click(); });
    connect(cmdImprime, &QPushButton::clicked, this, [this] { Imprime_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { Exporta_Click(0); });
    connect(cmdTexto, &QPushButton::clicked, this, [this] { Exporta_Click(1); });
}

Preview::~Preview() = default;

void Preview::Carga() {
    const TablaIdioma& t = ctx_.Lang;
    setWindowTitle(PrevTit);
    cmdPagina->setToolTip(t.T(1, 64));
    for (QLabel* l : findChildren<QLabel*>())
        if (l->property("item").isValid()) l->setText(t.T(l->property("item").toInt(), 64));
    cmdZoom->setText(t.T(5, 64));
    cmdImprime->setText(t.T(6, 64));
    chkTodo->setText(t.T(7, 64));
    cmdExcel->setText(t.T(8, 64));
    cmdTexto->setText(t.T(9, 64));
    cmdImprime->setEnabled(!PrintOff);
    cmdExcel->setEnabled(!ExportOff);
    cmdTexto->setEnabled(!ExportOff);
    if (Documentos.isEmpty()) Documentos = vista::CarpetaDocumentos();

    // These values stay when LeeInfoConf throws, since c is assigned only after it returns; the
    // failure is told and the preview opens with them.
    vista::ConfPagina c{3, PrevRxH, PrevCxH};
    try {
        c = vista::LeeInfoConf(ctx_.Cnx, PrevTit, PrevRxH, PrevCxH);
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError("Preview. InfoConf.", e), mb::Exclamation);
    }
    // From here to the reset of the flag, setting the controls draws nothing; Acomoda at the end
    // draws once with all the values in place.
    cambiando_ = true;
    // The spin box holds whole numbers, so a stored margin of 2.6 shows as 3. Values outside a
    // box's range are moved to its nearest end.
    spinMargen->setValue(int(std::lround(c.margen)));
    spinFilas->setValue(c.renglones);
    spinColumnas->setValue(c.columnas);
    pagina_ = horizontal_ = 1;
    VScrollPag->setValue(1);
    HScrollPag->setValue(1);
    cambiando_ = false;
    zoom_ = 2;
    cmdPagina->setText(vista::Etiqueta(pagina_, horizontal_));
    // Must be set before Acomoda, which returns at once while it is false.
    cargada_ = true;
    Acomoda();
}

void Preview::Muestra() {
    Carga();
    // Carga has already run, so the resize that comes with maximizing lays the page out again for
    // the real window size.
    showMaximized();
    exec();
}

vista::ConfPagina Preview::Conf() const {
    return {double(spinMargen->value()), spinFilas->value(), spinColumnas->value()};
}

// Reads the controls at the moment of the call. The picture and the PDF both take their request
// from here, so they share margin, rows, columns and orientation.
rep::PedidoMarca Preview::Pedido() const {
    rep::PedidoMarca p;
    p.archivo = PrevGlp;
    p.pagina = pagina_;
    p.horizontal = horizontal_;
    p.margen = spinMargen->value();
    p.renglones = spinFilas->value();
    p.columnas = spinColumnas->value();
    p.apaisado = Apaisado();
    p.todo = chkTodo->isChecked();
    p.dirImagen = ctx_.Cnx.DirImagen;
    return p;
}

// Brings both numbers into range before the bars and the caption show them: IrA(600, 0) goes to
// page 500, horizontal page 1. The bars are moved under the flag, so the single drawing is the one
// at the end.
void Preview::IrA(int pagina, int horizontal) {
    pagina_ = std::clamp(pagina, 1, 500);
    horizontal_ = std::clamp(horizontal, 1, 26);
    cambiando_ = true;
    VScrollPag->setValue(pagina_);
    HScrollPag->setValue(horizontal_);
    cambiando_ = false;
    cmdPagina->setText(vista::Etiqueta(pagina_, horizontal_));
    Dibuja();
}

void Preview::Zoom_Click() {
    zoom_ = vista::SiguienteZoom(zoom_, Apaisado());
    Acomoda();
}

// Places the frame and the bars for the current zoom and window size, then draws. It runs after
// loading, on each zoom click and on each resize, and takes the pan back to the start.
void Preview::Acomoda() {
    if (!cargada_) return;
    acomodo_ = vista::ZoomAcomoda(zoom_, Apaisado(), size(), kPanel);
    const QRect& m = acomodo_.marco;
    Marco->setGeometry(m);
    // One thickness serves all four bars. With 16 pixels in a window 1000 wide, the page bar
    // starts at 984 and the pan bar at 966, two pixels clear of it.
    const int barra = VPan->sizeHint().width();
    // The page bars along the window's edges, the pan bars beside the frame.
    VScrollPag->setGeometry(width() - barra, 0, barra, std::max(1, height() - barra));
    HScrollPag->setGeometry(kPanel, height() - barra, std::max(1, width() - kPanel - barra), barra);
    VPan->setGeometry(width() - 2 * barra - 2, 0, barra, m.height());
    HPan->setGeometry(m.left(), height() - 2 * barra - 2, m.width(), barra);
    VPan->setVisible(acomodo_.panVertical);
    HPan->setVisible(acomodo_.panHorizontal);
    VPan->setValue(0);
    HPan->setValue(0);
    // Needed even when the pan bars were already at 0, because setValue sends no signal for an
    // unchanged value; Dibuja ends by placing the picture.
    Dibuja();
}

// An axis without a pan bar stays at 0, whatever its hidden bar holds.
void Preview::Desplaza() {
    const int x = acomodo_.panHorizontal ? vista::Desplazamiento(acomodo_.imagen.width(), acomodo_.marco.width(), HPan->value()) : 0;
    const int y = acomodo_.panVertical ? vista::Desplazamiento(acomodo_.imagen.height(), acomodo_.marco.height(), VPan->value()) : 0;
    Imagen->move(x, y);
}

void Preview::Dibuja() {
    if (!cargada_) return;
    PunteroOcupado ocupado(*ctx_.ui);
    const QSize s = acomodo_.imagen;
    const double ancho = Apaisado() ? kCartaAlto : kCarta, alto = Apaisado() ? kCarta : kCartaAlto;
    // Works back from the laid-out width to a percentage: an upright page is 816 pixels wide at
    // 100 %, so 1224 pixels give 150.
    const double zoom = 100.0 * s.width() / (ancho * 96.0 / 72.0);
    const rep::PedidoMarca p = Pedido();
    imagen_ = rep::ImagenPagina(ancho, alto, zoom, [&](ObjSalida& o) {
        // The callback runs before ImagenPagina returns, so p is still alive and maqueta_ belongs
        // to the picture just drawn.
        maqueta_ = rep::FiletoSalida(p, o, *ctx_.ui, "Preview");
    });
    Imagen->setPixmap(QPixmap::fromImage(imagen_));
    Imagen->resize(imagen_.size());
    Desplaza();
}

void Preview::Imprime_Click() {
    if (PrintOff) return;
    QString nombre = QFileInfo(PrevGlp).completeBaseName();
    // A report path without a base name takes text 11 of table 64 as the proposed file name.
    if (nombre.isEmpty()) nombre = ctx_.Lang.T(11, 64);
    SolicitudArchivo s{PrevTit, "PDF (*.pdf)", ctx_.Dir.DirCCC, nombre + ".pdf", true};
    const auto archivo = ctx_.ui->Archivo(s);
    if (!archivo || archivo->isEmpty()) return;
    try {
        rep::ImprimePDF(*archivo, QPageSize::Letter, Apaisado(),
                        [&](ObjSalida& o) { rep::FiletoSalida(Pedido(), o, *ctx_.ui, "Preview"); });
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError("Preview. FiletoSalida.", e), mb::Exclamation);
    }
}

// Index 0 exports for the spreadsheet and 1 as text. In "AUTO" mode nothing is asked and the
// default name in Documentos is used.
void Preview::Exporta_Click(int indice) {
    if (ExportOff) return;
    const bool excel = indice == 0;
    const QString predeterminado = QDir(Documentos).filePath(ctx_.Lang.T(11, 64));
    QString respuesta = predeterminado;
    if (Modo.toUpper() != "AUTO") {
        SolicitudEntrada s;
        s.titulo = PrevTit;
        s.prompt = ctx_.Lang.T(10, 64);
        s.predeterminado = predeterminado;
        const ResultadoEntrada r = ctx_.ui->Entrada(s);
        // Cancelling becomes an empty answer, so it ends in the same return as a blank name.
        respuesta = r.aceptado ? r.texto : QString();
        if (respuesta.trimmed().isEmpty()) return;
    }
    const QString archivo = vista::ArchivoExporta(respuesta, Documentos, excel);
    // A failed export stops here, so the mail window is not opened for it.
    if (!rep::FiletoExcel(PrevGlp, archivo, *ctx_.ui, "Preview")) return;
    if (ctx_.AbreMail) ctx_.AbreMail(archivo);
}

// Accepting and rejecting the dialog both pass through here, so the page settings are saved either
// way. A failure to save is told but does not keep the window open. Clearing cargada_ prevents a
// second save and stops drawing until the next Carga.
void Preview::done(int r) {
    if (cargada_) {
        try {
            vista::GrabaInfoConf(ctx_.Cnx, PrevTit, Conf());
        } catch (const std::exception& e) {
            ctx_.ui->Mensaje(TextoError("Preview. InfoConf.", e), mb::Exclamation);
        }
        cargada_ = false;
    }
    QDialog::done(r);
}

void Preview::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Acomoda();
}

void Preview::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A window can be shown more than once, for example after being hidden; the unattended export
    // must start only the first time.
    if (activada_) return;
    activada_ = true;
    if (Modo.toUpper() == "AUTO")
        QTimer::singleShot(0, this, [this] {
            Exporta_Click(1);
            accept();
        });
}

}  // namespace kstr
