/*
 * Builds the converter window and turns its fields into the inputs of the conversion runs. The
 * constructor creates the widgets page by page; Form_Load comes after it and puts in the starting
 * texts and choices. A handler that starts a run from here marks the window as busy, packs the
 * fields into an input structure and calls the run directly, so the handler returns only when the
 * run has ended. Progress comes back through callbacks that write to the labels and process
 * pending events, which keeps the window painted but also lets clicks in; enCorrida_ is what turns
 * those away. The chosen old version is shared through version_, which the file dialog, the
 * enabling rule and the upgrade read.
 */
#include "converter/legacy/Conver.h"

#include "converter/legacy/Kvert11a12.h"
#include "converter/legacy/KvertDatos.h"
#include "converter/schema/AjustesKvert.h"
#include "converter/legacy/KvertMdb.h"
#include "core/base/Rutinas.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kstr {

namespace {

// Hands back the same pointer with its own type, so a widget can be created, named and assigned in
// one expression.
template <class W>
W* Nombrado(W* w, const QString& nombre) {
    w->setObjectName(nombre);
    return w;
}

// Indice("optVersion", 9) gives "optVersion(9)", the form in which array controls are named.
QString Indice(const char* nombre, int i) { return QString("%1(%2)").arg(nombre).arg(i); }

// The box is created without a parent; the layout it is later added to passes it to the page's
// widget, which then owns and deletes it.
QLineEdit* Caja(const QString& nombre, const QString& texto = QString()) {
    auto* t = Nombrado(new QLineEdit(texto), nombre);
    return t;
}

// A read-only box in light yellow, as the key boxes of a run.
QLineEdit* CajaAmarilla(const QString& nombre) {
    auto* t = Caja(nombre);
    // Read-only stops typing but not setText, so a run can still show its current keys here.
    t->setReadOnly(true);
    t->setStyleSheet("QLineEdit { background-color: #FFFFC0; }");
    return t;
}

// Masks only what is displayed; text() still returns the password as typed.
QLineEdit* CajaClave(const QString& nombre) {
    auto* t = Caja(nombre);
    t->setEchoMode(QLineEdit::Password);
    return t;
}

QPushButton* Boton(const QString& nombre, const QString& texto) { return Nombrado(new QPushButton(texto), nombre); }

QFrame* Marco(const QString& nombre) {
    auto* f = Nombrado(new QFrame, nombre);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

// Month is MM and minutes are mm. A formatted date has 10 + 1 + 8 = 19 characters, the length
// limit of the two sample-date boxes.
const QString kFormatoFecha = "yyyy-MM-dd hh:mm:ss";

// Rows of a label and its box from row `desde` on, in the order given.
void Filas(QGridLayout* g, std::initializer_list<std::pair<const char*, QLineEdit*>> filas, int desde = 0) {
    int f = desde;
    for (const auto& [texto, caja] : filas) {
        // The captions arrive as plain char pointers and carry accents ("Contraseña"), so their
        // bytes are decoded explicitly as UTF-8.
        g->addWidget(new QLabel(QString::fromUtf8(texto)), f, 0);
        g->addWidget(caja, f, 1);
        ++f;
    }
}

}  // namespace

// version_ points at the initial version from the start, so VersionAnterior() and
// ArchivoAnterior() can be asked even before Form_Load. The builders run in tab order, as each
// appends its page to SSTab1, which therefore has to exist first. The control members are plain
// pointers owned by Qt's parent tree, not by this class.
Conver::Conver(Interaccion& ui, const QString& dirPrograma, const QString& claveLegado, QWidget* parent)
    : QWidget(parent), ui_(ui), dirPrograma_(dirPrograma), claveLegado_(claveLegado), reporte_(dirPrograma),
      version_(&VersionDe(kVersionInicial)) {
    setObjectName("Conver");
    SSTab1 = Nombrado(new QTabWidget, "SSTab1");
    ConstruyeConf();
    ConstruyeDatos();
    ConstruyeMigracion();
    ConstruyeSQL();
    auto* l = new QVBoxLayout(this);
    l->addWidget(SSTab1);
}

void Conver::ConstruyeConf() {
    Frame2 = Marco("Frame2");
    auto* g = new QGridLayout(Frame2);
    Label1 = Nombrado(new QLabel("Convertir desde la versión"), "Label1");
    g->addWidget(Label1, 0, 0, 1, 3);
    Frame1 = Marco("Frame1");
    auto* lv = new QVBoxLayout(Frame1);
    for (const auto& v : VersionesAntiguas()) {
        auto* o = Nombrado(new QRadioButton(v.titulo), Indice("optVersion", v.indice));
        // The version's own index is the slot, so slots 1 to 9 are filled and slot 0 stays null; a
        // loop over the array has to skip it.
        optVersion[size_t(v.indice)] = o;
        lv->addWidget(o);
        // clicked is not emitted by setChecked, so selecting a version from code does not reach
        // the handler. The index is captured by value because v ends with the loop.
        connect(o, &QRadioButton::clicked, this, [this, i = v.indice] { optVersion_Click(i); });
    }
    // The version buttons share Frame1 as parent, which makes them exclusive among themselves and
    // lets a run disable them together.
    g->addWidget(Frame1, 1, 0, 1, 3);
    lblAnt = Nombrado(new QLabel, "lblAnt");
    g->addWidget(lblAnt, 2, 0, 1, 3);
    txtVerAnt = Caja("txtVerAnt");
    CmdRuta = Boton("CmdRuta", "...");
    g->addWidget(txtVerAnt, 3, 0, 1, 2);
    g->addWidget(CmdRuta, 3, 2);
    lblAct = Nombrado(new QLabel, "lblAct");
    g->addWidget(lblAct, 4, 0, 1, 3);
    txtVerAct = Caja("txtVerAct");
    cmdRuta1 = Boton("cmdRuta1", "...");
    g->addWidget(txtVerAct, 5, 0, 1, 2);
    g->addWidget(cmdRuta1, 5, 2);
    cmdConvertirMDB = Boton("cmdConvertirMDB", "Convertir");
    g->addWidget(cmdConvertirMDB, 6, 1);
    lblProgressMDB = Nombrado(new QLabel(QString(36, ' ')), "lblProgressMDB");
    g->addWidget(lblProgressMDB, 7, 0, 1, 3);
    g->setColumnStretch(0, 1);
    g->setRowStretch(8, 1);
    SSTab1->addTab(Frame2, "MDB Conf");

    connect(CmdRuta, &QPushButton::clicked, this, &Conver::CmdRuta_Click);
    connect(cmdRuta1, &QPushButton::clicked, this, &Conver::cmdRuta1_Click);
    // The rule is evaluated again on each change of either text, whether typed or set by a file
    // dialog.
    connect(txtVerAnt, &QLineEdit::textChanged, this, &Conver::PrendeBoton);
    connect(txtVerAct, &QLineEdit::textChanged, this, &Conver::PrendeBoton);
    connect(cmdConvertirMDB, &QPushButton::clicked, this, &Conver::cmdConvertirMDB_Click);
}

void Conver::ConstruyeDatos() {
    Frame10 = Marco("Frame10");
    auto* g = new QGridLayout(Frame10);
    Frame12 = Nombrado(new QGroupBox, "Frame12");
    auto* gf = new QGridLayout(Frame12);
    txtMDBRuta0 = Caja("txtMDBRuta0");
    cmdRuta0 = Boton("cmdRuta0", "...");
    txtMDBPass0 = CajaClave("txtMDBPass0");
    txtFormato0 = CajaAmarilla("txtFormato0");
    txtMaquina0 = CajaAmarilla("txtMaquina0");
    txtProceso0 = CajaAmarilla("txtProceso0");
    Filas(gf, {{"Ruta", txtMDBRuta0},
               {"Contraseña", txtMDBPass0},
               {"Formato", txtFormato0},
               {"Máquina", txtMaquina0},
               {"Proceso", txtProceso0}});
    gf->addWidget(cmdRuta0, 0, 2);
    g->addWidget(Frame12, 0, 0, 1, 3);
    lblAnt0 = Nombrado(new QLabel("Ubicación de la Copia de la base de datos Anterior"), "lblAnt0");
    g->addWidget(lblAnt0, 1, 0, 1, 3);
    txtVerAnt0 = CajaAmarilla("txtVerAnt0");
    g->addWidget(txtVerAnt0, 2, 0, 1, 3);
    cmdMDBData = Boton("cmdMDBData", "Convertir");
    cmdMDBData2 = Boton("cmdMDBData2", "Convertir Huérfanos DEdo");
    cmdCorrigeFecha = Boton("cmdCorrigeFecha", "Corregir Fechas");
    // The orphan run and the date correction are shown only to an expert (setting Experto).
    const bool experto = ModoExperto(dirPrograma_);
    cmdMDBData2->setVisible(experto);
    cmdCorrigeFecha->setVisible(experto);
    g->addWidget(cmdMDBData, 3, 1);
    g->addWidget(cmdMDBData2, 3, 2);
    g->addWidget(cmdCorrigeFecha, 3, 0);
    g->addLayout(EtiquetasProgreso(0), 4, 0, 1, 3);
    g->setRowStretch(5, 1);
    SSTab1->addTab(Frame10, "MDB Data");

    connect(cmdRuta0, &QPushButton::clicked, this, &Conver::cmdRuta0_Click);
    // The read-only location box repeats the folder as it is typed, so both show the same text.
    connect(txtMDBRuta0, &QLineEdit::textChanged, txtVerAnt0, &QLineEdit::setText);
    connect(cmdMDBData, &QPushButton::clicked, this, &Conver::cmdMDBData_Click);
    connect(cmdMDBData2, &QPushButton::clicked, this, &Conver::cmdMDBData2_Click);
    connect(cmdCorrigeFecha, &QPushButton::clicked, this, &Conver::cmdCorrigeFecha_Click);
}

void Conver::ConstruyeMigracion() {
    Frame6 = Marco("Frame6");
    auto* g = new QGridLayout(Frame6);
    Frame8 = Nombrado(new QGroupBox, "Frame8");
    auto* g8 = new QGridLayout(Frame8);
    txtMDBRuta = Caja("txtMDBRuta");
    cmdRuta2012 = Boton("cmdRuta2012", "...");
    txtFormato = CajaAmarilla("txtFormato");
    txtMaquina = CajaAmarilla("txtMaquina");
    txtProceso = CajaAmarilla("txtProceso");
    txtMDBPass = CajaClave("txtMDBPass");
    Filas(g8, {{"Ruta", txtMDBRuta},
               {"Formato", txtFormato},
               {"Máquina", txtMaquina},
               {"Proceso", txtProceso},
               {"Contraseña", txtMDBPass}});
    g8->addWidget(cmdRuta2012, 0, 2);
    g->addWidget(Frame8, 0, 0);

    Frame9 = Nombrado(new QGroupBox, "Frame9");
    auto* g9 = new QGridLayout(Frame9);
    cboProvider = Nombrado(new QComboBox, "cboProvider");
    cboProvider->addItems({"SQLSERVER", "SYBASE9"});
    cboProvider->setEditable(true);
    // The order matters: setEditText works only on an editable combo, and clearing the index would
    // wipe a prompt set earlier. Until a provider is chosen, currentText() returns the prompt
    // itself.
    cboProvider->setCurrentIndex(-1);
    cboProvider->setEditText("Select one ...");
    txtSQLServidor[2] = Caja(Indice("txtSQLServidor", 2), "SERVER");
    txtSQLUser[2] = Caja(Indice("txtSQLUser", 2), "Kestrion");
    txtSQLPass[2] = CajaClave(Indice("txtSQLPass", 2));
    txtSQLCatalog[2] = Caja(Indice("txtSQLCatalog", 2), "KSTR2012");
    txtFecha[2] = Caja(Indice("txtFecha", 2), "yyyymmdd hh:mm:ss");
    txtFecha[2]->setMaxLength(19);
    g9->addWidget(new QLabel("Proveedor"), 0, 0);
    g9->addWidget(cboProvider, 0, 1);
    Filas(g9,
          {{"Servidor", txtSQLServidor[2]},
           {"Usuario", txtSQLUser[2]},
           {"Contraseña", txtSQLPass[2]},
           {"Base de Datos", txtSQLCatalog[2]},
           {"Formato Fecha", txtFecha[2]}},
          1);
    g->addWidget(Frame9, 0, 1);

    Frame11 = Nombrado(new QGroupBox("Opciones"), "Frame11");
    auto* g11 = new QGridLayout(Frame11);
    // Neither direction is checked at the start, and PaginaSQL then reports Ninguna. The two
    // buttons exclude each other through their common parent; the check boxes beside them stay
    // independent.
    opMDBaSQL = Nombrado(new QRadioButton("de MDB a SQL"), "opMDBaSQL");
    opSQLaMDB = Nombrado(new QRadioButton("de SQL a MDB"), "opSQLaMDB");
    chkConfi = Nombrado(new QCheckBox("Migrar Configuración"), "chkConfi");
    chkDatos = Nombrado(new QCheckBox("Migrar Datos Muestrales"), "chkDatos");
    chkDelete = Nombrado(new QCheckBox("Eliminar datos previos"), "chkDelete");
    txtFecIni = Caja("txtFecIni");
    txtFecFin = Caja("txtFecFin");
    for (auto* t : {txtFecIni, txtFecFin}) {
        t->setAlignment(Qt::AlignCenter);
        t->setMaxLength(19);
        // The dates matter only when sample data is migrated, so the boxes stay disabled until
        // chkDatos_Click enables them.
        t->setEnabled(false);
    }
    txtProdIni = Caja("txtProdIni", "ProdIni");
    txtProdFin = Caja("txtProdFin", "ProdFin");
    for (auto* t : {txtProdIni, txtProdFin}) {
        t->setMaxLength(16);
        t->setStyleSheet("QLineEdit { color: blue; }");
        t->hide();
    }
    g11->addWidget(opMDBaSQL, 0, 0);
    g11->addWidget(opSQLaMDB, 1, 0);
    g11->addWidget(chkConfi, 0, 1);
    g11->addWidget(chkDatos, 1, 1);
    g11->addWidget(chkDelete, 2, 1);
    g11->addWidget(new QLabel("Capturados entre "), 3, 0);
    g11->addWidget(txtFecIni, 3, 1);
    g11->addWidget(txtFecFin, 3, 2);
    g11->addWidget(txtProdIni, 4, 1);
    g11->addWidget(txtProdFin, 4, 2);
    g->addWidget(Frame11, 1, 0, 1, 2);

    cmdMDBSQL = Boton("cmdMDBSQL", "Convertir");
    cmdMDBaSQLPRex = Boton("cmdMDBaSQLPRex", "Convertir Huérfanos DEdo");
    cmdMDBaSQLPRex->setVisible(ModoExperto(dirPrograma_));   // as the other orphan run
    g->addWidget(cmdMDBSQL, 2, 0);
    g->addWidget(cmdMDBaSQLPRex, 2, 1);
    auto* gl = EtiquetasProgreso(2);
    g->addLayout(gl, 3, 0, 1, 2);
    g->setRowStretch(4, 1);
    SSTab1->addTab(Frame6, "MDB <--> SQL");

    connect(cmdRuta2012, &QPushButton::clicked, this, &Conver::cmdRuta2012_Click);
    connect(chkDatos, &QCheckBox::clicked, this, &Conver::chkDatos_Click);
    connect(cmdMDBSQL, &QPushButton::clicked, this, &Conver::cmdMDBSQL_Click);
    connect(cmdMDBaSQLPRex, &QPushButton::clicked, this, &Conver::cmdMDBaSQLPRex_Click);
}

void Conver::ConstruyeSQL() {
    Frame3 = Marco("Frame3");
    auto* g = new QGridLayout(Frame3);
    Label2 = Nombrado(new QLabel("Convertir desde la versión"), "Label2");
    g->addWidget(Label2, 0, 0, 1, 2);
    const char* titulos[] = {"2005  (SQL Server) ", "2008  (SQL Server) ", "2012  (SQL Server) "};
    auto* lv = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        optSQLVersion[size_t(i)] = Nombrado(new QRadioButton(titulos[i]), Indice("optSQLVersion", i));
        lv->addWidget(optSQLVersion[size_t(i)]);
    }
    // The 2008 option goes with the default old catalog, KSTR2008, of the first group below.
    optSQLVersion[1]->setChecked(true);
    g->addLayout(lv, 1, 0, 1, 2);
    const char* catalogos[] = {"KSTR2008", "KSTR2012"};
    // Pass 0 builds the old server's group in Frame4 and pass 1 the 2012 server's in Frame5, side
    // by side. They fill slots 0 and 1 of the shared text box arrays; slot 2 was already filled by
    // ConstruyeMigracion.
    for (int i = 0; i < 2; ++i) {
        auto* marco = Nombrado(new QGroupBox, i == 0 ? "Frame4" : "Frame5");
        (i == 0 ? Frame4 : Frame5) = marco;
        auto* gm = new QGridLayout(marco);
        txtSQLServidor[size_t(i)] = Caja(Indice("txtSQLServidor", i), "SERVER");
        txtSQLUser[size_t(i)] = Caja(Indice("txtSQLUser", i), "kestrion");
        txtSQLPass[size_t(i)] = CajaClave(Indice("txtSQLPass", i));
        txtSQLCatalog[size_t(i)] = Caja(Indice("txtSQLCatalog", i), catalogos[i]);
        txtFecha[size_t(i)] = Caja(Indice("txtFecha", i), "yyyymmdd hh:mm:ss");
        Filas(gm, {{"Servidor", txtSQLServidor[size_t(i)]},
                   {"Usuario", txtSQLUser[size_t(i)]},
                   {"Contraseña", txtSQLPass[size_t(i)]},
                   {"Base de Datos", txtSQLCatalog[size_t(i)]},
                   {"Formato Fecha", txtFecha[size_t(i)]}});
        g->addWidget(marco, 2, i);
    }
    Frame4->setTitle("Ubicación de la Base de Datos Anterior en SQL Server");
    cmdConvertirSQL = Boton("cmdConvertirSQL", "Convertir");
    g->addWidget(cmdConvertirSQL, 3, 0);
    connect(cmdConvertirSQL, &QPushButton::clicked, this, &Conver::cmdConvertirSQL_Click);
    auto* gl = EtiquetasProgreso(1);
    g->addLayout(gl, 4, 0, 1, 2);
    g->setRowStretch(5, 1);
    SSTab1->addTab(Frame3, "SQL");
}

