#include "mainwin/KSTRMain.h"

#include "mainwin/TeclaAyuda.h"
#include "mainwin/Arranque.h"

#include "core/db/BaseDatos.h"
#include "core/settings/Configuracion.h"
#include "core/output/Encabezado.h"
#include "core/base/Reloj.h"
#include "core/base/Rutinas.h"
#include "mainwin/Aviso.h"
#include "mainwin/ColoText.h"
#include "mainwin/DialIdioma.h"
#include "mainwin/DialTurn.h"
#include "mainwin/FrmDirec.h"
#include "mainwin/HojaVentanaPieProc.h"
#include "mainwin/ListasSeleccion.h"
#include "mainwin/RutinasVentana.h"
#include "mainwin/TeclaAyuda.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ports/ClienteTcp.h"
#include "platform/ports/PuertoSerie.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <tuple>

namespace kstr {

namespace {

constexpr double kTwipsPorPixel = 15.0;
// Revision number shown after the program's name in the caption.
constexpr int kRevisionPrograma = 1;

int Px(double twips) { return int(std::lround(twips / kTwipsPorPixel)); }

template <class W>
W* Nombra(W* w, const QString& nombre) {
    w->setObjectName(nombre);
    return w;
}

const char* const kRutinaSeccion[] = {"MMainUsu_Click", "MGraphUsu_Click", "MRepUsu_Click", "MToolUsu_Click"};

}  // namespace

KSTRMain::KSTRMain(KstrContexto& ctx, QWidget* parent) : QMainWindow(parent), ctx_(ctx) {
    setObjectName("KSTRMain");
    AbreDoc = [](const QString& ruta) { return AbreDocumento(ruta); };
    VerDocumento = [this](const QString& ruta) { ViewDocumento(ruta, ctx_.Lang, *ctx_.ui); };
    CreaControles();
    CreaMenus();
    EnlazaListas();
    qApp->installEventFilter(this);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect a = s->availableGeometry();
        resize(std::min(a.width(), 1280), std::min(a.height(), 800));
    } else {
        resize(1024, 720);
    }
    Form_Load();
}

KSTRMain::~KSTRMain() {
    qApp->removeEventFilter(this);
    Table2->PonFuente(nullptr);
}

QString KSTRMain::Texto(int item, int tabla, const QString& porDefecto) const {
    const QString t = ctx_.Lang.T(item, tabla);
    return t.isEmpty() ? porDefecto : t;
}

// ------------------------------------------------------------------ controls and menus

void KSTRMain::CreaControles() {
    fondo_ = Nombra(new QWidget(this), "Fondo");
    setCentralWidget(fondo_);
    auto etiqueta = [this](const char* n) {
        auto* l = Nombra(new QLabel(fondo_), n);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    };
    LabelOper = etiqueta("LabelOper");
    LabelEsta = etiqueta("LabelEsta");
    LabelMaqi = etiqueta("LabelMaqi");
    LabelPart = etiqueta("LabelPart");
    LabelForm = etiqueta("LabelForm");
    LabelCara = etiqueta("LabelCara");
    ComboOper = Nombra(new DBCombo(fondo_), "ComboOper");
    ComboEsta = Nombra(new DBCombo(fondo_), "ComboEsta");
    ComboMaqi = Nombra(new DBCombo(fondo_), "ComboMaqi");
    ComboPart = Nombra(new DBCombo(fondo_), "ComboPart");
    ComboForm = Nombra(new DBCombo(fondo_), "ComboForm");
    ComboCara = Nombra(new DBCombo(fondo_), "ComboCara");

    Table2 = Nombra(new DBGrid(fondo_), "Table2");
    Table2->PonInteraccion(ctx_.ui);
    Table2->PonFuente(&Data2.Fuente());
    Table2->hide();
    Mapa = Nombra(new QLabel(fondo_), "Mapa");
    Mapa->setAlignment(Qt::AlignCenter);
    Mapa->setScaledContents(false);
    lblMapa.push_back(Nombra(new QLabel(Mapa), "lblMapa_0"));
    lblMapa[0]->hide();
    Foto = Nombra(new QLabel(fondo_), "Foto");
    Foto->setScaledContents(true);

    LabelBita = Nombra(new QLabel(fondo_), "LabelBita");
    LabelBita->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Bitacora = Nombra(new QPlainTextEdit(fondo_), "Bitacora");
    Bitacora->setTabChangesFocus(true);
    LabelBita->hide();
    Bitacora->hide();

    Frame2 = Nombra(new QFrame(fondo_), "Frame2");
    Frame2->setFrameShape(QFrame::StyledPanel);
    auto* pie = new QGridLayout(Frame2);
    pie->setContentsMargins(3, 3, 3, 3);
    pie->setSpacing(3);
    auto casilla = [this, pie](const char* n, int fila, int col, int ancho = 1) {
        auto* l = Nombra(new QLabel(Frame2), n);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true);
        pie->addWidget(l, fila, col, 1, ancho);
        return l;
    };
    // Two lines: each upper limit above its lower one, the list, instrument or formula below
    // the name.
    PieNume = casilla("PieNume", 0, 0);
    PieNomb = casilla("PieNomb", 0, 1, 3);
    PieAnal = casilla("PieAnal", 0, 4);
    PieUSpL = casilla("PieUSpL", 0, 5);
    PieUCoL = casilla("PieUCoL", 0, 6);
    PieUInL = casilla("PieUInL", 0, 7);
    PieCrit = casilla("PieCrit", 0, 8);
    PieCapt = casilla("PieCapt", 1, 0);
    PieForm = Nombra(new QLineEdit(Frame2), "PieForm");
    PieForm->setReadOnly(true);
    pie->addWidget(PieForm, 1, 1, 1, 3);
    PieEtap = casilla("PieEtap", 1, 4);
    PieLSpL = casilla("PieLSpL", 1, 5);
    PieLCoL = casilla("PieLCoL", 1, 6);
    PieLInL = casilla("PieLInL", 1, 7);
    PieTMue = casilla("PieTMue", 1, 8);
    for (QLabel* l : {PieUInL, PieLInL}) {
        QPalette p = l->palette();
        p.setColor(QPalette::Window, Qt::white);
        l->setPalette(p);
    }
    Frame2->hide();
    bConf = Nombra(new QToolButton(fondo_), "bConf");
    bConf->setText("MP");
    bConf->hide();
    connect(bConf, &QToolButton::clicked, this, &KSTRMain::bConf_Click);

    for (int i = 1; i <= kBotonesGrafica; ++i) {
        auto* b = Nombra(new QToolButton(fondo_), QString("BotonGraf_%1").arg(i));
        b->setText(QString::number(i));
        b->setFixedSize(Px(540), Px(540));
        b->hide();
        connect(b, &QToolButton::clicked, this, [this, i] { Accion(op::BotonGraf, i); });
        BotonGraf[size_t(i)] = b;
    }
    for (int i = 1; i <= 8; ++i) {
        Comm[size_t(i)] = Nombra(new PuertoSerie(i, this), QString("Comm_%1").arg(i));
        Socket[size_t(i)] = Nombra(new ClienteTcp(i, this), QString("Socket_%1").arg(i));
    }

    BannerValor = Nombra(new QLineEdit(fondo_), "BannerValor");
    BannerValor->setReadOnly(true);
    BannerValor->setFrame(false);
    BannerValor->setAlignment(Qt::AlignCenter);
    QFont fb = BannerValor->font();
    fb.setPointSizeF(14.25);
    fb.setBold(true);
    BannerValor->setFont(fb);
    BannerValor->hide();

    auto temporizador = [this](const char* n, int ms, bool unaVez) {
        auto* t = Nombra(new QTimer(this), n);
        t->setInterval(ms);
        t->setSingleShot(unaVez);
        return t;
    };
    Timer1 = temporizador("Timer1", ctx_.GrafParm.RefrescoMs, false);
    Timer2 = temporizador("Timer2", 60000, false);
    Timer3 = temporizador("Timer3", 500, false);
    Timer4 = temporizador("Timer4", 1000, false);
    TimerBanner = temporizador("TimerBanner", 2000, false);
    connect(Timer1, &QTimer::timeout, this, &KSTRMain::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, [this] { LlamaHoja(op::Timer2, Hoja.Minuto); });
    connect(Timer3, &QTimer::timeout, this, &KSTRMain::Timer3_Timer);
    connect(Timer4, &QTimer::timeout, this, &KSTRMain::Timer4_Timer);
    connect(TimerBanner, &QTimer::timeout, this, [this] {
        TimerBanner->stop();
        BannerValor->hide();
    });

    new TeclaAyuda(this, [this] { AbreDocumentoMenu(ctx_.Dir.ArchivoAyuda, "MHelpF1_Click"); });
}

