#include "charts/DialGVar.h"

#include "charts/ControlesOpciones.h"
#include "charts/Weco.h"
#include "core/output/Salida.h"
#include "core/settings/Configuracion.h"
#include "mainwin/RutinasVentana.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace kstr {

DialGVar::DialGVar(KstrContexto& ctx, QWidget* parent)
    : QDialog(parent, kMarcoDialogoOpciones), ctx_(ctx) {
    PreparaDialogoOpciones(*this, "DialGVar");
    setStyleSheet("QDialog { background: white; }");
    const TablaIdioma& L = ctx.Lang;
    setWindowTitle(L.T(0, 12));
    auto* raiz = new QGridLayout(this);

    Frame3 = Marco(this, "Frame3", L.T(4, 12));
    auto* g3 = new QGridLayout(Frame3);
    LimH = Nuevo<QRadioButton>(Frame3, "LimH", L.T(5, 12));
    LimN = Nuevo<QRadioButton>(Frame3, "LimN", L.T(6, 12));
    LimE = Nuevo<QCheckBox>(Frame3, "LimE", L.T(7, 12));
    AjuLimit = Nuevo<QCheckBox>(Frame3, "AjuLimit", L.T(9, 12));
    Label9 = Nuevo<QLabel>(Frame3, "Label9", L.T(29, 12));
    STam = Nuevo<QLineEdit>(Frame3, "STam");
    STam->setMaxLength(3);
    STam->setAlignment(Qt::AlignCenter);
    chkSbgHor = Nuevo<QCheckBox>(Frame3, "chkSbgHor", L.T(39, 12));
    g3->addWidget(LimH, 0, 0);
    g3->addWidget(LimN, 1, 0);
    g3->addWidget(LimE, 0, 1);
    g3->addWidget(AjuLimit, 1, 1);
    g3->addWidget(Label9, 2, 0);
    g3->addWidget(STam, 2, 1);
    g3->addWidget(chkSbgHor, 3, 1);

    Frame4 = Marco(this, "Frame4", L.T(10, 12));
    auto* g4 = new QGridLayout(Frame4);
    EscF = Nuevo<QRadioButton>(Frame4, "EscF", L.T(11, 12));
    EscFec = Nuevo<QLineEdit>(Frame4, "EscFec");
    EscFec->setMaxLength(13);
    EscR = Nuevo<QRadioButton>(Frame4, "EscR", L.T(12, 12));
    EscA = Nuevo<QRadioButton>(Frame4, "EscA", L.T(13, 12));
    EscC = Nuevo<QRadioButton>(Frame4, "EscC", L.T(14, 12));
    EscCol = Nuevo<QLineEdit>(Frame4, "EscCol");
    EscCol->setMaxLength(3);
    Label4 = Nuevo<QLabel>(Frame4, "Label4", L.T(27, 12));
    txtPxGr = Nuevo<QLineEdit>(Frame4, "txtPxGr");
    Label5 = Nuevo<QLabel>(Frame4, "Label5", L.T(15, 12));
    EscMarca = Nuevo<QLineEdit>(Frame4, "EscMarca");
    EscMarca->setMaxLength(4);
    EscGri = Nuevo<QCheckBox>(Frame4, "EscGri", L.T(16, 12));
    g4->addWidget(EscF, 0, 0);
    g4->addWidget(EscFec, 0, 1);
    g4->addWidget(EscR, 1, 0);
    g4->addWidget(EscA, 2, 0);
    g4->addWidget(EscC, 3, 0);
    g4->addWidget(EscCol, 3, 1);
    g4->addWidget(Label4, 4, 0);
    g4->addWidget(txtPxGr, 4, 1);
    g4->addWidget(Label5, 5, 0);
    g4->addWidget(EscMarca, 5, 1);
    g4->addWidget(EscGri, 6, 0, 1, 2);

    Frame5 = Marco(this, "Frame5", L.T(17, 12));
    auto* g5 = new QGridLayout(Frame5);
    OpcAla = Nuevo<QCheckBox>(Frame5, "OpcAla", L.T(18, 12));
    OpcBit = Nuevo<QCheckBox>(Frame5, "OpcBit", L.T(19, 12));
    bWeco = Nuevo<QPushButton>(Frame5, "bWeco", L.T(20, 12));
    g5->addWidget(OpcAla, 0, 0);
    g5->addWidget(OpcBit, 1, 0);
    g5->addWidget(bWeco, 2, 0);

    Frame1 = Marco(this, "Frame1", L.T(7, 0));
    auto* g1 = new QGridLayout(Frame1);
    lstIdioma = Nuevo<QListWidget>(Frame1, "lstIdioma");
    g1->addWidget(lstIdioma, 0, 0);

    fraAtr = Marco(this, "fraAtr", L.T(21, 12));
    auto* ga = new QGridLayout(fraAtr);
    Label8 = Nuevo<QLabel>(fraAtr, "Label8", L.T(22, 12));
    cboCarac = Nuevo<QComboBox>(fraAtr, "cboCarac");
    Label1 = Nuevo<QLabel>(fraAtr, "Label1", L.T(3, 12));
    cboDspGr = Nuevo<QComboBox>(fraAtr, "cboDspGr");
    ga->addWidget(Label8, 0, 0);
    ga->addWidget(cboCarac, 0, 1);
    ga->addWidget(Label1, 1, 0);
    ga->addWidget(cboDspGr, 1, 1);

    fraStrat = Marco(this, "fraStrat", L.T(36, 12));
    auto* gs = new QGridLayout(fraStrat);
    lblStra1 = Nuevo<QLabel>(fraStrat, "lblStra1", L.T(37, 12));
    cboCarac2 = Nuevo<QComboBox>(fraStrat, "cboCarac2");
    lblStra2 = Nuevo<QLabel>(fraStrat, "lblStra2", L.T(38, 12));
    txtNivAgr = Nuevo<QLineEdit>(fraStrat, "txtNivAgr");
    txtNivAgr->setMaxLength(5);
    gs->addWidget(lblStra1, 0, 0);
    gs->addWidget(cboCarac2, 0, 1);
    gs->addWidget(lblStra2, 1, 0);
    gs->addWidget(txtNivAgr, 1, 1);

    Check1 = Nuevo<QCheckBox>(this, "Check1", L.T(22, 0));
    bAceptar = Nuevo<QPushButton>(this, "bAceptar", L.T(0, 2));
    bAceptar->setDefault(true);

    raiz->addWidget(Frame3, 0, 0, 1, 2);
    raiz->addWidget(Frame4, 1, 0, 1, 2);
    raiz->addWidget(Frame5, 2, 0);
    raiz->addWidget(Frame1, 2, 1);
    raiz->addWidget(fraAtr, 3, 0, 1, 2);
    raiz->addWidget(fraStrat, 4, 0, 1, 2);
    raiz->addWidget(Check1, 5, 0);
    raiz->addWidget(bAceptar, 5, 1);

    for (QRadioButton* r : {EscF, EscR, EscA, EscC}) connect(r, &QRadioButton::clicked, this, &DialGVar::EscTipo_Click);
    for (QLineEdit* t : {EscFec, EscCol, EscMarca, txtPxGr, STam, txtNivAgr}) t->installEventFilter(this);
    connect(bWeco, &QPushButton::clicked, this, &DialGVar::bWeco_Click);
    connect(bAceptar, &QPushButton::clicked, this, &DialGVar::bAceptar_Click);
}