// The label slots do not follow the text box arrays: 0 is page "MDB Data", 1 is page "SQL" and 2
// is page "MDB <--> SQL". The layout is returned without a parent, so the caller has to add it to
// its grid, which also gives the labels their owner.
QHBoxLayout* Conver::EtiquetasProgreso(int i) {
    auto* l = new QHBoxLayout;
    // The table holds pointers to the member arrays, so the loop stores each new label in the
    // member itself and not in a copy.
    const std::pair<const char*, std::array<QLabel*, 3>*> arreglos[] = {
        {"lblFile", &lblFile}, {"lblCuantos", &lblCuantos}, {"lblRegs", &lblRegs}};
    for (const auto& [nombre, arreglo] : arreglos) {
        (*arreglo)[size_t(i)] = Nombrado(new QLabel, Indice(nombre, i));
        l->addWidget((*arreglo)[size_t(i)]);
    }
    return l;
}

// Sets the starting state and runs no conversion. It overwrites the locations and dates, so
// calling it again discards what the user entered there.
void Conver::Form_Load() {
    // The title takes the first and third parts of the version: "4.1.3" is shown as v.4.3, and a
    // two-part "4.1" as v.4.0.
    const QStringList v = QCoreApplication::applicationVersion().split('.');
    setWindowTitle("Kestrion. Convertidor a v." + v.value(0, "1") + "." + v.value(2, "0"));
    optVersion[kVersionInicial]->setChecked(true);
    // Set by hand because setChecked does not trigger optVersion_Click; without it the button and
    // version_ could disagree on a second load.
    version_ = &VersionDe(kVersionInicial);
    lblAnt->setText(TituloAnterior(*version_));
    lblAct->setText("Ubicación de la base de datos versión 2012");
    Frame12->setTitle("Ubicación de la Base de Datos 2012");
    Frame8->setTitle("Ubicación de la Base de Datos KSTR2012.MDB");
    Frame9->setTitle("Ubicación de la Base de Datos 2012 en SQL");
    Frame5->setTitle("Ubicación de la Base de Datos 2012 en SQL Server");
    // The folder and file name are simply joined, which relies on dirPrograma_ ending in a slash.
    txtVerAct->setText(dirPrograma_ + "KSTR2012.MDB");
    txtMDBRuta->setText(dirPrograma_);
    txtMDBRuta0->setText(dirPrograma_);
    txtVerAnt0->setText(txtMDBRuta0->text());
    txtFecIni->setText(QDateTime(QDate(2000, 1, 1), QTime(0, 0)).toString(kFormatoFecha));
    txtFecFin->setText(QDateTime::currentDateTime().toString(kFormatoFecha));
    cmdConvertirMDB->setEnabled(false);
    SSTab1->setCurrentIndex(0);
}

