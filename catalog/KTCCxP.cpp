/*
 * Shows one characteristic's settings in a modal dialog and moves them between the catalog and the
 * controls. Carga resolves the row, reads it into an Ajustes and hands that to ACajas; accepting
 * goes the other way, through DeCajas, PreparaAcepta and Acepta. The key labels filled by Carga
 * are the source of the keys for the later actions, and recordadas_ keeps the limits last taken
 * from the catalog or the boxes for use at accept. Copy and paste share their keys with other
 * windows through the context. Controls must exist before texts are set, and Carga must run before
 * the dialog is shown.
 */
#include "catalog/KTCCxP.h"

#include "catalog/KTC.h"
#include "catalog/KTCCat.h"
#include "catalog/KTCCnx.h"
#include "catalog/KTCCopia.h"
#include "catalog/KTCCopiaProc.h"
#include "catalog/KTCESP.h"
#include "catalog/KTCTxt.h"
#include "core/base/Reloj.h"
#include "core/base/Rutinas.h"
#include "core/db/BaseDatos.h"
#include "mainwin/VentanasPrograma.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kstr {

using namespace ktccxp;

namespace {

const QColor kAmarillo(255, 255, 192);
const QColor kAzul(0, 0, 128);

// Cuts first and trims afterwards, so blanks left at the cut go too: "AB  CD" with width 4 becomes
// "AB  " and then "AB".
QString Clave(const QString& texto, int ancho) { return texto.left(ancho).trimmed(); }

}  // namespace

// Construye must run before Textos, which writes to the controls and finds the frames by name. The
// random generator is seeded once for each window and handed to Acepta.
KTCCxP::KTCCxP(KstrContexto& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx), azar_(std::random_device{}()) {
    setObjectName("KTCCxP");
    setModal(true);
    Construye();
    Textos();
}