ColCarac& DialGVar::Columna() { return ColumnaDialogo(ctx_, ColAbs); }

void DialGVar::Form_Load() {
    if (cargada_) return;
    cargada_ = true;
    const ControlesDialGVar k = ControlesDe(TipGra);
    v_ = CargaDialGVar(ctx_.GrafParm, Columna(), ctx_.Hoja.Columnas, TipGra,
                       PeriodosAtr([this](int i) { return ctx_.Lang.T(i, 12); }));
    ListaIdiomas(*lstIdioma, ctx_.Lang, ctx_.GrafParm.IdiomaGraf);

    txtPxGr->setText(v_.PxGr);
    STam->setText(v_.STam);
    STam->setEnabled(k.STam);
    Label9->setEnabled(k.STam);
    chkSbgHor->setVisible(k.SbgHor);
    chkSbgHor->setChecked(v_.SbgHor);
    (v_.LimN ? LimN : LimH)->setChecked(true);
    LimE->setChecked(v_.LimE);
    AjuLimit->setChecked(v_.AjuLimit);
    EscA->setChecked(v_.EscTipo == "A");
    EscR->setChecked(v_.EscTipo == "R");
    EscC->setChecked(v_.EscTipo == "C");
    EscF->setChecked(v_.EscTipo == "F");
    EscFec->setText(v_.EscFec);
    EscCol->setText(v_.EscCol);
    EscMarca->setText(v_.EscMarca);
    EscTipo_Click();
    EscGri->setChecked(v_.EscGri);
    OpcAla->setChecked(v_.OpcAla);
    OpcBit->setChecked(v_.OpcBit);
    OpcBit->setEnabled(k.OpcBit);

    for (QWidget* w : std::initializer_list<QWidget*>{fraAtr, Label8, cboCarac, Label1, cboDspGr}) w->setEnabled(k.Atributos);
    if (k.Atributos) {
        cboCarac->addItems(v_.Caracs);
        cboCarac->setCurrentIndex(v_.Carac);
        cboDspGr->addItems(v_.Periodos);
        cboDspGr->setCurrentIndex(v_.Periodo);
    }
    fraStrat->setEnabled(k.Estratos);
    txtNivAgr->setEnabled(k.Estratos);
    if (k.Estratos) {
        cboCarac2->addItems(v_.Caracs2);
        cboCarac2->setCurrentIndex(v_.Carac2);
        txtNivAgr->setText(v_.NivAgr);
    }
}