QAction* KSTRMain::Entrada(QMenu* m, const char* nombre, int item, int tabla, const QString& porDefecto) {
    auto* a = Nombra(new QAction(Texto(item, tabla, porDefecto), m), nombre);
    m->addAction(a);
    return a;
}

namespace {

// The customer report menu of the Brevia profile: its separator and entries at the end of
// `m`, hidden until the profile shows them. Answers the separator.
QAction* MenuCliente(QMenu* m, std::array<QAction*, 6>& entradas) {
    QAction* separador = m->addSeparator();
    const char* brevia[] = {"Tonelaje", "Disposición de Tarimas", "Disposición de Tarimas x Máquina",
                            "Índices de Cumplimiento", "Carta de Calidad", "Habilidad Cumplimiento"};
    for (int i = 0; i < 6; ++i) {
        entradas[size_t(i)] = Nombra(new QAction(QString::fromUtf8(brevia[i]), m), QString("MBreviaR%1").arg(i));
        m->addAction(entradas[size_t(i)]);
    }
    return separador;
}

}  // namespace

void KSTRMain::CreaMenus() {
    QMenuBar* barra = menuBar();
    auto menu = [&](const char* nombre) {
        auto* m = Nombra(new QMenu(barra), nombre);
        barra->addMenu(m);
        return m;
    };
    MConfig = menu("MConfig");
    MDataBase = Entrada(MConfig, "MDataBase", 38, 1);
    MDirectorios = Entrada(MConfig, "MDirectorios", 4, 1);
    MImpre = Entrada(MConfig, "MImpre", 5, 1);
    MMapa = Entrada(MConfig, "MMapa", 32, 1);
    MMapa->setCheckable(true);
    MTurnos = Entrada(MConfig, "MTurnos", 34, 1);
    MColorCode = Entrada(MConfig, "MColorCode", 0, 71);
    MIdioma = Entrada(MConfig, "MIdioma", 39, 1);

    MGraficas = menu("MGraficas");
    for (int i = 0; i <= kBotonesGrafica; ++i) {
        MGrafUsu[size_t(i)] = Nombra(new QAction(MGraficas), QString("MGrafUsu_%1").arg(i));
        MGraficas->addAction(MGrafUsu[size_t(i)]);
        if (i == 0) MGrafUsu[0]->setVisible(false);
        else connect(MGrafUsu[size_t(i)], &QAction::triggered, this, [this, i] { Accion(op::MGrafUsu, i); });
    }
    SepGraphUsu = MGraficas->addSeparator();

    MReportes = menu("MReportes");
    MRHoja = Entrada(MReportes, "MRHoja", 30, 41);
    MXSR = Entrada(MReportes, "MXSR", 31, 41);
    MCert = Entrada(MReportes, "MCert", 32, 41);
    MRPareto = Entrada(MReportes, "MRPareto", 33, 41);
    MRAuditoria = Entrada(MReportes, "MRAuditoria", 0, 67);
    MBitacoras = Entrada(MReportes, "MBitacoras", 34, 41);
    MDefectos = Entrada(MReportes, "MDefectos", 35, 41);
    MRHabilidad = Entrada(MReportes, "MRHabilidad", 36, 41);
    SepBrevia = MenuCliente(MReportes, MBreviaR);
    SepRepUsu = MReportes->addSeparator();

    MVarios = menu("MVarios");
    MRS232 = Entrada(MVarios, "MRS232", 7, 1);
    MAuditoria = Entrada(MVarios, "MAuditoria", 9, 1);
    MAuditoria->setCheckable(true);
    MSerial = Entrada(MVarios, "MSerial", 10, 1);
    MSerial->setCheckable(true);
    MSerial->setChecked(true);
    MFixCar1 = Entrada(MVarios, "MFixCar1", 8, 1);
    MFixCar1->setCheckable(true);
    MTempor = Entrada(MVarios, "MTempor", 11, 1);
    MTempor->setCheckable(true);
    SepToolUsu = MVarios->addSeparator();

    MInfo = menu("MInfo");
    const int info[] = {30, 27, 28, 29};
    for (int i = 0; i < 4; ++i) {
        MIInformacion[size_t(i)] =
            Entrada(MInfo, QString("MIInformacion_%1").arg(i).toLatin1().constData(), info[i], 1);
        connect(MIInformacion[size_t(i)], &QAction::triggered, this, [this, i] { MIInformacion_Click(i); });
    }
    MIUbica = Entrada(MInfo, "MIUbica", 36, 1);

    MDatos = menu("MDatos");
    MExport = Entrada(MDatos, "MExport", 16, 1);
    MRespaldo = Entrada(MDatos, "MRespaldo", 17, 1);
    MImpPorta = Entrada(MDatos, "MImpPorta", 14, 1);
    MCopiar = Entrada(MDatos, "MCopiar", 18, 1);
    MImpArch = Entrada(MDatos, "MImpArch", 15, 1);
    Mbuscar = Entrada(MDatos, "Mbuscar", 35, 1);
    MbuscarG = Entrada(MDatos, "MbuscarG", 37, 1);

    MRenglon = menu("MRenglon");
    MRecalc = Entrada(MRenglon, "MRecalc", 33, 1);
    MBorrar = Entrada(MRenglon, "MBorrar", 20, 1);
    MInsertar = Entrada(MRenglon, "MInsertar", 21, 1);
    MOrdenar = Entrada(MRenglon, "MOrdenar", 22, 1);

    MVentana = menu("MVentana");
    MVMosaico = Entrada(MVentana, "MVMosaico", 25, 1);
    MVCascada = Entrada(MVentana, "MVCascada", 26, 1);
    MActualizar = Entrada(MVentana, "MActualizar", 23, 1);

    MAyuda = menu("MAyuda");
    MHelpF1 = Entrada(MAyuda, "MHelpF1", 40, 1);
    MHelpCHM = Entrada(MAyuda, "MHelpCHM", 41, 1);
    MHelpPDF = Entrada(MAyuda, "MHelpPDF", 42, 1);

    // Hidden entry 0 of each user menu, and its separator.
    auto cero = [&](std::vector<QAction*>& v, QWidget* donde, const char* nombre) {
        auto* a = Nombra(new QAction(donde), QString("%1_0").arg(nombre));
        a->setVisible(false);
        donde->addAction(a);
        v.push_back(a);
    };
    cero(MMainUsu, barra, "MMainUsu");
    cero(MGraphUsu, MGraficas, "MGraphUsu");
    cero(MRepUsu, MReportes, "MRepUsu");
    cero(MToolUsu, MVarios, "MToolUsu");
    for (QAction* s : {SepGraphUsu, SepRepUsu, SepToolUsu, SepBrevia}) s->setVisible(false);
    for (QAction* a : MBreviaR) a->setVisible(false);

    for (QMenu* m : {MConfig, MGraficas, MReportes, MVarios, MInfo, MDatos, MRenglon}) m->setEnabled(false);

    connect(MDataBase, &QAction::triggered, this, &KSTRMain::MDataBase_Click);
    connect(MDirectorios, &QAction::triggered, this, &KSTRMain::MDirectorios_Click);
    connect(MTurnos, &QAction::triggered, this, &KSTRMain::MTurnos_Click);
    connect(MColorCode, &QAction::triggered, this, &KSTRMain::MColorCode_Click);
    connect(MIdioma, &QAction::triggered, this, &KSTRMain::MIdioma_Click);
    connect(MTempor, &QAction::triggered, this, &KSTRMain::MTempor_Click);
    connect(MAuditoria, &QAction::triggered, this, [this] { ReabreHoja(); });
    connect(MIUbica, &QAction::triggered, this,
            [this] { AbreDocumentoMenu(ctx_.Dir.DirParam + "KTVIEWER.ZUL", "MIUbica_Click"); });
    connect(MHelpF1, &QAction::triggered, this, [this] { AbreDocumentoMenu(ctx_.Dir.ArchivoAyuda, "MHelpF1_Click"); });
    connect(MHelpCHM, &QAction::triggered, this,
            [this] { AbreDocumentoMenu(ctx_.Dir.DirPrograma + "KSTR2012.chm", "MHelpCHM_Click"); });
    connect(MHelpPDF, &QAction::triggered, this,
            [this] { AbreDocumentoMenu(ctx_.Dir.DirPrograma + ctx_.Lang.T(43, 1), "MHelpPDF_Click"); });
    connect(MVMosaico, &QAction::triggered, this, [this] { Mosaico(this, VentanasAbiertas()); });
    connect(MVCascada, &QAction::triggered, this, &KSTRMain::Cascada);
    connect(MActualizar, &QAction::triggered, this, [this] {
        if (ColumnaCaracteristica()) Accion(op::ActualizaT);
    });
    connect(MInfo, &QMenu::aboutToShow, this, &KSTRMain::MInfo_Abre);
    connect(MRenglon, &QMenu::aboutToShow, this, &KSTRMain::MRenglon_Abre);
    Enruta();
}

