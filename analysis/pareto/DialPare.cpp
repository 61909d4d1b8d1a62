#include "analysis/pareto/DialPare.h"

#include "charts/ControlesOpciones.h"
#include "charts/Weco.h"
#include "core/base/Rutinas.h"
#include "mainwin/RutinasVentana.h"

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

DialPare::DialPare(KstrContexto& ctx, int numero, QWidget* parent) : QDialog(parent, kMarcoDialogoOpciones), ctx_(ctx) {
    PreparaDialogoOpciones(*this, "DialPare");
    setStyleSheet("QDialog { background: white; }");
    const TablaIdioma& L = ctx.Lang;
    setWindowTitle(L.T(0, 19));
    auto* raiz = new QGridLayout(this);

    Frame5 = Marco(this, "Frame5", L.T(9, 19));
    auto* g5 = new QGridLayout(Frame5);
    chkDefec = Nuevo<QCheckBox>(Frame5, "chkDefec", L.T(10, 19));
    chkCosto = Nuevo<QCheckBox>(Frame5, "chkCosto", L.T(11, 19));
    g5->addWidget(chkDefec, 0, 0);
    g5->addWidget(chkCosto, 1, 0);

    Frame2 = Marco(this, "Frame2", L.T(1, 19));
    auto* g2 = new QGridLayout(Frame2);
    AcuR = Nuevo<QRadioButton>(Frame2, "AcuR", L.T(2, 19));
    AcuT = Nuevo<QRadioButton>(Frame2, "AcuT", L.T(3, 19));
    g2->addWidget(AcuR, 0, 0);
    g2->addWidget(AcuT, 1, 0);

    Frame1 = Marco(this, "Frame1", L.T(7, 0));
    auto* g1 = new QGridLayout(Frame1);
    lstIdioma = Nuevo<QListWidget>(Frame1, "lstIdioma");
    g1->addWidget(lstIdioma, 0, 0);

    Frame3 = Marco(this, "Frame3", L.T(4, 19));
    auto* g3 = new QGridLayout(Frame3);
    Label1 = Nuevo<QLabel>(Frame3, "Label1", L.T(5, 19));
    cboClave = Nuevo<QComboBox>(Frame3, "cboClave");
    Label2 = Nuevo<QLabel>(Frame3, "Label2", L.T(6, 19));
    txtNivAgru = Nuevo<QLineEdit>(Frame3, "txtNivAgru");
    txtNivAgru->setMaxLength(5);
    g3->addWidget(Label1, 0, 0);
    g3->addWidget(cboClave, 0, 1);
    g3->addWidget(Label2, 1, 0);
    g3->addWidget(txtNivAgru, 1, 1);

    Check1 = Nuevo<QCheckBox>(this, "Check1", L.T(22, 0));
    BPareConfOk = Nuevo<QPushButton>(this, "BPareConfOk", L.T(0, 2));
    BPareConfOk->setDefault(true);

    raiz->addWidget(Frame5, 0, 0);
    raiz->addWidget(Frame1, 0, 1, 2, 1);
    raiz->addWidget(Frame2, 1, 0);
    raiz->addWidget(Frame3, 2, 0, 1, 2);
    raiz->addWidget(Check1, 3, 0);
    raiz->addWidget(BPareConfOk, 3, 1);
    connect(BPareConfOk, &QPushButton::clicked, this, &DialPare::BPareConfOk_Click);

    // Form_Load.
    v_ = CargaDialPare(ctx_.GrafParm, ctx_.Hoja, numero);
    ListaIdiomas(*lstIdioma, ctx_.Lang, ctx_.GrafParm.IdiomaGraf);
    (v_.Totales ? AcuT : AcuR)->setChecked(true);
    chkDefec->setChecked(v_.Defectos);
    chkCosto->setChecked(v_.Costos);
    for (QWidget* w : std::initializer_list<QWidget*>{Frame2, AcuR, AcuT}) w->setEnabled(!v_.Libre);
    for (QWidget* w : std::initializer_list<QWidget*>{Frame3, Label1, Label2, txtNivAgru, cboClave}) w->setEnabled(v_.Libre);
    if (v_.Libre) {
        cboClave->addItems(v_.Claves);
        cboClave->setCurrentIndex(v_.Clave);
        txtNivAgru->setText(v_.NivAgru);
    }
    adjustSize();
}

void DialPare::BPareConfOk_Click() {
    if (aceptada_) return;
    aceptada_ = true;
    v_.Idioma = lstIdioma->currentRow();
    v_.Totales = AcuT->isChecked();
    v_.Defectos = chkDefec->isChecked();
    v_.Costos = chkCosto->isChecked();
    v_.Clave = cboClave->currentIndex();
    v_.NivAgru = txtNivAgru->text();
    AplicaDialPare(v_, ctx_.GrafParm, ctx_.Lang.Idioma);
    if (Check1->isChecked()) {
        try {
            GrabaConf(ctx_);
        } catch (const std::exception& e) {
            ctx_.ui->Mensaje(TextoError("DialPare. BPareConfOk_Click.", e), mb::Critical);
        }
    }
    accept();
}

// Escape and the close box leave without applying or storing anything.
void DialPare::reject() { QDialog::reject(); }

}  // namespace kstr
