#include "mainwin/FrmDirec.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kstr {

namespace {
template <class W>
W* Nombra(W* w, const char* nombre) {
    w->setObjectName(nombre);
    return w;
}
QString Texto(const TablaIdioma& lang, int item, int tabla, const QString& porDefecto) {
    QString t = lang.T(item, tabla);
    return t.isEmpty() ? porDefecto : t;
}
}  // namespace

FrmDirec::FrmDirec(ConexionRec& c, const QString& dirParam, const QString& baseConf, Interaccion& ui,
                   const TablaIdioma& lang, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      c_(c), dirParam_(dirParam), baseConf_(baseConf), ui_(ui), lang_(lang) {
    setObjectName("FrmDirec");
    setModal(true);
    setWindowTitle(Texto(lang, 0, 4, "Conexión a la Base de Datos"));

    opJet4 = Nombra(new QRadioButton(Texto(lang, 1, 4, "JET 4.0")), "opJet4");
    opSQL2000 = Nombra(new QRadioButton(Texto(lang, 4, 4, "SQL SERVER")), "opSQL2000");
    opInformix = Nombra(new QRadioButton(Texto(lang, 5, 4, "INFORMIX")), "opInformix");
    opSybase9 = Nombra(new QRadioButton("SYBASE 9"), "opSybase9");
    FrameJET4 = Nombra(new QGroupBox, "FrameJET4");
    FrameSQL = Nombra(new QGroupBox, "FrameSQL");
    const char* nombres[] = {"LBL_0", "LBL_1", "LBL_2", "LBL_3", "LBL_4", "LBL_5", "LBL_6"};
    const char* porDefecto[] = {"Carpeta de la base de configuración", "Carpeta de las hojas de datos", "Data Source:",
                                "Initial Catalog:", "User ID:", "Password:", "Date Format:"};
    const int items[] = {2, 3, 6, 7, 8, 9, 10};
    for (int i = 0; i < 7; ++i) LBL[size_t(i)] = Nombra(new QLabel(Texto(lang, items[i], 4, porDefecto[i])), nombres[i]);
    txtConfig = Nombra(new QLineEdit, "txtConfig");
    cmdRutaJet = Nombra(new QPushButton("..."), "cmdRutaJet");
    txtMuestral = Nombra(new QLineEdit, "txtMuestral");
    txtSQLDSN = Nombra(new QLineEdit, "txtSQLDSN");
    txtSQLIC = Nombra(new QLineEdit, "txtSQLIC");
    txtSQLUID = Nombra(new QLineEdit, "txtSQLUID");
    txtSQLPWD = Nombra(new QLineEdit, "txtSQLPWD");
    txtSQLDate = Nombra(new QLineEdit, "txtSQLDate");
    txtSQLDate->setMaxLength(10);
    frameImage = Nombra(new QGroupBox(Texto(lang, 19, 4, "Carpeta Imágenes")), "frameImage");
    txtImagen = Nombra(new QLineEdit, "txtImagen");
    cmdRutaImagen = Nombra(new QPushButton("..."), "cmdRutaImagen");
    chkPredet = Nombra(new QCheckBox(Texto(lang, 11, 4, "Predeterminar")), "chkPredet");
    chkPredet->setChecked(true);
    bAceptar = Nombra(new QPushButton(Texto(lang, 0, 2, "&Aceptar")), "bAceptar");
    bAceptar->setDefault(true);

    auto* gj = new QGridLayout(FrameJET4);
    gj->addWidget(LBL[0], 0, 0, 1, 2);
    gj->addWidget(txtConfig, 1, 0);
    gj->addWidget(cmdRutaJet, 1, 1);
    gj->addWidget(LBL[1], 2, 0, 1, 2);
    gj->addWidget(txtMuestral, 3, 0, 1, 2);
    auto* gs = new QGridLayout(FrameSQL);
    QLineEdit* cajas[] = {txtSQLDSN, txtSQLIC, txtSQLUID, txtSQLPWD, txtSQLDate};
    for (int i = 0; i < 5; ++i) {
        gs->addWidget(LBL[size_t(i + 2)], i, 0);
        gs->addWidget(cajas[i], i, 1);
    }
    auto* gi = new QHBoxLayout(frameImage);
    gi->addWidget(txtImagen);
    gi->addWidget(cmdRutaImagen);
    auto* opciones = new QHBoxLayout;
    for (auto* o : {opSQL2000, opInformix, opSybase9}) opciones->addWidget(o);
    auto* pie = new QHBoxLayout;
    pie->addWidget(chkPredet);
    pie->addStretch();
    pie->addWidget(bAceptar);
    auto* v = new QVBoxLayout(this);
    v->addWidget(opJet4);
    v->addWidget(FrameJET4);
    v->addLayout(opciones);
    v->addWidget(FrameSQL);
    v->addWidget(frameImage);
    v->addLayout(pie);

    CajasDirec k = CargaDirec(c_, dirParam_, ui_);
    (k.tipo == kSqlServer ? opSQL2000 : k.tipo == kInformix10 ? opInformix : k.tipo == kSybase9 ? opSybase9 : opJet4)
        ->setChecked(true);
    txtConfig->setText(k.config);
    txtMuestral->setText(k.muestral);
    txtSQLDSN->setText(k.dsn);
    txtSQLIC->setText(k.catalogo);
    txtSQLUID->setText(k.usuario);
    txtSQLPWD->setText("********");
    txtSQLDate->setText(k.fecha);
    txtImagen->setText(k.imagen);
    Habilita();

    for (auto* o : {opJet4, opSQL2000, opInformix, opSybase9}) connect(o, &QRadioButton::toggled, this, [this] { Habilita(); });
    connect(cmdRutaJet, &QPushButton::clicked, this, [this] { EligeRuta(txtConfig, "KSTR2012.MDB (KSTR2012.MDB)"); });
    connect(cmdRutaImagen, &QPushButton::clicked, this, [this] { EligeRuta(txtImagen, "*.JPG (*.JPG *.jpg)"); });
    connect(bAceptar, &QPushButton::clicked, this, [this] { Aceptar(); });
}

void FrmDirec::Habilita() {
    const bool jet = opJet4->isChecked();
    FrameJET4->setEnabled(jet);
    FrameSQL->setEnabled(!jet);
    for (QWidget* w : std::initializer_list<QWidget*>{LBL[0], LBL[1], txtConfig, txtMuestral, cmdRutaJet}) w->setEnabled(jet);
    for (QWidget* w : std::initializer_list<QWidget*>{LBL[2], LBL[3], LBL[4], LBL[5], LBL[6], txtSQLDSN, txtSQLIC,
                                                      txtSQLUID, txtSQLDate})
        w->setEnabled(!jet);
    txtSQLPWD->setEnabled(false);
}

void FrmDirec::EligeRuta(QLineEdit* caja, const QString& filtro) {
    SolicitudArchivo s;
    s.filtro = filtro;
    s.carpeta = caja->text();
    auto r = ui_.Archivo(s);
    if (!r) return;
    QString t = *r;
    while (!t.isEmpty() && !t.endsWith('/')) t.chop(1);
    caja->setText(t);
    caja->setFocus();
}

void FrmDirec::Aceptar() {
    CajasDirec k;
    k.tipo = opSQL2000->isChecked() ? kSqlServer : opInformix->isChecked() ? kInformix10 : opSybase9->isChecked() ? kSybase9 : kJet4;
    k.config = txtConfig->text();
    k.muestral = txtMuestral->text();
    k.imagen = txtImagen->text();
    k.dsn = txtSQLDSN->text();
    k.catalogo = txtSQLIC->text();
    k.usuario = txtSQLUID->text();
    k.fecha = txtSQLDate->text();
    k.predeterminar = chkPredet->isChecked();
    const bool ok = AceptaDirec(k, c_, dirParam_, baseConf_, ui_, lang_);
    txtConfig->setText(k.config);
    txtMuestral->setText(k.muestral);
    txtImagen->setText(k.imagen);
    if (ok) accept();
}

}  // namespace kstr