// The address stays valid because VersionDe answers an element of a static list. The rule has to
// be asked again, since the same old location may suit one version and not another: a path to
// KSTR2005.MDB enables the button for version 8 but not for version 9.
void Conver::optVersion_Click(int Index) {
    version_ = &VersionDe(Index);
    lblAnt->setText(TituloAnterior(*version_));
    PrendeBoton();
}

void Conver::PrendeBoton() {
    // The member hides the free function of the same name, hence the kstr:: qualifier. The busy
    // flag comes first so that no text change can enable the button during a run.
    cmdConvertirMDB->setEnabled(!enCorrida_ && kstr::PrendeBoton(*version_, txtVerAnt->text(), txtVerAct->text()));
}

void Conver::CmdRuta_Click() {
    SolicitudArchivo s;
    s.filtro = FiltroDialogo(version_->ArchivoAnterior);
    // With no answer from the dialog the text stays as it was. For the record-file versions the
    // picked file goes through sExtraeRuta, because the rule refuses a location that contains
    // ".DAT"; the others need the database name kept in the text.
    if (const auto r = ui_.Archivo(s)) txtVerAnt->setText(EsVersionDeArchivos(*version_) ? sExtraeRuta(*r) : *r);
    txtVerAnt->setFocus();
    PrendeBoton();
}