// Creates every control first, then places them in layouts and connects the signals last. The
// pointers declared without an initial value in the class are set here, so nothing may use them
// earlier. Controls are children of the dialog, which deletes them.
void KTCCxP::Construye() {
    QFont tahoma("Tahoma");
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    for (size_t i = 0; i < Label1.size(); ++i) {
        Label1[i] = new QLabel(this);
        Label1[i]->setObjectName(QString("Label1(%1)").arg(i));
    }
    auto llave = [this](const char* nombre) {
        auto* l = new QLabel(this);
        l->setObjectName(nombre);
        l->setFrameShape(QFrame::Box);
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, kAmarillo);
        l->setPalette(p);
        return l;
    };
    // A length of 0 keeps Qt's own limit, as for txtCosto. The event filter installed here is what
    // selects a box's whole text when it gets the focus.
    auto caja = [this](const QString& nombre, int largo, bool derecha = true) {
        auto* t = new QLineEdit(this);
        t->setObjectName(nombre);
        if (largo > 0) t->setMaxLength(largo);
        if (derecha) t->setAlignment(Qt::AlignRight);
        QPalette p = t->palette();
        p.setColor(QPalette::Text, kAzul);
        t->setPalette(p);
        t->installEventFilter(this);
        return t;
    };
    auto lista = [this](const char* nombre, const QStringList& textos) {
        auto* c = new QComboBox(this);
        c->setObjectName(nombre);
        c->addItems(textos);
        return c;
    };
    // Each button's id equals its index in the array, which is also the value kept in Ajustes. The
    // first one is checked at once, and since the group is exclusive, one option stays chosen from
    // then on.
    auto opciones = [this](auto& arr, const char* nombre) {
        auto* g = new QButtonGroup(this);
        for (size_t i = 0; i < arr.size(); ++i) {
            arr[i] = new QRadioButton(this);
            arr[i]->setObjectName(QString("%1(%2)").arg(nombre).arg(i));
            g->addButton(arr[i], int(i));
        }
        arr[0]->setChecked(true);
        return g;
    };
    auto boton = [this](const char* nombre) {
        auto* b = new QPushButton(this);
        b->setObjectName(nombre);
        // Push buttons in a QDialog are auto-default unless told otherwise, so without this Enter
        // in a box could press one of them.
        b->setAutoDefault(false);
        return b;
    };
    lblMaqui = llave("lblMaqui");
    lblProdu = llave("lblProdu");
    lblForma = llave("lblForma");
    lblCarac = llave("lblCarac");
    txtPosic = caja("txtPosic", 4);
    cboAncho = lista("cboAncho", {"1", "2", "3"});
    cboDecim = lista("cboDecim", {"0", "1", "2", "3", "4", "5", "6"});
    opciones(optAnali, "optAnali");
    chkLSup = new QCheckBox(this);
    chkLSup->setObjectName("chkLSup");
    chkLSup->setLayoutDirection(Qt::RightToLeft);
    chkLInf = new QCheckBox(this);
    chkLInf->setObjectName("chkLInf");
    chkLInf->setLayoutDirection(Qt::RightToLeft);
    txtLSupE = caja("txtLSupE", 10);
    txtLMedE = caja("txtLMedE", 10);
    txtLInfE = caja("txtLInfE", 10);
    txtLSupN = caja("txtLSupN", 10);
    txtMedia = caja("txtMedia", 10);
    txtLInfN = caja("txtLInfN", 10);
    txtLSupC = caja("txtLSupC", 12);
    txtLInfC = caja("txtLInfC", 12);
    txtCpMin = caja("txtCpMin", 6);
    // Without the filter, entering this box does not select its text as it does in the others.
    txtCpMin->removeEventFilter(this);
    opciones(optEtapa, "optEtapa");
    txtTSubG = caja("txtTSubG", 6);
    auto* captura = opciones(optCaptu, "optCaptu");
    txtMuest = caja("txtMuest", 4);
    txtMuest->setAlignment(Qt::AlignCenter);
    txtCatal = caja("txtCatal", 8, false);
    cmdCat = boton("cmdCat");
    cboMover = lista("cboMover", {});
    cboRetyp = lista("cboRetyp", {});
    txtConex = caja("txtConex", 8, false);
    cmdCnx = boton("cmdCnx");
    cboPuert = lista("cboPuert", {"0", "1", "2", "3", "4", "5", "6", "7", "8"});
    txtCanal = caja("txtCanal", 3, false);
    chkBusca = new QCheckBox(this);
    chkBusca->setObjectName("chkBusca");
    txtFormu = caja("txtFormu", 120, false);
    opciones(optCriti, "optCriti");
    txtCosto = caja("txtCosto", 0);
    for (size_t i = 0; i < 4; ++i) txtInfo[i] = caja(QString("txtInfo(%1)").arg(i), 30, false);
    // Slot 0 stays null so that the index matches the control name. Loops over this array must
    // start at 1.
    for (size_t i = 1; i <= 4; ++i) txtSuperv[i] = caja(QString("txtSuperv(%1)").arg(i), 8, false);
    cmdTextos = boton("cmdTextos");
    bCopiar = boton("bCopiar");
    bPegar = boton("bPegar");
    cmdEliminar = boton("cmdEliminar");
    cmdCancel = boton("cmdCancel");
    cmdAceptar = boton("cmdAceptar");
    // The text editor, the lookup list and connection editors and the paste dialog are found
    // by name; paste waits for a copy. The list and connection buttons follow the capture mode.
    cmdTextos->setEnabled(ctx_.Ventanas.BuscaConMiembros(kVentanaTextos) != nullptr);
    bCopiar->setEnabled(ctx_.Ventanas.BuscaConMiembros(kVentanaCopia) != nullptr);
    bPegar->setEnabled(false);

    // A QLabel has no clicked signal, so these two headings are made to look like links and their
    // mouse events are caught in eventFilter, which calls Label1_Click with the same index.
    for (int i : {4, 5}) {
        QFont f = Label1[size_t(i)]->font();
        f.setUnderline(true);
        Label1[size_t(i)]->setFont(f);
        Label1[size_t(i)]->setCursor(Qt::PointingHandCursor);
        Label1[size_t(i)]->setToolTip("Historial de Límites");
        Label1[size_t(i)]->installEventFilter(this);
    }

    auto marco = [this](const char* nombre) {
        auto* g = new QGroupBox(this);
        g->setObjectName(nombre);
        return g;
    };
    auto* raiz = new QVBoxLayout(this);
    auto* cabeza = new QGridLayout;
    cabeza->addWidget(Label1[20], 0, 0);
    cabeza->addWidget(lblMaqui, 0, 1);
    cabeza->addWidget(Label1[0], 0, 2);
    cabeza->addWidget(lblProdu, 0, 3);
    cabeza->addWidget(Label1[1], 0, 4);
    cabeza->addWidget(lblForma, 0, 5);
    raiz->addLayout(cabeza);

    auto* fila1 = new QHBoxLayout;
    auto* f3 = marco("Frame2(3)");
    auto* g3 = new QGridLayout(f3);
    g3->addWidget(lblCarac, 0, 0, 1, 2);
    g3->addWidget(Label1[18], 1, 0);
    g3->addWidget(txtPosic, 1, 1);
    g3->addWidget(Label1[19], 2, 0);
    g3->addWidget(cboAncho, 2, 1);
    g3->addWidget(Label1[3], 3, 0);
    g3->addWidget(cboDecim, 3, 1);
    fila1->addWidget(f3);
    auto* f0 = marco("Frame2(0)");
    auto* g0 = new QVBoxLayout(f0);
    for (QRadioButton* o : optAnali) g0->addWidget(o);
    fila1->addWidget(f0);
    auto* f2 = marco("Frame2(2)");
    auto* g2 = new QGridLayout(f2);
    for (int i = 0; i < 3; ++i) g2->addWidget(optCriti[size_t(i)], i, 0, 1, 2);
    g2->addWidget(Label1[10], 3, 0);
    g2->addWidget(txtCosto, 3, 1);
    fila1->addWidget(f2);
    raiz->addLayout(fila1);

    auto* fl = marco("Frame1(0)");
    auto* gl = new QGridLayout(fl);
    gl->addWidget(Label1[4], 0, 1);
    gl->addWidget(Label1[5], 0, 2);
    gl->addWidget(Label1[6], 0, 3);
    gl->addWidget(chkLSup, 1, 0);
    gl->addWidget(txtLSupE, 1, 1);
    gl->addWidget(txtLSupN, 1, 2);
    gl->addWidget(txtLSupC, 1, 3);
    gl->addWidget(Label1[8], 2, 0);
    gl->addWidget(txtLMedE, 2, 1);
    gl->addWidget(txtMedia, 2, 2);
    gl->addWidget(chkLInf, 3, 0);
    gl->addWidget(txtLInfE, 3, 1);
    gl->addWidget(txtLInfN, 3, 2);
    gl->addWidget(txtLInfC, 3, 3);
    gl->addWidget(Label1[7], 1, 4);
    gl->addWidget(txtCpMin, 1, 5);
    gl->addWidget(Label1[9], 2, 4);
    gl->addWidget(optEtapa[0], 2, 5);
    gl->addWidget(optEtapa[1], 2, 6);
    gl->addWidget(Label1[2], 3, 4);
    gl->addWidget(txtTSubG, 3, 5);
    raiz->addWidget(fl);

    auto* f1 = marco("Frame2(1)");
    auto* gc = new QGridLayout(f1);
    for (int i = 0; i < 3; ++i) gc->addWidget(optCaptu[size_t(i)], 0, i);
    gc->addWidget(Label1[21], 0, 3);
    gc->addWidget(txtMuest, 0, 4);
    gc->addWidget(txtCatal, 1, 0);
    gc->addWidget(cmdCat, 1, 1);
    gc->addWidget(Label1[22], 1, 2);
    gc->addWidget(cboMover, 1, 3);
    gc->addWidget(cboRetyp, 1, 4);
    gc->addWidget(txtConex, 2, 0);
    gc->addWidget(cmdCnx, 2, 1);
    gc->addWidget(Label1[11], 2, 2);
    gc->addWidget(cboPuert, 2, 3);
    gc->addWidget(Label1[12], 2, 4);
    gc->addWidget(txtCanal, 2, 5);
    gc->addWidget(chkBusca, 2, 6);
    gc->addWidget(txtFormu, 3, 0, 1, 7);
    raiz->addWidget(f1);

    auto* fila3 = new QHBoxLayout;
    auto* ft = marco("Frame1(1)");
    auto* gt = new QGridLayout(ft);
    for (int i = 0; i < 4; ++i) {
        gt->addWidget(Label1[size_t(13 + i)], i, 0);
        gt->addWidget(txtInfo[size_t(i)], i, 1);
    }
    gt->addWidget(cmdTextos, 4, 1);
    fila3->addWidget(ft);
    auto* fs = marco("Frame2(4)");
    auto* gs = new QVBoxLayout(fs);
    for (size_t i = 1; i <= 4; ++i) gs->addWidget(txtSuperv[i]);
    fila3->addWidget(fs);
    raiz->addLayout(fila3);

    auto* botones = new QHBoxLayout;
    // These three stay on the left; the stretch that follows pushes cancel and accept to the right
    // edge.
    for (QPushButton* b : {bCopiar, bPegar, cmdEliminar}) botones->addWidget(b);
    botones->addStretch();
    botones->addWidget(cmdCancel);
    botones->addWidget(cmdAceptar);
    raiz->addLayout(botones);

    // idClicked comes from a user's click and not from setChecked, so code that changes the
    // capture mode has to call PrendeApagaCaptura itself, as ACajas does.
    connect(captura, &QButtonGroup::idClicked, this, [this](int) { PrendeApagaCaptura(); });
    connect(cmdAceptar, &QPushButton::clicked, this, &KTCCxP::cmdAceptar_Click);
    connect(cmdEliminar, &QPushButton::clicked, this, &KTCCxP::cmdEliminar_Click);
    connect(cmdCat, &QPushButton::clicked, this, &KTCCxP::cmdCat_Click);
    connect(cmdCnx, &QPushButton::clicked, this, &KTCCxP::cmdCnx_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdTextos, &QPushButton::clicked, this, &KTCCxP::cmdTextos_Click);
    connect(bCopiar, &QPushButton::clicked, this, &KTCCxP::bCopiar_Click);
    connect(bPegar, &QPushButton::clicked, this, &KTCCxP::bPegar_Click);
}

