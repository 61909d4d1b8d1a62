#include "acquisition/station/Vat.h"

#include "acquisition/processing/TavConfig.h"
#include "acquisition/station/Canal.h"
#include "acquisition/processing/TavConfigProc.h"
#include "acquisition/station/Brevia.h"
#include "acquisition/station/Tav.h"
#include "acquisition/station/VatLee.h"
#include "acquisition/station/VatProc.h"
#include "core/base/Rutinas.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace kstr {

namespace {
// The design client area at the height without the label-input row, in twips (15 a pixel).
constexpr int kAnchoTwips = 14085, kAltoTwips = 8745;
// The height that shows the label-input row of the Brevia profile.
constexpr int kAltoBreviaTwips = 9540;
constexpr int kPaginas = 744, kFilaPuerto = 24;

QFont Courier(int puntos) {
    QFont f("Courier New", puntos);
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

QString Cuenta(long n) { return QString::number(n); }
}  // namespace

QColor Vat::Rojo() { return QColor(255, 0, 0); }
QColor Vat::Verde() { return QColor(0, 255, 0); }

Vat::Vat(TavContexto& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      ctx_(ctx), proc_(new VatProc(ctx, this)) {
    setObjectName("Vat");
    setFixedSize(kAnchoTwips / 15, kAltoTwips / 15);
    Comm = proc_->Comm;
    Socket = proc_->Socket;
    proc_->AlCambiar = [this](int p) { AlCambiar(p); };
    proc_->Lee->MuestraLinea = [this](int p, const QString& l) { MuestraLinea(p, l); };
    proc_->Lee->Contadores = [this](int p, bool g) { Contadores(p, g); };
    proc_->Lee->Recarga = [this] { proc_->IniArch(); };
    proc_->Lee->TextoEnvase = [this](int p, const QString& t) {
        if (lblEnvase[size_t(p)]) lblEnvase[size_t(p)]->setText(t);
    };
    proc_->Lee->TextoPeso = [this](int p, const QString& t) {
        if (lblPeso[size_t(p)]) lblPeso[size_t(p)]->setText(t);
    };
    if (!ctx.ReproductorPropio) reproductor_ = std::make_unique<ReproductorSistema>();
    brevia_ = std::make_unique<Brevia>(ctx, *proc_->Lee, ctx.ReproductorPropio ? *ctx.ReproductorPropio : *reproductor_);

    Frame2 = new QGroupBox("Configuración", this);
    Frame2->setObjectName("Frame2");
    Frame2->setGeometry(8, 4, 250, 60);
    bArchConf = new QPushButton(Frame2);
    bArchConf->setObjectName("bArchConf");
    (new QVBoxLayout(Frame2))->addWidget(bArchConf);

    Frame1 = new QGroupBox("Puerto 1", this);
    Frame1->setObjectName("Frame1");
    Frame1->setGeometry(266, 4, kPaginas + 8 - 266, 60);
    cmdAbre = new QPushButton("Abrir", Frame1);
    cmdAbre->setObjectName("cmdAbre");
    cmdAbre->setGeometry(10, 22, 110, 28);
    cmdConf = new QPushButton("Configurar", Frame1);
    cmdConf->setObjectName("cmdConf");
    cmdConf->setGeometry(128, 22, 110, 28);
    lblRec = new QLabel(Frame1);
    lblRec->setObjectName("lblRec");
    lblRec->setGeometry(252, 18, 200, 18);
    lblGra = new QLabel(Frame1);
    lblGra->setObjectName("lblGra");
    lblGra->setGeometry(252, 36, 200, 18);

    lblHead = new QLabel(" ca/se aaaa/mm/dd hh:mm:ss  Operador Formato  Máquina  Proceso         Caracter   Valor", this);
    lblHead->setObjectName("lblHead");
    lblHead->setFont(Courier(8));
    lblHead->setGeometry(10, 70, kPaginas, 18);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName("SSTab1");
    SSTab1->setGeometry(8, 90, kPaginas, 484);
    SSTab1->setUsesScrollButtons(false);
    for (int p = 1; p <= MAXPUERTO; ++p) {
        auto* pagina = new QWidget;
        auto* l = new QVBoxLayout(pagina);
        l->setContentsMargins(4, 4, 4, 4);
        Text1[size_t(p)] = new QPlainTextEdit(pagina);
        Text1[size_t(p)]->setObjectName("Text1_" + QString::number(p));
        Text1[size_t(p)]->setReadOnly(true);
        Text1[size_t(p)]->setFont(Courier(8));
        l->addWidget(Text1[size_t(p)]);
        if (p == 3 || p == 4) {
            auto* fila = new QHBoxLayout;
            lblEnvase[size_t(p)] = new QLabel("Envase", pagina);
            lblEnvase[size_t(p)]->setObjectName("lblEnvase" + QString::number(p));
            lblPeso[size_t(p)] = new QLabel("Peso", pagina);
            lblPeso[size_t(p)]->setObjectName("lblPeso" + QString::number(p));
            fila->addWidget(lblEnvase[size_t(p)]);
            fila->addWidget(lblPeso[size_t(p)]);
            fila->addStretch();
            l->addLayout(fila);
            lblEnvase[size_t(p)]->hide();
            lblPeso[size_t(p)]->hide();
        }
        SSTab1->addTab(pagina, QString::number(p));
    }

    for (int p = 1; p <= MAXPUERTO; ++p) {
        const int y = 90 + (p - 1) * kFilaPuerto;
        LED[size_t(p)] = new QFrame(this);
        LED[size_t(p)]->setObjectName("LED" + QString::number(p));
        LED[size_t(p)]->setFrameShape(QFrame::Box);
        LED[size_t(p)]->setAutoFillBackground(true);
        LED[size_t(p)]->setGeometry(kPaginas + 20, y + 5, 14, 14);
        AlCambiar(p);
        lblPuerto[size_t(p)] = new QLabel(this);
        lblPuerto[size_t(p)]->setObjectName("lblPuerto" + QString::number(p));
        lblPuerto[size_t(p)]->setGeometry(kPaginas + 40, y, width() - kPaginas - 44, kFilaPuerto);
    }

    // Below the window's edge: the label-input row, the text box and its save button.
    const int abajo = kAltoTwips / 15 + 6;
    lblBarCode = new QLabel("Canal", this);
    lblBarCode->setObjectName("lblBarCode");
    lblBarCode->setGeometry(8, abajo, 270, 22);
    txtKeyb = new QLineEdit(this);
    txtKeyb->setObjectName("txtKeyb");
    txtKeyb->setGeometry(282, abajo, 400, 22);
    chkEspecial = new QCheckBox("Muestra Especial", this);
    chkEspecial->setObjectName("chkEspecial");
    chkEspecial->setGeometry(696, abajo, 200, 22);
    brevia_->Especial = [this] { return chkEspecial->isChecked(); };
    txtGrabaKSTR = new QPlainTextEdit(this);
    txtGrabaKSTR->setObjectName("txtGrabaKSTR");
    txtGrabaKSTR->setFont(QFont("Tahoma", 8));
    txtGrabaKSTR->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtGrabaKSTR->setGeometry(8, abajo + 56, 800, 60);
    cmdSave = new QPushButton("Save", this);
    cmdSave->setObjectName("cmdSave");
    cmdSave->setGeometry(820, abajo + 56, 100, 28);

    connect(bArchConf, &QPushButton::clicked, this, &Vat::bArchConf_Click);
    connect(cmdAbre, &QPushButton::clicked, this, &Vat::cmdAbre_Click);
    connect(cmdConf, &QPushButton::clicked, this, &Vat::cmdConf_Click);
    connect(cmdSave, &QPushButton::clicked, this, &Vat::cmdSave_Click);
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] { SSTab1_Click(); });
    connect(txtKeyb, &QLineEdit::returnPressed, this, &Vat::txtKeyb_KeyPress);
}