void DialGVar::EscTipo_Click() {
    EscFec->setEnabled(EscF->isChecked());
    EscCol->setEnabled(EscC->isChecked());
}

void DialGVar::bWeco_Click() {
    Weco w(ctx_, this);
    // The editor opens on the class of the chart's upper panel, for the subgroup size typed.
    w.PonClase(ClaseDeGrafica(TipGra, EnteroDeTexto(STam->text(), 1, INT16_MAX)));
    w.exec();
}

void DialGVar::bAceptar_Click() {
    Form_Load();
    if (aceptada_) return;
    if (!CampoEnRango(ctx_, STam, Label9->text(), 1, INT16_MAX, true)) return;
    aceptada_ = true;
    const ControlesDialGVar k = ControlesDe(TipGra);
    v_.PxGr = txtPxGr->text();
    v_.STam = STam->text();
    v_.SbgHor = chkSbgHor->isChecked();
    v_.Idioma = lstIdioma->currentRow();
    v_.LimE = LimE->isChecked();
    v_.LimN = LimN->isChecked();
    v_.AjuLimit = AjuLimit->isChecked();
    v_.EscTipo = EscA->isChecked() ? "A" : EscR->isChecked() ? "R" : EscC->isChecked() ? "C" : "F";
    v_.EscCol = EscCol->text();
    v_.EscFec = EscFec->text();
    v_.EscMarca = EscMarca->text();
    v_.EscGri = EscGri->isChecked();
    v_.OpcAla = OpcAla->isChecked();
    v_.OpcBit = OpcBit->isChecked();
    v_.Carac = cboCarac->currentIndex();
    v_.Periodo = cboDspGr->currentIndex();
    v_.Carac2 = cboCarac2->currentIndex();
    v_.NivAgr = txtNivAgr->text();
    AplicaDialGVar(v_, k, ctx_.GrafParm, Columna(), ctx_.Lang.Idioma);
    STam->setText(v_.STam);
    if (Check1->isChecked()) {
        try {
            GrabaConf(ctx_);
        } catch (const std::exception& e) {
            ctx_.ui->Mensaje(TextoError("DialGVar. bAceptar_Click.", e), mb::Critical);
        }
    }
    accept();
}

// Escape and the close box leave without applying or storing anything.
void DialGVar::reject() { QDialog::reject(); }

void DialGVar::showEvent(QShowEvent* e) {
    Form_Load();
    QDialog::showEvent(e);
}

bool DialGVar::eventFilter(QObject* o, QEvent* e) {
    const bool foco = e->type() == QEvent::FocusIn && o != txtNivAgr;
    const bool clic = e->type() == QEvent::MouseButtonRelease && o == txtNivAgr;
    if (foco || clic) {
        auto* t = static_cast<QLineEdit*>(o);
        QTimer::singleShot(0, t, [t] { t->selectAll(); });
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace kstr