void Conver::cmdRuta1_Click() {
    SolicitudArchivo s;
    s.filtro = FiltroDialogo("KSTR2012.MDB");
    // The whole file name is kept here, unlike in the folder boxes of the other pages, because the
    // enabling rule looks for KSTR2012.MDB in it.
    if (const auto r = ui_.Archivo(s)) txtVerAct->setText(*r);
    txtVerAct->setFocus();
}

void Conver::cmdRuta0_Click() {
    SolicitudArchivo s;
    s.filtro = FiltroDialogo("KSTR2012.MDB");
    if (const auto r = ui_.Archivo(s)) txtMDBRuta0->setText(sExtraeRuta(*r));
    txtVerAnt0->setText(txtMDBRuta0->text());
    txtMDBRuta0->setFocus();
}

void Conver::cmdRuta2012_Click() {
    SolicitudArchivo s;
    s.filtro = FiltroDialogo("KSTR2012.MDB");
    if (const auto r = ui_.Archivo(s)) txtMDBRuta->setText(sExtraeRuta(*r));
    txtMDBRuta->setFocus();
}

void Conver::chkDatos_Click() {
    txtFecIni->setEnabled(chkDatos->isChecked());
    txtFecFin->setEnabled(chkDatos->isChecked());
}

// The flag is set before anything else because PrendeBoton, called last, reads it. cmdConvertirMDB
// is left out of the list for that reason: after a run it must come back only if the texts still
// satisfy the rule.
void Conver::PonEnCorrida(bool si) {
    enCorrida_ = si;
    for (QWidget* w : std::initializer_list<QWidget*>{Frame1, txtVerAnt, txtVerAct, CmdRuta, cmdRuta1, txtMDBRuta0,
                                                      txtMDBPass0, cmdRuta0, cmdMDBData, cmdMDBData2, cmdCorrigeFecha,
                                                      Frame8, Frame9, Frame11, cmdMDBSQL, cmdMDBaSQLPRex})
        w->setEnabled(!si);
    PrendeBoton();
}