Vat::~Vat() = default;

void Vat::Form_Load() {
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    setWindowTitle(T(0, "TAV2012") + " v." + QString::number(v.majorVersion()) + "." +
                   QString::number(v.microVersion()));
    ctx_.AnchoClave = {8, 4, 8, 16, 8, 8, 8};
    AseguraTavConf(ctx_);
    Reinicia();
    // The configuration database must open; a failure has been told.
    ado::Connection prueba;
    OpenDBOK(ctx_, ctx_.Cnx.StrCnxConf, prueba);
    brevia_->Habla.IniciaVoz();
    proc_->Lee->PasosPerfil = nullptr;
    if (ctx_.Inst.PerfilCliente != "Brevia") return;
    QString progreso;
    try {
        brevia_->CargaTablas(progreso);
    } catch (const std::exception& e) {
        const auto* vb = dynamic_cast<const ErrorVB*>(&e);
        const ErrorVB x = vb ? *vb : ErrorVB(err::SinNumero, QString::fromUtf8(e.what()), "TAV2012");
        ctx_.ui->Mensaje("Vat. Form_Load.\n\n" + progreso + "\n" + x.Fuente() + "\n" + QString::number(x.Numero()) +
                             ".- " + x.Descripcion(),
                         mb::Critical);
        throw FinEstacion{salidaTav::Error};
    }
    setFixedSize(width(), kAltoBreviaTwips / 15);
    proc_->Lee->PasosPerfil = [this](int p, int c, int s, const QString& fecha, const QString& hora) {
        brevia_->Procesa(p, c, s, fecha, hora);
        return true;
    };
}