void KTCCxP::Textos() {
    const TablaIdioma& t = ctx_.Lang;
    setWindowTitle(t.T(22, 44));
    // Each pair is a Label1 index and the number of its text: {20, 3} puts text 3 on Label1[20].
    const std::pair<int, int> etiquetas[] = {{20, 3}, {0, 4},  {1, 5},   {18, 21}, {19, 65}, {3, 40},  {4, 29},
                                             {5, 30}, {6, 31}, {8, 33},  {7, 76},  {9, 79},  {2, 39},  {10, 49},
                                             {13, 51}, {14, 52}, {15, 53}, {16, 54}, {21, 83}, {22, 44}, {11, 41},
                                             {12, 42}};
    for (const auto& [i, texto] : etiquetas) Label1[size_t(i)]->setText(t.T(texto, 44));
    const std::pair<const char*, int> marcos[] = {{"Frame2(3)", 19}, {"Frame2(0)", 23}, {"Frame1(0)", 28},
                                                  {"Frame2(1)", 35}, {"Frame2(2)", 45}, {"Frame1(1)", 50},
                                                  {"Frame2(4)", 69}};
    // The names must match those given to the frames in Construye: findChild answers null for an
    // unknown name, and the result is used unchecked.
    for (const auto& [n, texto] : marcos) findChild<QGroupBox*>(n)->setTitle(t.T(texto, 44));
    for (int i = 0; i < 4; ++i) optAnali[size_t(i)]->setText(t.T(24 + i, 44));
    chkLSup->setText(t.T(32, 44));
    chkLInf->setText(t.T(34, 44));
    optEtapa[0]->setText(t.T(80, 44));
    optEtapa[1]->setText(t.T(81, 44));
    for (int i = 0; i < 3; ++i) optCaptu[size_t(i)]->setText(t.T(36 + i, 44));
    for (int i = 0; i < 3; ++i) optCriti[size_t(i)]->setText(t.T(46 + i, 44));
    chkBusca->setText(t.T(43, 44));
    cmdCat->setText(t.T(7, 44));
    cmdCnx->setText(t.T(7, 44));
    cmdTextos->setText(t.T(7, 44));
    bCopiar->setText(t.T(18, 2));
    bPegar->setText(t.T(19, 2));
    cmdEliminar->setText(t.T(26, 2));
    cmdCancel->setText(t.T(4, 2));
    cmdAceptar->setText(t.T(0, 2));
    cboMover->clear();
    // A position in the list is not the text number: position 3 shows text 6 and position 4 shows
    // text 8. The stored code is therefore translated by IndiceMover and CodigoMover, and a change
    // in this order must be matched there.
    for (int i : {1, 2, 3, 6, 8}) cboMover->addItem(t.T(i, 39));
    cboRetyp->clear();
    for (int i = 0; i <= 6; ++i) cboRetyp->addItem(t.T(i, 39));
}