// The folder is normalised by Slash and written back before it is read, so the run and both boxes
// use the same text. The callbacks capture this window, so the structure must not be used after
// the window is gone.
EntradaDatosKvert Conver::EntradaDatos() {
    txtMDBRuta0->setText(Slash(txtMDBRuta0->text()));
    txtVerAnt0->setText(txtMDBRuta0->text());
    EntradaDatosKvert e;
    e.carpeta = txtMDBRuta0->text();
    e.clave = txtMDBPass0->text();
    e.dirPrograma = dirPrograma_;
    e.ui = &ui_;
    e.reporte = &reporte_;
    // The callback's order is format, process, machine, while the page lists the machine before
    // the process; swapping the last two would show the keys in the wrong boxes.
    e.claves = [this](const QString& f, const QString& p, const QString& m) {
        txtFormato0->setText(f);
        txtProceso0->setText(p);
        txtMaquina0->setText(m);
    };
    e.lblFile = [this](const QString& t) { lblFile[0]->setText(t); };
    e.lblCuantos = [this](const QString& t) { lblCuantos[0]->setText(t); };
    e.lblRegs = [this](const QString& t) { lblRegs[0]->setText(t); };
    // Lets the window repaint during a run. It also delivers clicks, which is why the run handlers
    // test enCorrida_ on entry.
    e.eventos = [] { QCoreApplication::processEvents(); };
    return e;
}