void Vat::txtKeyb_KeyPress() {
    if (ctx_.Inst.PerfilCliente != "Brevia") return;
    const QString texto = txtKeyb->text();
    txtKeyb->clear();
    lblBarCode->setText(brevia_->Teclea(texto, PuertoActual));
}

void Vat::Frame1Texto() {
    Frame1->setTitle(T(1, "Puerto") + " " + QString::number(PuertoActual) + ": " +
                     ctx_.Tablas.Puerto[size_t(PuertoActual)].Conex);
}

void Vat::Contadores() {
    lblRec->setText(Cuenta(ctx_.Tablas.Recibidas[size_t(PuertoActual)]) + " " + T(5, "recibidas"));
    lblGra->setText(Cuenta(ctx_.Tablas.Grabadas[size_t(PuertoActual)]) + " " + T(6, "grabadas"));
}

void Vat::Reinicia() {
    if (proc_->Terminando()) return;
    // Without the database and its record sets there is nothing to show or open.
    if (!proc_->IniArch()) return;
    proc_->IniSecue();
    proc_->IniMux();
    bArchConf->setText(QFileInfo(ado::ItemCadena(ctx_.ConnConf, "Data Source")).fileName());
    PuertoActual = SSTab1->currentIndex() + 1;
    Frame1Texto();
    Contadores();
    cmdAbre->setText(T(2, "Abrir"));
    cmdConf->setText(T(4, "Configurar"));
    lblHead->setText(T(7, lblHead->text()));
    proc_->OpenPuertos();
    if (proc_->Terminando()) return;
    for (int k = 1; k <= MAXPUERTO; ++k) lblPuerto[size_t(k)]->setText(ctx_.Tablas.Puerto[size_t(k)].Descr);
    for (int k = 1; k <= MAXPUERTO; ++k)
        if (ctx_.Tablas.Puerto[size_t(k)].Abierto) {
            const QSignalBlocker b(SSTab1);
            SSTab1->setCurrentIndex(k - 1);
            break;
        }
    SSTab1_Click();
}

void Vat::SSTab1_Click() {
    PuertoActual = SSTab1->currentIndex() + 1;
    Frame1Texto();
    const RegPuerto& r = ctx_.Tablas.Puerto[size_t(PuertoActual)];
    cmdAbre->setText(r.Abierto ? T(3, "Cerrar") : T(2, "Abrir"));
    Contadores();
    lblRec->repaint();
    lblGra->repaint();
    for (int p : {3, 4})
        if (PuertoActual == p) {
            const bool mtsx = r.Conex.trimmed() == "MTSX";
            lblEnvase[size_t(p)]->setVisible(mtsx);
            lblPeso[size_t(p)]->setVisible(mtsx);
        }
}