// Entries whose window or operation another part of the program provides.
void KSTRMain::Enruta() {
    auto ventana = [this](QAction* a, const QString& nombre, const QString& parametro = QString(),
                          bool reabre = false) {
        destinos_.push_back({a, Destino::Ventana, nombre});
        connect(a, &QAction::triggered, this, [this, nombre, parametro, reabre] {
            MuestraVentana(nombre, parametro);
            if (reabre) ReabreHoja();
        });
    };
    auto sobreHoja = [this](QAction* a, const QString& nombre) {
        destinos_.push_back({a, Destino::Ventana, nombre});
        connect(a, &QAction::triggered, this, [this, nombre] { MuestraSobreHoja(nombre); });
    };
    auto operacion = [this](QAction* a, const QString& nombre, bool conecta = true) {
        destinos_.push_back({a, Destino::Operacion, nombre});
        if (conecta) connect(a, &QAction::triggered, this, [this, nombre] { Accion(nombre); });
    };
    destinos_.push_back({MDataBase, Destino::Ventana, kVentanaConfigurador});
    ventana(MImpre, "Dialimpr");
    operacion(MMapa, "MMapa");
    for (int i = 1; i <= kBotonesGrafica; ++i) operacion(MGrafUsu[size_t(i)], op::MGrafUsu, false);
    sobreHoja(MRHoja, "RHoja");
    sobreHoja(MXSR, "RepoXSR");
    sobreHoja(MCert, "Certifi");
    sobreHoja(MRPareto, "RPareto");
    sobreHoja(MExport, "Export");
    ventana(MRAuditoria, "Auditoria");
    // The logbook and defects reports walk the plant on records of their own: the open sheet
    // stays as it was, with nothing to open again.
    ventana(MBitacoras, kVentanaBitacoras);
    ventana(MDefectos, kVentanaDefectos);
    ventana(MRHabilidad, kVentanaHabilidad, "MANUAL");   // the same for the capability report
    ventana(MBreviaR[0], "RTonelaje");
    ventana(MBreviaR[1], "RTarimas", "SSCC");
    ventana(MBreviaR[2], "RTarimas", "MAQUINA");
    ventana(MBreviaR[3], "RIndices");
    ventana(MBreviaR[4], "RCarta");
    ventana(MBreviaR[5], "RCumplen");
    ventana(MImpArch, "ImpoArch");
    ventana(MbuscarG, "DialBuscG", QString(), true);
    const std::pair<QAction*, QString> operaciones[] = {
        {MRS232, op::MRS232},       {MSerial, op::MSerial},   {MFixCar1, op::MFixCar1}, {MRespaldo, op::MRespaldo},
        {MImpPorta, op::MImpPorta}, {MCopiar, op::MCopiar},   {Mbuscar, op::Mbuscar},   {MRecalc, op::MRecalc},
        {MBorrar, op::MBorrar},     {MInsertar, op::MInsertar}, {MOrdenar, op::MOrdenar}};
    for (auto [a, n] : operaciones) operacion(a, n);
    destinos_.push_back({MActualizar, Destino::Operacion, op::ActualizaT});
    ActualizaDisponibles();
}