// A call made while another run is active returns without doing anything. The fields are read
// after the controls are disabled, and the run works on that copy.
void Conver::CorreDatos(const std::function<void(const EntradaDatosKvert&)>& corrida) {
    if (enCorrida_) return;
    PonEnCorrida(true);
    corrida(EntradaDatos());
    PonEnCorrida(false);
}

// The flag passed to MDBData is what separates the ordinary run (false) from the orphan run
// (true).
void Conver::cmdMDBData_Click() {
    CorreDatos([](const EntradaDatosKvert& e) { MDBData(e, false); });
}

void Conver::cmdMDBData2_Click() {
    CorreDatos([](const EntradaDatosKvert& e) { MDBData(e, true); });
}

void Conver::cmdCorrigeFecha_Click() {
    CorreDatos([](const EntradaDatosKvert& e) { CorrigeFechas(e); });
}

void Conver::cmdConvertirMDB_Click() {
    // Testing the button as well makes a direct call of this public method obey the same rule as a
    // click.
    if (enCorrida_ || !cmdConvertirMDB->isEnabled()) return;
    PonEnCorrida(true);
    EntradaKvert e;
    // Versions 5 to 9 share one upgrade routine, so this number (2001 to 2008) is what tells it
    // which old catalog it is given.
    e.VersionAnterior = version_->VersionAnterior;
    e.txtVerAnt = txtVerAnt->text();
    e.txtVerAct = txtVerAct->text();
    e.claveLegado = claveLegado_;
    e.ui = &ui_;
    e.reporte = &reporte_;
    e.progreso = [this](const QString& t) {
        lblProgressMDB->setText(t);
        QCoreApplication::processEvents();
    };
    // The table entry picks the routine, not the version number; any value other than the first
    // two falls to Kvert01_08a12.
    const FinKvert fin = version_->corrida == CorridaVersion::Kvert11a12   ? Kvert11a12(e)
                         : version_->corrida == CorridaVersion::Kvert15a12 ? Kvert15a12(e)
                                                                           : Kvert01_08a12(e);
    // The controls return before the message is shown, and any ending other than Completa gets the
    // wording of a stopped run.
    PonEnCorrida(false);
    ui_.Mensaje(MensajeFinal(fin == FinKvert::Completa, reporte_.Ruta()), mb::Information);
}

// A close request can arrive in the middle of a run because the progress callbacks process events.
void Conver::closeEvent(QCloseEvent* e) {
    // A run in hand ends first: the window stays until it has.
    if (enCorrida_) e->ignore();
    else QWidget::closeEvent(e);
}

}  // namespace kstr