// Reads the keys back from the labels, cut to the configured lengths, so accept, delete, copy,
// paste and history all work on the row the window shows. After a general row is chosen in Carga,
// these are the keys of that row and not those the caller passed.
Claves KTCCxP::ClavesEtiquetas() const {
    const LargosClaveRec& l = ctx_.LargosClave;
    return {Clave(lblMaqui->text(), l.Maquina), Clave(lblProdu->text(), l.Producto),
            Clave(lblCarac->text(), l.Caracteristica)};
}

// The routine name is put before the error text, so the message tells which action failed.
// Handlers catch here instead of letting an exception leave a Qt slot.
void KTCCxP::Reporta(const QString& rutina, const std::exception& e) {
    ctx_.ui->Mensaje(TextoError("KTCCxP. " + rutina + ".", e), mb::Exclamation);
}

// Resolves the keys, creates the row if needed, then fills labels and boxes in that order. False
// comes back just when the catalog does not open; an error after that is shown and still answers
// true, so the caller goes on to show the window.
bool KTCCxP::Carga() {
    const LargosClaveRec& l = ctx_.LargosClave;
    Claves k{Clave(KTCtxtMaqui, l.Maquina), Clave(KTCtxtProdu, l.Producto), Clave(KTCtxtCarac, l.Caracteristica)};
    ado::Connection cnx;
    if (!OpenDBOK(ctx_.Cnx.StrCnxConf, cnx, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return false;
    try {
        const Resolucion r = Resuelve(cnx, k);
        if (!r.existe) {
            // Without a general row, Resuelve's own verdict decides whether to create one. With a
            // general row the user's answer replaces that verdict: yes creates a row and no
            // creates none, and in both cases TrasRespuesta gives the keys to go on with. No is
            // the default button.
            bool crear = r.Crear();
            if (r.general) {
                const bool si = ctx_.ui->Mensaje(ctx_.Lang.T(90, 44) + Marca(*r.general) + "\n" + ctx_.Lang.T(91, 44),
                                                 mb::YesNo | mb::Question | mb::DefaultButton2) == Respuesta::Yes;
                k = TrasRespuesta(k, *r.general, si);
                crear = si;
            }
            if (crear) CreaFila(cnx, k);
        }
        // The machine and product may have changed with the answer above, so the members are
        // updated before the labels are set from them.
        KTCtxtMaqui = k.maquina;
        KTCtxtProdu = k.producto;
        lblMaqui->setText(KTCtxtMaqui);
        lblProdu->setText(KTCtxtProdu);
        lblCarac->setText(KTCtxtCarac);
        lblForma->setText(KTCtxtForma);
        // The position and width passed by the caller are put in first, so they are the starting
        // values when LeeAjustes works on the same object.
        Ajustes a;
        a.posic = KTCPosic;
        a.ancho = KTCAncho;
        LeeAjustes(cnx, k, a);
        ACajas(a);
        // Keeps the limits as they were loaded, so that Acepta receives them next to the edited
        // ones.
        recordadas_ = LimitesDe(a);
        // Must come after the labels are set, since the keys are read from them. They become the
        // paste target held in the context.
        const Claves d = ClavesEtiquetas();
        ctx_.DestinoMaquina = d.maquina;
        ctx_.DestinoProducto = d.producto;
        ctx_.DestinoCaracteristica = d.caracteristica;
        // The copy button is enabled when the paste dialog is registered, so its state stands in
        // for a second lookup here.
        bPegar->setEnabled(bCopiar->isEnabled() && ktccopia::PegaActua(Copiadas(), d));
    } catch (const std::exception& e) {
        Reporta("Form_Load", e);
    }
    cnx.Close();
    return true;
}

Claves KTCCxP::Copiadas() const { return {ctx_.CopiaMaquina, ctx_.CopiaProducto, ctx_.CopiaCaracteristica}; }

// Only the keys are remembered, not the values in the boxes, so a later paste takes what the
// catalog holds at that time. Paste is turned off because source and target are now the same row,
// for which PegaActua answers false.
void KTCCxP::bCopiar_Click() {
    const Claves k = ClavesEtiquetas();
    ctx_.CopiaMaquina = k.maquina;
    ctx_.CopiaProducto = k.producto;
    ctx_.CopiaCaracteristica = k.caracteristica;
    bPegar->setEnabled(false);
}

// The target is stored in the context again before the dialog opens, as another editor may have
// set it since Carga. If the dialog is not registered or the keys do not allow a paste, the editor
// stays open.
void KTCCxP::bPegar_Click() {
    const Claves k = ClavesEtiquetas();
    ctx_.DestinoMaquina = k.maquina;
    ctx_.DestinoProducto = k.producto;
    ctx_.DestinoCaracteristica = k.caracteristica;
    const auto* abre = ctx_.Ventanas.BuscaConMiembros(kVentanaCopia);
    if (!abre || !ktccopia::PegaActua(Copiadas(), k)) return;
    try {
        (*abre)(ctx_, {});
    } catch (const std::exception& e) {
        Reporta("bPegar_Click", e);
    }
    // The pasted settings are in the catalog: this editor's boxes are not written over them.
    reject();
}

void KTCCxP::cmdTextos_Click() {
    const auto* abre = ctx_.Ventanas.BuscaConMiembros(kVentanaTextos);
    if (!abre) return;
    try {
        (*abre)(ctx_, {{"Editor", QVariant::fromValue<QObject*>(this)}});
    } catch (const std::exception& e) {
        Reporta("cmdTextos_Click", e);
    }
}

// Numbers outside an option group are brought to its nearest end, so an analysis of 7 checks
// option 3 and -1 checks option 0; any stage but 1 checks the first. For the fixed lists,
// setCurrentText with a text that is not among the items leaves the selection as it was.
void KTCCxP::ACajas(const Ajustes& a) {
    txtPosic->setText(a.posic);
    cboAncho->setCurrentText(a.ancho.trimmed());
    optAnali[size_t(std::clamp(a.analisis, 0, 3))]->setChecked(true);
    chkLSup->setChecked(a.lsup);
    chkLInf->setChecked(a.linf);
    const std::pair<QLineEdit*, const QString*> cajas[] = {
        {txtLSupE, &a.lSupE}, {txtLMedE, &a.lMedE}, {txtLInfE, &a.lInfE}, {txtLSupN, &a.lSupN}, {txtMedia, &a.media},
        {txtLInfN, &a.lInfN}, {txtLSupC, &a.lSupC}, {txtLInfC, &a.lInfC}, {txtCpMin, &a.cpMin}, {txtTSubG, &a.tSubG},
        {txtCosto, &a.costo}, {txtMuest, &a.muestras}, {txtCatal, &a.catal}, {txtConex, &a.conexion},
        {txtCanal, &a.canal}, {txtFormu, &a.formula}};
    for (const auto& [c, v] : cajas) c->setText(*v);
    cboDecim->setCurrentText(a.decim);
    optEtapa[size_t(a.etapa == 1 ? 1 : 0)]->setChecked(true);
    optCriti[size_t(std::clamp(a.criti, 0, 2))]->setChecked(true);
    for (size_t i = 0; i < 4; ++i) txtInfo[i]->setText(a.info[i]);
    optCaptu[size_t(std::clamp(a.captura, 0, 2))]->setChecked(true);
    cboMover->setCurrentIndex(IndiceMover(a.mover));
    cboRetyp->setCurrentIndex(IndiceReplica(a.replica));
    cboPuert->setCurrentText(a.puerto);
    chkBusca->setChecked(a.busca);
    for (size_t i = 0; i < 4; ++i) txtSuperv[i + 1]->setText(a.supervisores[i]);
    // Checking the capture option above does not raise idClicked, so the dependent controls are
    // brought in line here.
    PrendeApagaCaptura();
}

// The reverse of ACajas; a field added to one needs its line in the other. Disabled controls are
// read as well, so the settings of a capture mode that is not chosen are carried along and not
// blanked.
Ajustes KTCCxP::DeCajas() const {
    Ajustes a;
    a.posic = txtPosic->text();
    a.ancho = cboAncho->currentText();
    for (int i = 0; i < 4; ++i)
        if (optAnali[size_t(i)]->isChecked()) a.analisis = i;
    a.lsup = chkLSup->isChecked();
    a.linf = chkLInf->isChecked();
    a.lSupE = txtLSupE->text(), a.lMedE = txtLMedE->text(), a.lInfE = txtLInfE->text();
    a.lSupN = txtLSupN->text(), a.media = txtMedia->text(), a.lInfN = txtLInfN->text();
    a.lSupC = txtLSupC->text(), a.lInfC = txtLInfC->text();
    a.cpMin = txtCpMin->text();
    a.etapa = optEtapa[1]->isChecked() ? 1 : 0;
    a.tSubG = txtTSubG->text();
    a.decim = cboDecim->currentText();
    for (int i = 0; i < 3; ++i)
        if (optCriti[size_t(i)]->isChecked()) a.criti = i;
    a.costo = txtCosto->text();
    for (size_t i = 0; i < 4; ++i) a.info[i] = txtInfo[i]->text();
    for (int i = 0; i < 3; ++i)
        if (optCaptu[size_t(i)]->isChecked()) a.captura = i;
    a.muestras = txtMuest->text();
    a.catal = txtCatal->text();
    a.mover = CodigoMover(cboMover->currentIndex());
    a.replica = CodigoReplica(cboRetyp->currentIndex());
    a.conexion = txtConex->text();
    a.puerto = cboPuert->currentText();
    a.canal = txtCanal->text();
    a.busca = chkBusca->isChecked();
    a.formula = txtFormu->text();
    // Supervisors count from 0 in the settings and from 1 in the controls: supervisores[0] is
    // txtSuperv[1].
    for (size_t i = 0; i < 4; ++i) a.supervisores[i] = txtSuperv[i + 1]->text();
    return a;
}

// Enables what belongs to the chosen capture mode and disables the rest, without clearing any
// text. The two editor buttons also need their window in the registry. cboRetyp serves both manual
// and automatic capture, so it goes off just for the calculated one.
void KTCCxP::PrendeApagaCaptura() {
    const bool manual = optCaptu[0]->isChecked(), automatica = optCaptu[1]->isChecked(),
               calculada = optCaptu[2]->isChecked();
    txtCatal->setEnabled(manual);
    cmdCat->setEnabled(manual && ctx_.Ventanas.BuscaConMiembros(kVentanaListas));
    for (QWidget* w : std::initializer_list<QWidget*>{txtConex, cboPuert, txtCanal, chkBusca, Label1[11], Label1[12]})
        w->setEnabled(automatica);
    cmdCnx->setEnabled(automatica && ctx_.Ventanas.BuscaConMiembros(kVentanaConexiones));
    txtFormu->setEnabled(calculada);
    cboRetyp->setEnabled(manual || automatica);
}

void KTCCxP::Label1_Click(int indice) {
    if (indice != 4 && indice != 5) return;
    const Claves k = ClavesEtiquetas();
    {
        // The inner block destroys the history dialog before the catalog is opened below. exec
        // waits until it is closed, so the limits read afterwards include changes made while it
        // was open.
        KTCESP h(ctx_, k.maquina, k.producto, k.caracteristica, this);
        h.exec();
    }
    ado::Connection cnx;
    if (!OpenDBOK(ctx_.Cnx.StrCnxConf, cnx, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return;
    try {
        if (const auto l = LimitesRecientes(cnx, k)) {
            // The boxes must stand in the order of the Limites array: upper, middle and lower of
            // the specification, then the same three for control. When no recent limits are found,
            // the boxes keep their text.
            QLineEdit* cajas[] = {txtLSupE, txtLMedE, txtLInfE, txtLSupN, txtMedia, txtLInfN};
            for (size_t i = 0; i < 6; ++i) cajas[i]->setText(TextoNumero((*l)[i]));
        }
        Ajustes a = DeCajas();
        // Taken from the boxes and not from the numbers just read, so the remembered limits pass
        // through the same text form that accept will read.
        recordadas_ = LimitesDe(a);
    } catch (const std::exception& e) {
        Reporta("Label1_Click", e);
    }
    cnx.Close();
}

void KTCCxP::cmdCat_Click() { AbrePorNombre(kVentanaListas, "cmdCat_Click"); }

void KTCCxP::cmdCnx_Click() { AbrePorNombre(kVentanaConexiones, "cmdCnx_Click"); }

// Shared by the list and connection buttons. The opened window gets this editor as a QObject
// pointer, which it can use to reach the controls, so the editor must outlive it. An unregistered
// name does nothing.
void KTCCxP::AbrePorNombre(const QString& ventana, const QString& rutina) {
    const auto* abre = ctx_.Ventanas.BuscaConMiembros(ventana);
    if (!abre) return;
    try {
        (*abre)(ctx_, {{"Editor", QVariant::fromValue<QObject*>(this)}});
    } catch (const std::exception& e) {
        Reporta(rutina, e);
    }
}

void KTCCxP::cmdAceptar_Click() {
    Ajustes a = DeCajas();
    PreparaAcepta(a);
    // The prepared settings go back to the boxes before the catalog is opened, so the window shows
    // the values handed to Acepta even if opening or writing fails and it stays open.
    ACajas(a);
    const Claves k = ClavesEtiquetas();
    const QString formato = Clave(lblForma->text(), ctx_.LargosClave.Formato);
    ado::Connection cnx;
    if (!OpenDBOK(ctx_.Cnx.StrCnxConf, cnx, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return;
    try {
        // The date comes from the context's clock and not straight from the system.
        const ResultadoAceptar r = Acepta(cnx, k, formato, a, recordadas_, ctx_.Hora().Ahora().date(), azar_);
        cnx.Close();
        // The connection is already closed, so it is not held while the message waits for the
        // user. A missing CXF row is just a notice: the dialog still closes as accepted.
        if (r.faltaCxf)
            ctx_.ui->Mensaje("CXF. NoMatch. " + AjustaAncho(formato, ctx_.LargosClave.Formato) + " " +
                                 AjustaAncho(k.caracteristica, ctx_.LargosClave.Caracteristica),
                             mb::Exclamation);
        accept();
    } catch (const std::exception& e) {
        cnx.Close();
        Reporta("cmdAceptar_Click", e);
    }
}

// Anything but an explicit yes, closing the question included, ends here before the catalog is
// opened. accept runs after Elimina has returned, so a failure skips it and the window stays open.
void KTCCxP::cmdEliminar_Click() {
    if (ctx_.ui->Mensaje(ctx_.Lang.T(92, 44), mb::YesNo | mb::Question | mb::DefaultButton2) != Respuesta::Yes) return;
    ado::Connection cnx;
    if (!OpenDBOK(ctx_.Cnx.StrCnxConf, cnx, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return;
    try {
        Elimina(cnx, ClavesEtiquetas());
        cnx.Close();
        accept();
    } catch (const std::exception& e) {
        cnx.Close();
        Reporta("cmdEliminar_Click", e);
    }
}

// The left button's release on heading 4 or 5 opens the history and is consumed; other events go
// on to the base class.
bool KTCCxP::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        for (int i : {4, 5})
            if (o == Label1[size_t(i)]) {
                Label1_Click(i);
                return true;
            }
    }
    // The selection waits for the next turn of the event loop, because a mouse press that gives
    // the focus goes on to place the cursor and would undo it. Passing the box as context drops
    // the call if the box is destroyed first.
    if (e->type() == QEvent::FocusIn)
        if (auto* t = qobject_cast<QLineEdit*>(o)) QTimer::singleShot(0, t, &QLineEdit::selectAll);
    return QDialog::eventFilter(o, e);
}

// The dialog lives on the stack of the registered function and exists until exec returns. A member
// missing from the hash becomes an empty string or false. The members are set before Carga reads
// them, and when the catalog does not open the window is not shown.
void RegistraCaracteristica(VentanasPrograma& v) {
    v.RegistraConMiembros(kVentanaCaracteristica, [](KstrContexto& ctx, const QVariantHash& m) {
        KTCCxP w(ctx, QApplication::activeWindow());
        w.KTCtxtMaqui = m.value("KTCtxtMaqui").toString();
        w.KTCtxtProdu = m.value("KTCtxtProdu").toString();
        w.KTCtxtForma = m.value("KTCtxtForma").toString();
        w.KTCtxtCarac = m.value("KTCtxtCarac").toString();
        w.KTCPosic = m.value("KTCPosic").toString();
        w.KTCAncho = m.value("KTCAncho").toString();
        w.DirectoKestrion = m.value("DirectoKestrion").toBool();
        if (!w.Carga()) return;
        w.exec();
    });
}

}  // namespace kstr