// The selection lists: what they need of the rest of the window, and of other parts of the
// program (the plant map of a level, the sheet's opening and closing).
void KSTRMain::EnlazaListas() {
    Listas = new ListasSeleccion(ctx_, this, {LabelOper, LabelEsta, LabelMaqi, LabelPart, LabelForm, LabelCara},
                                 {ComboOper, ComboEsta, ComboMaqi, ComboPart, ComboForm, ComboCara}, &FocoGuiado);
    Listas->DescargaG = [this] { DescargaG(); };
    Listas->CerrarHojaDatos = [this] { CierraHoja(); };
    Listas->ConstruyeMapa = [this](NivelLista n) { Accion(op::ConstruyeMapa, int(n)); };
    Listas->MenusConfigurarVarios = [this](bool on) {
        MConfig->setEnabled(on);
        MVarios->setEnabled(on);
    };
    Listas->AplicaMenus = [this](const MenusConfiguracion& m) { AplicaMenusUsuario(m); };
    Listas->MuestraFoto = [this](const QString& ruta) { Foto->setPixmap(QPixmap(ruta)); };
    Listas->AbreHoja = [this] { ReabreHoja(); };
    Listas->EligeCaracteristica = [this](const QString& clave) {
        for (int c = 6; c < Table2->Columnas(); ++c)
            if (Table2->Col(c).CampoDatos().compare(clave.trimmed(), Qt::CaseInsensitive) == 0 ||
                Table2->Col(c).Titulo().trimmed() == clave.trimmed()) {
                Table2->PonColumnaActual(c);
                return;
            }
    };
    // Until a user is accepted the lists below his stay closed.
    for (DBCombo* l : {ComboEsta, ComboMaqi, ComboPart, ComboForm, ComboCara}) l->setEnabled(false);
}

// The configuration menus by the rights of the user just chosen; an entry whose window or
// operation is not in this build stays disabled.
void KSTRMain::AplicaMenusUsuario(const MenusConfiguracion& m) {
    const std::pair<QAction*, bool> entradas[] = {{MDataBase, m.MDataBase}, {MImpre, m.MImpre},
                                                  {MTurnos, m.MTurnos},     {MIdioma, m.MIdioma},
                                                  {MDirectorios, m.MDirectorios}, {MMapa, m.MMapa}};
    bool alguna = false;
    for (auto [a, on] : entradas) {
        a->setEnabled(on && Disponible(a));
        alguna = alguna || a->isEnabled();
    }
    MConfig->setEnabled(alguna);
    MVarios->setEnabled(m.MVarios);
}

void KSTRMain::AplicaDerechosHoja() {
    const EntradasHoja e = EntradasDeHoja(ctx_.Poder, ctx_.MascaraGraficas, ctx_.MascaraReportes, ctx_.Inst.NivelSeguridad);
    auto pon = [this](QAction* a, bool on) { a->setEnabled(on && Disponible(a)); };
    MReportes->setEnabled(true);
    QAction* reportes[] = {nullptr, MRHoja, MXSR, MCert, MRPareto, MBitacoras, MDefectos, MRHabilidad, MRAuditoria};
    for (int i = 1; i <= 8; ++i) pon(reportes[i], e.Reportes[size_t(i)]);
    MGraficas->setEnabled(true);
    for (int i = 1; i <= kBotonesGrafica; ++i) {
        pon(MGrafUsu[size_t(i)], e.Graficas[size_t(i)]);
        BotonGraf[size_t(i)]->setVisible(e.Botones[size_t(i)]);
        BotonGraf[size_t(i)]->setToolTip(MGrafUsu[size_t(i)]->text());
    }
    bConf->setVisible(e.bConf);
    for (QMenu* m : {MRenglon, MInfo, MDatos}) m->setEnabled(true);
    pon(MBorrar, e.MBorrar);
    pon(MInsertar, e.MInsertar);
    pon(MImpPorta, e.MImpPorta);
    pon(MCopiar, e.MCopiar);
    pon(MImpArch, e.MImpArch);
    pon(MOrdenar, e.MOrdenar);
}

bool KSTRMain::HayVentana(const QString& nombre) const {
    return ctx_.Ventanas.Busca(nombre) || ctx_.Ventanas.BuscaConMiembros(nombre);
}

bool KSTRMain::Disponible(const QAction* entrada) const {
    for (const Destino& d : destinos_)
        if (d.entrada == entrada)
            return d.tipo == Destino::Operacion ? ctx_.Ventanas.BuscaAccion(d.nombre) != nullptr : HayVentana(d.nombre);
    return true;
}

void KSTRMain::ActualizaDisponibles() {
    for (const Destino& d : destinos_) d.entrada->setEnabled(Disponible(d.entrada));
    bConf->setEnabled(ctx_.Ventanas.BuscaConMiembros("KTCCxP") != nullptr);
}

// ------------------------------------------------------------------ load

void KSTRMain::PonTextos() {
    setWindowTitle(Texto(15, 0, "Kestrion 2012") + "." + QString::number(kRevisionPrograma) + "  " +
                   ctx_.NombreEmpresa);
    const std::pair<QLabel*, int> etiquetas[] = {{LabelOper, 16}, {LabelEsta, 17}, {LabelMaqi, 18},
                                                 {LabelPart, 19}, {LabelForm, 20}, {LabelCara, 21},
                                                 {LabelBita, 26}};
    for (auto [l, i] : etiquetas) l->setText(ctx_.Lang.T(i, 0));
    const std::pair<QMenu*, int> menus[] = {{MConfig, 0}, {MGraficas, 1}, {MReportes, 2}, {MVarios, 3},
                                            {MInfo, 12}, {MDatos, 13}, {MRenglon, 19}, {MVentana, 24},
                                            {MAyuda, 31}};
    for (auto [m, i] : menus) m->setTitle(ctx_.Lang.T(i, 1));
    for (int i = 1; i <= kBotonesGrafica; ++i) MGrafUsu[size_t(i)]->setText(ctx_.Lang.T(i, 41));
    bConf->setToolTip(ctx_.Lang.T(0, 1));
    PieAnal->setToolTip(ctx_.Lang.T(23, 44));
    PieCapt->setToolTip(ctx_.Lang.T(35, 44));
    PieTMue->setToolTip(ctx_.Lang.T(39, 44));
    PieCrit->setToolTip(ctx_.Lang.T(45, 44));
    PieEtap->setToolTip(ctx_.Lang.T(79, 44));
    const std::tuple<QLabel*, int, int> limites[] = {{PieUSpL, 29, 32}, {PieLSpL, 29, 34}, {PieUCoL, 30, 32},
                                                     {PieLCoL, 30, 34}, {PieUInL, 31, 32}, {PieLInL, 31, 34}};
    for (auto [l, a, b] : limites) l->setToolTip(ctx_.Lang.T(a, 44) + " " + ctx_.Lang.T(b, 44));
}

