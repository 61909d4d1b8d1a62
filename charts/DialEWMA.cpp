#include "charts/DialEWMA.h"

#include "charts/Weco.h"
#include "core/output/Salida.h"
#include "core/settings/Configuracion.h"
#include "mainwin/RutinasVentana.h"
#include "charts/ControlesOpciones.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace kstr {

namespace {

QLineEdit* Caja(QWidget* padre, const char* nombre, int largo, bool centrada) {
    auto* t = Nuevo<QLineEdit>(padre, nombre);
    if (largo > 0) t->setMaxLength(largo);
    if (centrada) t->setAlignment(Qt::AlignCenter);
    return t;
}

}  // namespace

DialEWMA::DialEWMA(KstrContexto& ctx, QWidget* parent) : QDialog(parent, kMarcoDialogoOpciones), ctx_(ctx) {
    PreparaDialogoOpciones(*this, "DialEWMA");
    setStyleSheet("QDialog { background: white; }");
    const TablaIdioma& L = ctx.Lang;
    setWindowTitle(L.T(0, 12));
    auto* raiz = new QGridLayout(this);

    Frame3 = new QGroupBox(L.T(4, 12), this);
    Frame3->setObjectName("Frame3");
    auto* g3 = new QGridLayout(Frame3);
    LimH = Nuevo<QRadioButton>(Frame3, "LimH", L.T(5, 12));
    LimN = Nuevo<QRadioButton>(Frame3, "LimN", L.T(6, 12));
    Label1 = Nuevo<QLabel>(Frame3, "Label1", L.T(34, 57));
    cboLambda = Nuevo<QComboBox>(Frame3, "cboLambda");
    cboLambda->setEditable(true);
    cboLambda->addItems(LambdasEWMA());
    Label9 = Nuevo<QLabel>(Frame3, "Label9", L.T(29, 12));
    STam = Caja(Frame3, "STam", 3, true);
    g3->addWidget(LimH, 0, 0);
    g3->addWidget(Label1, 0, 1);
    g3->addWidget(cboLambda, 0, 2);
    g3->addWidget(LimN, 1, 0);
    g3->addWidget(Label9, 2, 0, 1, 2);
    g3->addWidget(STam, 2, 2);

    Frame4 = new QGroupBox(L.T(10, 12), this);
    Frame4->setObjectName("Frame4");
    auto* g4 = new QGridLayout(Frame4);
    EscF = Nuevo<QRadioButton>(Frame4, "EscF", L.T(11, 12));
    EscFec = Caja(Frame4, "EscFec", 13, false);
    EscC = Nuevo<QRadioButton>(Frame4, "EscC", L.T(14, 12));
    EscCol = Caja(Frame4, "EscCol", 3, true);
    EscR = Nuevo<QRadioButton>(Frame4, "EscR", L.T(12, 12));
    EscA = Nuevo<QRadioButton>(Frame4, "EscA", L.T(13, 12));
    Label4 = Nuevo<QLabel>(Frame4, "Label4", L.T(27, 12));
    txtPxGr = Caja(Frame4, "txtPxGr", 0, true);
    Label5 = Nuevo<QLabel>(Frame4, "Label5", L.T(15, 12));
    EscMarca = Caja(Frame4, "EscMarca", 4, true);
    EscGri = Nuevo<QCheckBox>(Frame4, "EscGri", L.T(16, 12));
    EscGri->setLayoutDirection(Qt::RightToLeft);   // the box to the right of its caption
    g4->addWidget(EscF, 0, 0);
    g4->addWidget(EscFec, 0, 1, 1, 2);
    g4->addWidget(EscC, 1, 0);
    g4->addWidget(EscCol, 1, 1);
    g4->addWidget(EscR, 2, 0);
    g4->addWidget(EscA, 3, 0);
    g4->addWidget(Label4, 1, 2);
    g4->addWidget(txtPxGr, 1, 3);
    g4->addWidget(Label5, 2, 2);
    g4->addWidget(EscMarca, 2, 3);
    g4->addWidget(EscGri, 3, 2, 1, 2);

    Frame5 = new QGroupBox(L.T(17, 12), this);
    Frame5->setObjectName("Frame5");
    auto* g5 = new QGridLayout(Frame5);
    OpcAla = Nuevo<QCheckBox>(Frame5, "OpcAla", L.T(18, 12));
    OpcBit = Nuevo<QCheckBox>(Frame5, "OpcBit", L.T(19, 12));
    g5->addWidget(OpcAla, 0, 0);
    g5->addWidget(OpcBit, 1, 0);

    Frame1 = new QGroupBox(L.T(7, 0), this);
    Frame1->setObjectName("Frame1");
    auto* g1 = new QGridLayout(Frame1);
    lstIdioma = Nuevo<QListWidget>(Frame1, "lstIdioma");
    lstIdioma->setMaximumHeight(110);
    g1->addWidget(lstIdioma, 0, 0);

    Check1 = Nuevo<QCheckBox>(this, "Check1", L.T(22, 0));
    Check1->setLayoutDirection(Qt::RightToLeft);
    BGVarConfOk = Nuevo<QPushButton>(this, "BGVarConfOk", L.T(0, 2));
    BGVarConfOk->setDefault(true);

    raiz->addWidget(Frame3, 0, 0, 1, 2);
    raiz->addWidget(Frame4, 1, 0, 1, 2);
    raiz->addWidget(Frame5, 2, 0);
    raiz->addWidget(Frame1, 2, 1);
    raiz->addWidget(Check1, 3, 0, Qt::AlignRight);
    raiz->addWidget(BGVarConfOk, 3, 1);
    connect(BGVarConfOk, &QPushButton::clicked, this, &DialEWMA::BGVarConfOk_Click);
}