void Vat::Form_Activate() {
    PuertoActual = SSTab1->currentIndex() + 1;
    Frame1Texto();
    Frame2->setTitle(T(13, "Configuración"));
}

void Vat::AlCambiar(int p) {
    if (p < 1 || p > MAXPUERTO) return;
    const bool abierto = ctx_.Tablas.Puerto[size_t(p)].Abierto != 0;
    QPalette pal = LED[size_t(p)]->palette();
    pal.setColor(QPalette::Window, abierto ? Verde() : Rojo());
    LED[size_t(p)]->setPalette(pal);
    if (cmdAbre) cmdAbre->setText(abierto ? T(3, "Cerrar") : T(2, "Abrir"));
}

void Vat::MuestraLinea(int p, const QString& linea) {
    if (p < 1 || p > MAXPUERTO) return;
    QPlainTextEdit* t = Text1[size_t(p)];
    // As many lines as the box shows (at least the newest): the oldest goes first. The box
    // fills its page, also while the page is not shown.
    const int alto = SSTab1->height() - SSTab1->tabBar()->sizeHint().height() - 12 -
                     (lblEnvase[size_t(p)] ? lblEnvase[size_t(p)]->sizeHint().height() + 6 : 0);
    const int capacidad = std::max(1, (alto * 15 - 90) / 210);
    if (t->maximumBlockCount() != capacidad) t->setMaximumBlockCount(capacidad);
    // A record's control characters (a TCP record keeps its end) would break the line.
    QString l = AjustaAncho(linea, 95);
    for (QChar& c : l)
        if (c.unicode() < 32) c = ' ';
    t->appendPlainText(l);
    t->repaint();
}

void Vat::Contadores(int p, bool grabada) {
    if (p < 1 || p > MAXPUERTO) return;
    const TablasEstacion& t = ctx_.Tablas;
    if (PuertoActual == p) {
        if (grabada) {
            lblGra->setText(Cuenta(t.Grabadas[size_t(p)]) + " " + T(6, "grabadas"));
            lblGra->repaint();
        } else {
            lblRec->setText(Cuenta(t.Recibidas[size_t(p)]) + " " + T(5, "recibidas"));
            lblRec->repaint();
        }
    }
    lblPuerto[size_t(p)]->setText(t.Puerto[size_t(p)].Descr + " (" + Cuenta(t.Recibidas[size_t(p)]) + "/" +
                                  Cuenta(t.Grabadas[size_t(p)]) + ")");
    lblPuerto[size_t(p)]->repaint();
}

void Vat::cmdAbre_Click() { proc_->AbreCierra(PuertoActual); }

void Vat::cmdConf_Click() {
    {
        Canal editor(ctx_, *proc_, PuertoActual, this);
        editor.Form_Load();
        editor.exec();
    }
    proc_->IniSecue();
    const int p = PuertoActual;
    const TablasEstacion& t = ctx_.Tablas;
    lblPuerto[size_t(p)]->setText(t.Puerto[size_t(p)].Descr + " (" + Cuenta(t.Recibidas[size_t(p)]) + "/" +
                                  Cuenta(t.Grabadas[size_t(p)]) + ")");
    lblPuerto[size_t(p)]->repaint();
}

void Vat::bArchConf_Click() {
    {
        TavConfig t(ctx_, this);
        t.exec();
    }
    Reinicia();
}

void Vat::cmdSave_Click() {
    // The monitor file lies in the settings folder.
    QString error;
    if (!AnadeMonitor(ctx_, txtGrabaKSTR->toPlainText(), error)) {
        ctx_.ui->Mensaje("Vat. cmdSave_Click.\n" + error, mb::Exclamation);
        return;
    }
    txtGrabaKSTR->clear();
}

void Vat::Termina() {
    proc_->Termina();
    close();
}

void Vat::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Form_Activate();
    raise();
    activateWindow();
}

void Vat::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void Vat::closeEvent(QCloseEvent* e) {
    // The close box does not end the station; the program or the session does.
    if (e->spontaneous() && !proc_->Terminando()) e->ignore();
    else QWidget::closeEvent(e);
}

}  // namespace kstr