void KSTRMain::CargaMenusUsuario() {
    Menus = LeeMenuZul(ctx_.Dir.DirParam + "Menu.ZUL");
    struct Seccion {
        const std::vector<EntradaMenuUsuario>* entradas;
        std::vector<QAction*>* acciones;
        QWidget* donde;
        QAction* separador;
        const char* nombre;
    };
    const Seccion secciones[] = {{&Menus.Main, &MMainUsu, menuBar(), nullptr, "MMainUsu"},
                                 {&Menus.Graph, &MGraphUsu, MGraficas, SepGraphUsu, "MGraphUsu"},
                                 {&Menus.Report, &MRepUsu, MReportes, SepRepUsu, "MRepUsu"},
                                 {&Menus.Tool, &MToolUsu, MVarios, SepToolUsu, "MToolUsu"}};
    for (int s = 0; s < 4; ++s) {
        const Seccion& x = secciones[s];
        for (size_t k = 0; k < x.entradas->size(); ++k) {
            if (k >= x.acciones->size()) {
                auto* a = Nombra(new QAction(x.donde), QString("%1_%2").arg(x.nombre).arg(k));
                x.donde->addAction(a);
                x.acciones->push_back(a);
            }
            QAction* a = (*x.acciones)[k];
            a->setText((*x.entradas)[k].Caption);
            a->setVisible(true);
            connect(a, &QAction::triggered, this, [this, s, k] { IniciaMenuUsuario(s, int(k)); });
            if (x.separador) x.separador->setVisible(true);
        }
    }
}

void KSTRMain::Form_Load() {
    try {
        PonTextos();
        if (!LeeConf(ctx_)) {
            // The settings are unreadable: the message has been shown and the program ends
            // with the status of an error.
            setProperty(salida::kPropiedad, salida::Error);
            QTimer::singleShot(0, this, &QWidget::close);
            return;
        }
        Timer1->setInterval(ctx_.GrafParm.RefrescoMs);
        MTempor->setChecked(ctx_.GrafParm.Refresco);
        CargaMenusUsuario();
        if (ctx_.Inst.PerfilCliente == "Brevia") {
            SepBrevia->setVisible(true);
            for (QAction* a : MBreviaR) a->setVisible(true);
        }
        OpenDBOK(ctx_.Cnx.StrCnxConf, ctx_.CnxConf, ctx_.Cnx, *ctx_.ui, ctx_.Lang);
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError("KSTRMain. Form_Load", e), mb::Critical);
    }
}

// ------------------------------------------------------------------ helpers

void KSTRMain::Reporta(const QString& rutina, const std::exception& e, const QString& extra) {
    QString t = TextoError("KSTRMain. " + rutina, e);
    if (!extra.isEmpty()) t += "\n" + extra;
    ctx_.ui->Mensaje(t, mb::Exclamation);
}

bool KSTRMain::Accion(const QString& nombre, int indice) {
    const auto* f = ctx_.Ventanas.BuscaAccion(nombre);
    if (!f) return false;
    try {
        (*f)(this, indice);
    } catch (const std::exception& e) {
        Reporta(nombre, e);
    }
    return true;
}

void KSTRMain::MuestraVentana(const QString& nombre, const QString& parametro) {
    const auto* f = ctx_.Ventanas.Busca(nombre);
    if (!f) return;
    try {
        (*f)(ctx_, parametro);
    } catch (const std::exception& e) {
        Reporta(nombre + ".Show", e);
    }
}

void KSTRMain::MuestraSobreHoja(const QString& nombre) {
    ctx_.RsHoja = Data2.TieneRecordset() ? Data2.Recordset().Clone() : ado::Recordset();
    MuestraVentana(nombre);
    if (ctx_.RsHoja.IsOpen()) ctx_.RsHoja.Close();
    ctx_.RsHoja = ado::Recordset();
}

void KSTRMain::LlamaHoja(const QString& nombre, const std::function<void()>& f) {
    if (!f) return;
    try {
        f();
    } catch (const std::exception& e) {
        Reporta(nombre, e);
    }
}

void KSTRMain::ReabreHoja() { LlamaHoja(op::ComboForm_Close, Hoja.Abre); }
void KSTRMain::CierraHoja() { LlamaHoja(op::CerrarHojaDatos, Hoja.Cierra); }

void KSTRMain::GuardaCambioPendiente() {
    if (Table2->EditaPendiente()) Table2->Actualiza();
    if (Data2.TieneRecordset() && Data2.Recordset().EditMode() != ado::adEditNone) {
        Data2.Recordset().MoveFirst();
        Table2->Sincroniza();
    }
}

std::optional<CaracteristicaHoja> KSTRMain::DatosDe(int colAbs) const {
    return Caracteristica ? Caracteristica(colAbs) : std::nullopt;
}

// The file is looked up in any letter case; a file that is there but that no program opens
// is not called missing.
void KSTRMain::AbreDocumentoMenu(const QString& pedida, const QString& rutina) {
    const QString ruta = BuscaArchivo(pedida);
    const QString sinAbrir = ruta + "\n\n" + (QFileInfo::exists(ruta) ? ctx_.Lang.T(96, 0) : ctx_.Lang.T(6, 5));
    try {
        if (!AbreDoc(ruta)) ctx_.ui->Mensaje(sinAbrir, mb::Exclamation);
    } catch (const ErrorVB& e) {
        const long n = e.Numero();
        Reporta(rutina + ".", e, n == err::ArchivoNoEncontrado || n == err::NumeroArchivoIncorrecto || n == err::RutaNoEncontrada ? ruta + "\n" + ctx_.Lang.T(6, 5) : QString());
    } catch (const std::exception& e) {
        Reporta(rutina + ".", e);
    }
}

// ------------------------------------------------------------------ context strings

QString KSTRMain::ArmaComando() const {
    ClavesContexto c{ctx_.Usuario, ctx_.Estacion, ctx_.Maquina, ctx_.Producto, ctx_.Formato, std::nullopt};
    if (!Table2->isHidden() && Table2->ColumnaActual() >= 0)
        c.Caracteristica = Table2->Col(Table2->ColumnaActual()).Titulo();
    return kstr::ArmaComando(c);
}

QString KSTRMain::ComandoKTC() const {
    ClavesContexto c{ctx_.Usuario, ctx_.Estacion, ctx_.Maquina, ctx_.Producto, ctx_.Formato, std::nullopt};
    if (!Table2->isHidden() && Table2->ColumnaActual() >= 0)
        c.Caracteristica = Table2->Col(Table2->ColumnaActual()).Titulo();
    return ComandoConfigurador(c, ctx_.LargosClave);
}

bool KSTRMain::ColumnaCaracteristica(int* colAbs) const {
    if (Table2->isHidden() || Table2->ColumnaActual() < 6) return false;
    if (colAbs) *colAbs = Table2->ColumnaActual() - 5;
    return true;
}

// ------------------------------------------------------------------ user menus