ColCarac& DialEWMA::Columna() { return ColumnaDialogo(ctx_, ColAbs); }

void DialEWMA::Form_Load() {
    if (cargada_) return;
    cargada_ = true;
    const ValoresDialEWMA v = CargaDialEWMA(ctx_.GrafParm, Columna());
    ListaIdiomas(*lstIdioma, ctx_.Lang, ctx_.GrafParm.IdiomaGraf);
    txtPxGr->setText(v.PxGr);
    STam->setText(v.STam);
    (v.LimN ? LimN : LimH)->setChecked(true);
    cboLambda->setEditText(v.Lambda);
    EscA->setChecked(v.EscTipo == "A");
    EscR->setChecked(v.EscTipo == "R");
    EscC->setChecked(v.EscTipo == "C");
    EscF->setChecked(v.EscTipo == "F");
    EscFec->setText(v.EscFec);
    EscCol->setText(v.EscCol);
    EscMarca->setText(v.EscMarca);
    EscGri->setChecked(v.EscGri);
    OpcAla->setChecked(v.OpcAla);
    OpcBit->setChecked(v.OpcBit);
}

void DialEWMA::BGVarConfOk_Click() {
    Form_Load();
    if (aceptada_) return;
    if (!CampoEnRango(ctx_, cboLambda->lineEdit(), Label1->text(), 0.02, 1, false)) return;
    if (!CampoEnRango(ctx_, STam, Label9->text(), 1, INT16_MAX, true)) return;
    aceptada_ = true;
    ValoresDialEWMA v;
    v.PxGr = txtPxGr->text();
    v.STam = STam->text();
    v.Idioma = lstIdioma->currentRow();
    v.LimN = LimN->isChecked();
    v.Lambda = cboLambda->currentText();
    v.EscTipo = EscA->isChecked() ? "A" : EscR->isChecked() ? "R" : EscC->isChecked() ? "C" : "F";
    v.EscCol = EscCol->text();
    v.EscFec = EscFec->text();
    v.EscMarca = EscMarca->text();
    v.EscGri = EscGri->isChecked();
    v.OpcAla = OpcAla->isChecked();
    v.OpcBit = OpcBit->isChecked();
    AplicaDialEWMA(v, ctx_.GrafParm, Columna(), ctx_.Lang.Idioma);
    STam->setText(v.STam);
    if (Check1->isChecked()) {
        try {
            GrabaConf(ctx_);
        } catch (const std::exception& e) {
            ctx_.ui->Mensaje(TextoError("DialEWMA. BGVarConfOk_Click.", e), mb::Critical);
        }
    }
    accept();
}

// Escape and the close box leave without applying or storing anything.
void DialEWMA::reject() { QDialog::reject(); }

void DialEWMA::showEvent(QShowEvent* e) {
    Form_Load();
    QDialog::showEvent(e);
}

}  // namespace kstr