void KSTRMain::IniciaMenuUsuario(int seccion, int k) {
    const std::vector<EntradaMenuUsuario>* listas[] = {&Menus.Main, &Menus.Graph, &Menus.Report, &Menus.Tool};
    if (seccion < 0 || seccion > 3 || k < 0 || size_t(k) >= listas[seccion]->size()) return;
    // Let an open menu close before the program starts.
    if (QWidget* p = QApplication::activePopupWidget()) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(p, &esc);
    }
    QCoreApplication::processEvents();
    const EntradaMenuUsuario& e = (*listas[seccion])[size_t(k)];
    const QString contexto = PideContexto(e) ? ArmaComando() : QString();
    const LineaPrograma l = LineaDeEntrada(e, contexto);
    try {
        QString programa = l.Programa;
        if (!programa.isEmpty() && !programa.contains('/')) {
            const QString enPath = QStandardPaths::findExecutable(programa);
            programa = enPath.isEmpty() && QFileInfo(ctx_.Dir.DirPrograma + programa).isExecutable()
                           ? ctx_.Dir.DirPrograma + programa
                           : enPath;
        }
        const QFileInfo fi(programa);
        if (programa.isEmpty() || !fi.isFile() || !fi.isExecutable())
            throw ErrorVB(err::ArchivoNoEncontrado, "File not found: " + l.Programa, "kstr2012");
        if (!QProcess::startDetached(fi.absoluteFilePath(), l.Argumentos, ctx_.Dir.DirPrograma))
            throw ErrorVB(err::AccesoDenegado, "Path/File access error: " + l.Programa, "kstr2012");
    } catch (const std::exception& x) {
        Reporta(QString(kRutinaSeccion[seccion]) + ".", x, TextoDeEntrada(e, contexto));
    }
}

// ------------------------------------------------------------------ configuration menu

void KSTRMain::MDataBase_Click() {
    try {
        GuardaCambioPendiente();
        MuestraVentana(kVentanaConfigurador, ComandoKTC());
    } catch (const std::exception& e) {
        Reporta("MDataBase_Click", e);
    }
}

void KSTRMain::MDirectorios_Click() {
    try {
        FrmDirec d(ctx_.Cnx, ctx_.Dir.DirParam, ctx_.Dir.BaseConf, *ctx_.ui, ctx_.Lang, this);
        d.exec();
        ctx_.CnxConf.Close();
        OpenDBOK(ctx_.Cnx.StrCnxConf, ctx_.CnxConf, ctx_.Cnx, *ctx_.ui, ctx_.Lang);
        QCoreApplication::processEvents();
        ComboOper->PonTexto(QString());
        // The user must choose again: the user list is entered, guided, as by its caption.
        Listas->ClicEtiqueta(0);
    } catch (const std::exception& e) {
        Reporta("MDirectorios_Click", e);
    }
}

void KSTRMain::MTurnos_Click() {
    try {
        DialTurn d(ctx_, this);
        d.exec();
        if (d.Fallo) std::rethrow_exception(d.Fallo);
    } catch (const std::exception& e) {
        Reporta("MTurnos_Click", e);
    }
}

void KSTRMain::MColorCode_Click() {
    try {
        ColoText d(ctx_, this);
        if (d.Fallo) std::rethrow_exception(d.Fallo);
        d.exec();
        if (d.Fallo) std::rethrow_exception(d.Fallo);
    } catch (const std::exception& e) {
        Reporta("MColorCode_Click", e);
    }
}

void KSTRMain::MIdioma_Click() {
    DialIdioma d(ctx_.Lang, *ctx_.ui, ctx_.Dir.DirParam + "KTLang.ZUL", this);
    d.exec();
}

// ------------------------------------------------------------------ various menu

void KSTRMain::MTempor_Click() {
    try {
        if (!MTempor->isChecked()) {
            Timer1->stop();
            ctx_.GrafParm.Refresco = false;
            GrabaConf(ctx_);
            ctx_.ui->Mensaje(ctx_.Lang.T(62, 0), mb::Information);
            return;
        }
        SolicitudEntrada s;
        s.prompt = ctx_.Lang.T(79, 0);
        s.predeterminado = QString::number(ctx_.GrafParm.RefrescoMs / 1000.0);
        const ResultadoEntrada r = ctx_.ui->Entrada(s);
        if (!r.aceptado || r.texto.trimmed().isEmpty()) {
            MTempor->setChecked(false);
            return;
        }
        const int ms = IntervaloRefrescoMs(ValNum(r.texto));
        ctx_.GrafParm.RefrescoMs = ms;
        ctx_.GrafParm.Refresco = true;
        GrabaConf(ctx_);
        ctx_.ui->Mensaje(ctx_.Lang.T(61, 0) + "\n\n" + ctx_.Lang.T(63, 0) + " " + QString::number(ms / 1000) + " secs.",
                         mb::Information);
        Timer1->start(ms);
    } catch (const std::exception& e) {
        Reporta("MTempor_Click", e);
    }
}

// ------------------------------------------------------------------ information menu

void KSTRMain::MInfo_Abre() {
    const auto datos = DatosDe(std::max(Table2->ColumnaActual() - 5, 1));
    const ClavesAviso t = datos ? datos->Textos : ClavesAviso{};
    const QString nombres[] = {t.InfOp, t.Avi01, t.Avi02, t.Avi03};
    const int items[] = {30, 27, 28, 29};
    for (int i = 0; i < 4; ++i) {
        const QString n = nombres[i].trimmed();
        QAction* a = MIInformacion[size_t(i)];
        a->setText(n.isEmpty() ? ctx_.Lang.T(items[i], 1) : ctx_.Lang.T(items[i], 1) + " " + n);
        a->setEnabled(!n.isEmpty());
    }
}

void KSTRMain::MIInformacion_Click(int i) {
    const int colAbs = std::max(Table2->ColumnaActual() - 5, 1);
    const auto datos = DatosDe(colAbs);
    if (!datos) return;
    bool* banderas[] = {&ctx_.AvisoInfo, &ctx_.AvisoLimites, &ctx_.AvisoCorridas, &ctx_.AvisoAdhesion};
    const QString nombres[] = {datos->Textos.InfOp, datos->Textos.Avi01, datos->Textos.Avi02, datos->Textos.Avi03};
    for (bool* b : banderas) *b = false;
    *banderas[i] = true;
    const QString nombre = nombres[i].trimmed();
    try {
        if (nombre.contains('.')) {
            VerDocumento(nombre);
        } else {
            Aviso a(ctx_, datos->Textos, this);
            a.ColAbs = int16_t(colAbs);
            a.exec();
        }
    } catch (const std::exception& e) {
        Reporta("MIInformacion_Click", e);
    }
    for (bool* b : banderas) *b = false;
}

// ------------------------------------------------------------------ row menu

void KSTRMain::MRenglon_Abre() {
    auto hay = [this](const QString& n) { return ctx_.Ventanas.BuscaAccion(n) != nullptr; };
    int c = 0;
    const bool formula = ColumnaCaracteristica(&c) && DatosDe(c) && DatosDe(c)->Captura == "C";
    const bool agregando = Table2->EnFilaNueva();
    MRecalc->setEnabled(hay(op::MRecalc) && formula);
    MBorrar->setEnabled(hay(op::MBorrar) && !agregando && ctx_.Poder.Modifica);
    MInsertar->setEnabled(hay(op::MInsertar) && !agregando && ctx_.Poder.Captura);
    MOrdenar->setEnabled(hay(op::MOrdenar) && ctx_.Inst.NivelSeguridad < 2);
}

// ------------------------------------------------------------------ characteristic settings

void KSTRMain::bConf_Click() {
    int colAbs = 0;
    if (ctx_.Maquina.trimmed().isEmpty() || ctx_.Producto.trimmed().isEmpty() || ctx_.Formato.trimmed().isEmpty() ||
        !ColumnaCaracteristica(&colAbs))
        return;
    const auto* editor = ctx_.Ventanas.BuscaConMiembros("KTCCxP");
    if (!editor) return;
    try {
        GuardaCambioPendiente();
        const CaracteristicaHoja datos = DatosDe(colAbs).value_or(CaracteristicaHoja{});
        bool propia = true;
        if (OrigenGeneral(datos.Origen))
            propia = ctx_.ui->Mensaje(ctx_.Lang.T(90, 44) + " (" + datos.Origen + ")\n" + ctx_.Lang.T(91, 44),
                                      mb::YesNo | mb::Question | mb::DefaultButton2) == Respuesta::Yes;
        const FilaCxP fila = DestinoCxP(datos.Origen, propia, ctx_.Maquina, ctx_.Producto);
        QVariantHash m;
        m["KTCtxtMaqui"] = fila.Maquina;
        m["KTCtxtProdu"] = fila.Producto;
        m["KTCtxtForma"] = ctx_.Formato;
        m["KTCtxtCarac"] = Table2->Col(Table2->ColumnaActual()).Titulo();
        m["KTCPosic"] = QString::number(datos.Posicion);
        m["KTCAncho"] = QString::number(datos.Ancho);
        m["DirectoKestrion"] = true;
        (*editor)(ctx_, m);
        {
            PunteroOcupado ocupado(*ctx_.ui);
            Espera(4.5, ctx_.Hora());
        }
        ReabreHoja();
    } catch (const std::exception& e) {
        Reporta("bConf_Click", e);
    }
}

// ------------------------------------------------------------------ timers

void KSTRMain::Timer1_Timer() {
    if (ctx_.RenglonNuevo) {
        ctx_.RenglonNuevo = false;
        return;
    }
    if (ColumnaCaracteristica()) Accion(op::ActualizaT);
}

void KSTRMain::Timer3_Timer() {
    ctx_.RenglonNuevo = false;
    Timer3->stop();
    int c = 0;
    if (ColumnaCaracteristica(&c)) {
        const auto datos = DatosDe(c);
        if (datos && datos->Captura == "A") Accion(op::ActualizaG);
    }
}

void KSTRMain::Timer4_Timer() {
    Timer4->stop();
    for (QLabel* l : {PieLInL, PieUInL}) {
        QPalette p = l->palette();
        p.setColor(QPalette::Window, Qt::white);
        l->setPalette(p);
    }
}

// ------------------------------------------------------------------ windows

QList<QWidget*> KSTRMain::VentanasAbiertas() const {
    QList<QWidget*> r;
    for (const QPointer<QWidget>& w : abiertas_)
        if (w && w != this && w->isVisible()) r << w.data();
    return r;
}

bool KSTRMain::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Show && o->isWidgetType()) {
        auto* w = static_cast<QWidget*>(o);
        const Qt::WindowType t = w->windowType();
        if (w->isWindow() && w != this && t != Qt::Popup && t != Qt::ToolTip && t != Qt::SplashScreen &&
            !abiertas_.contains(w)) {
            abiertas_.removeAll(nullptr);
            abiertas_ << w;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

void KSTRMain::DescargaG() {
    try {
        const QList<QWidget*> otras = VentanasAbiertas();
        for (auto it = otras.rbegin(); it != otras.rend(); ++it) (*it)->close();
        showMaximized();
    } catch (const std::exception& e) {
        Reporta("DescargaG", e);
    }
}

void KSTRMain::Cascada() {
    lower();
    QList<QWidget*> todas{this};
    todas += VentanasAbiertas();
    // The main window keeps the place and state it has; the others step down from the corner.
    for (int i = 1; i < todas.size(); ++i) {
        QWidget* w = todas[i];
        w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
        const QPointF p = PosicionCascada(i);
        w->move(Px(p.x()), Px(p.y()));
    }
}

void KSTRMain::CombosEnable(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{LabelOper, LabelEsta, LabelMaqi, LabelPart, LabelForm, LabelCara,
                                                      ComboOper, ComboEsta, ComboMaqi, ComboPart, ComboForm, ComboCara})
        w->setEnabled(on);
}

// ------------------------------------------------------------------ resize and close

void KSTRMain::Acomoda() {
    const double W = width() * kTwipsPorPixel, H = height() * kTwipsPorPixel;
    const DisposicionPrincipal d =
        Disposicion(W, H, ctx_.Poder.Monitor, ctx_.MascaraGraficas);
    const int alto = Px(315), anchoEtiqueta = Px(1230);
    const double tops[] = {60, 420, 780};
    QLabel* etiquetas[2][3] = {{LabelOper, LabelEsta, LabelMaqi}, {LabelPart, LabelForm, LabelCara}};
    DBCombo* listas[2][3] = {{ComboOper, ComboEsta, ComboMaqi}, {ComboPart, ComboForm, ComboCara}};
    for (int c = 0; c < 2; ++c)
        for (int f = 0; f < 3; ++f) {
            QLabel* e = etiquetas[c][f];
            e->setGeometry(Px(d.izquierdaEtiquetas[c]), Px(tops[f]), anchoEtiqueta, alto);
            // A long caption takes a smaller font rather than being cut.
            QFont letra = font();
            while (letra.pointSizeF() > 6 && QFontMetrics(letra).horizontalAdvance(e->text()) > anchoEtiqueta)
                letra.setPointSizeF(letra.pointSizeF() - 0.5);
            e->setFont(letra);
            listas[c][f]->setGeometry(Px(d.izquierdaListas[c]), Px(tops[f]), Px(d.anchoListas), alto);
        }
    for (int i = 1; i <= kBotonesGrafica; ++i)
        if (const auto& p = d.botones[size_t(i)]) BotonGraf[size_t(i)]->move(Px(p->x()), Px(p->y()));
    const QRect zona(Px(60), Px(1140), Px(d.anchoGrid), Px(d.altoGrid));
    Table2->setGeometry(zona);
    Mapa->setGeometry(zona);
    LabelBita->setGeometry(Px(60), Px(d.topLabelBita), Px(4400), Px(285));
    Bitacora->setGeometry(Px(4560), Px(d.topBitacora), Px(std::max(d.anchoBitacora, 0.0)), Px(315));
    Frame2->setGeometry(Px(600), Px(d.topPie), Px(d.anchoGrid - 540), Px(780));
    bConf->setGeometry(Px(60), Px(d.topBConf), Px(480), Px(480));
    Foto->setGeometry(Px(W - 810), Px(d.topPie), Px(720), Px(780));
    if (Table2->Fuente() && !Table2->EnFilaNueva() && Table2->Filas() > 0) Table2->PonMarcador(Table2->Marcador());
    Accion(op::AjustaMapa);
}

void KSTRMain::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    if (isMinimized() || MosaicoEnCurso() || acomodando_) return;
    try {
        const QSizeF t = TamanoPermitido(width() * kTwipsPorPixel, height() * kTwipsPorPixel);
        if (t.width() > width() * kTwipsPorPixel || t.height() > height() * kTwipsPorPixel) {
            resize(int(std::ceil(t.width() / kTwipsPorPixel)), int(std::ceil(t.height() / kTwipsPorPixel)));
            return;
        }
        acomodando_ = true;
        Acomoda();
        acomodando_ = false;
    } catch (const ErrorVB& x) {
        acomodando_ = false;
        QString t = TextoError("KSTRMain. Form_Resize", x);
        if (x.Numero() == err::VentanaMinimizada) t += "\n" + ctx_.Lang.T(82, 0);
        ctx_.ui->Mensaje(t, mb::Critical);
    } catch (const std::exception& x) {
        acomodando_ = false;
        ctx_.ui->Mensaje(TextoError("KSTRMain. Form_Resize", x), mb::Critical);
    }
}

void KSTRMain::closeEvent(QCloseEvent* e) {
    CombosEnable(false);
    const QList<QWidget*> otras = VentanasAbiertas();
    for (auto it = otras.rbegin(); it != otras.rend(); ++it) (*it)->close();
    CierraHoja();
    if (ctx_.CnxConf.IsOpen()) ctx_.CnxConf.Close();
    e->accept();
}

// ------------------------------------------------------------------ the sheet part's window

void KSTRMain::EnlazaHoja(const EnlaceHoja& e) {
    Hoja.Abre = e.Abre;
    Hoja.Cierra = e.Cierra;
    Hoja.Minuto = e.Minuto;
    Caracteristica = e.Caracteristica;
    if (Listas) Listas->ReiniciaFechasCambio = e.ReiniciaFechasCambio;
}

int KSTRMain::ConteoEleccion() const { return Listas ? Listas->ConteoEleccion() : 2; }

void KSTRMain::ResaltaFormato(bool on) { ListasSeleccion::Resalta(LabelForm, on); }

void KSTRMain::FocoFormato() { ComboForm->setFocus(); }

void KSTRMain::LlenaCaracteristicas(const ConsultaLista& q) {
    if (Listas) Listas->LlenaCaracteristicas(q);
}

void KSTRMain::TextoCaracteristica(const QString& t) { LabelCara->setText(t); }

void KSTRMain::MuestraPie(const PieHoja& p, bool completo) {
    if (completo) {
        PieNume->setText(p.Nume);
        PieNomb->setText(p.Nomb);
        PieCapt->setText(p.Capt);
        PieForm->setText(p.Form);
        PieAnal->setText(p.Anal);
        PieEtap->setText(p.Etap);
        PieCrit->setText(p.Crit);
        PieTMue->setText(p.TMue);
    } else {
        PieNomb->setText(p.Nomb);
    }
    const std::pair<QLabel*, const EtiquetaPie*> etiquetas[] = {{PieUSpL, &p.USpL}, {PieLSpL, &p.LSpL},
                                                                {PieUCoL, &p.UCoL}, {PieLCoL, &p.LCoL},
                                                                {PieUInL, &p.UInL}, {PieLInL, &p.LInL}};
    for (auto [l, e] : etiquetas) {
        l->setText(e->texto);
        if (e->visible) l->setVisible(*e->visible);
        if (!e->frente && !e->fondo) continue;
        QPalette pal = l->palette();
        if (e->frente) pal.setColor(QPalette::WindowText, ColorDeCodigo(ctx_, e->frente));
        if (e->fondo) pal.setColor(QPalette::Window, ColorDeCodigo(ctx_, e->fondo));
        l->setPalette(pal);
    }
    if (p.TextoCara && ComboCara) ComboCara->PonTexto(*p.TextoCara);
    if (completo && p.Origen) bConf->setText(*p.Origen);
}

void KSTRMain::MarcaLimitesRebasados(bool inferior, bool superior) {
    for (auto [l, rojo] : {std::pair{PieLInL, inferior}, std::pair{PieUInL, superior}}) {
        if (!rojo) continue;
        QPalette p = l->palette();
        p.setColor(QPalette::Window, QColor(255, 0, 0));
        l->setPalette(p);
    }
    Timer4->stop();
    Timer4->setInterval(1000);
    Timer4->start();
}

void KSTRMain::MuestraBanner(const QString& texto, const std::optional<Banner>& d, double arriba) {
    QLineEdit* b = BannerValor;
    b->setText(texto);
    if (d) b->setGeometry(int(d->izquierda / 15), b->y(), int(d->ancho / 15), b->height() > 0 ? b->height() : 30);
    b->move(b->x(), int(arriba / 15));
    b->show();
    b->raise();
    TimerBanner->start(2000);
}

QAction* KSTRMain::EntradaDe(MarcaHoja m) const {
    switch (m) {
        case MarcaHoja::CapturaDirecta: return MSerial;
        case MarcaHoja::ColumnasFijas: return MFixCar1;
        case MarcaHoja::Auditoria: return MAuditoria;
        case MarcaHoja::Refresco: return MTempor;
        case MarcaHoja::Mapa: return MMapa;
    }
    return nullptr;
}

bool KSTRMain::Marcado(MarcaHoja m) const { return EntradaDe(m)->isChecked(); }

void KSTRMain::Marca(MarcaHoja m, bool on) { EntradaDe(m)->setChecked(on); }

void KSTRMain::PartesHoja(bool abierta) {
    if (abierta) {
        LabelBita->show();
        Bitacora->show();
        Frame2->show();
        AplicaDerechosHoja();
        return;
    }
    for (QWidget* x : std::initializer_list<QWidget*>{Table2, LabelBita, Bitacora, Frame2, bConf}) x->hide();
    for (size_t i = 1; i < BotonGraf.size(); ++i) BotonGraf[i]->hide();
    for (QMenu* m : {MReportes, MGraficas, MRenglon, MInfo, MDatos}) m->setEnabled(false);
}

void KSTRMain::OcultaMapa() {
    MMapa->setChecked(false);
    Mapa->hide();
    Mapa->setProperty("Tag", QString());
    for (size_t i = 1; i < lblMapa.size(); ++i) {
        lblMapa[i]->hide();
        lblMapa[i]->setProperty("Tag", QString());
    }
}

PuertoSerie* KSTRMain::Puerto(int p) { return p >= 1 && p <= 8 ? Comm[size_t(p)] : nullptr; }

void KSTRMain::CierraPuertos() {
    for (int i = 1; i <= 8; ++i) {
        if (Comm[size_t(i)]->EstaAbierto()) Comm[size_t(i)]->Cierra();
        if (Socket[size_t(i)]->Estado() == 7) Socket[size_t(i)]->Cierra();
    }
}

void KSTRMain::ArrancaRefresco(int ms) { Timer1->start(ms); }

void KSTRMain::RefrescoGraficas(int ms) {
    Timer3->stop();
    Timer3->setInterval(ms);
    Timer3->start();
}

void KSTRMain::MosaicoVentanas() { Mosaico(this, VentanasAbiertas()); }

}  // namespace kstr
