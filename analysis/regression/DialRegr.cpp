#include "analysis/regression/DialRegr.h"

#include "charts/ControlesOpciones.h"
#include "charts/Weco.h"
#include "core/base/Rutinas.h"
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
#include <QTimer>

namespace kstr {

DialRegr::DialRegr(KstrContexto& ctx, QWidget* parent) : QDialog(parent, kMarcoDialogoOpciones), ctx_(ctx) {
    PreparaDialogoOpciones(*this, "DialRegr");
    setStyleSheet("QDialog { background: white; }");
    const TablaIdioma& L = ctx.Lang;
    setWindowTitle(L.T(0, 20));
    auto* raiz = new QGridLayout(this);
    Label1 = Nuevo<QLabel>(this, "Label1", L.T(2, 20));
    cboCarac = Nuevo<QComboBox>(this, "cboCarac");
    Label2 = Nuevo<QLabel>(this, "Label2", L.T(3, 20));
    txtLagX = Nuevo<QLineEdit>(this, "txtLagX", "0");
    txtLagX->setMaxLength(4);
    txtLagX->setAlignment(Qt::AlignRight);
    txtLagX->installEventFilter(this);
    Frame1 = Marco(this, "Frame1", L.T(7, 0));
    auto* g1 = new QGridLayout(Frame1);
    lstIdioma = Nuevo<QListWidget>(Frame1, "lstIdioma");
    g1->addWidget(lstIdioma, 0, 0);
    Check1 = Nuevo<QCheckBox>(this, "Check1", L.T(22, 0));
    BConfOk = Nuevo<QPushButton>(this, "BConfOk", L.T(0, 2));
    BConfOk->setDefault(true);
    raiz->addWidget(Label1, 0, 0);
    raiz->addWidget(cboCarac, 0, 1);
    raiz->addWidget(Label2, 1, 0);
    raiz->addWidget(txtLagX, 1, 1);
    raiz->addWidget(Frame1, 0, 2, 3, 1);
    raiz->addWidget(Check1, 3, 0);
    raiz->addWidget(BConfOk, 3, 2);
    connect(BConfOk, &QPushButton::clicked, this, &DialRegr::BConfOk_Click);

    v_ = CargaDialRegr(ctx_.GrafParm, ctx_.Hoja);
    ListaIdiomas(*lstIdioma, ctx_.Lang, ctx_.GrafParm.IdiomaGraf);
    cboCarac->addItems(v_.Caracs);
    cboCarac->setCurrentIndex(v_.Carac);
    txtLagX->setText(v_.Lag);
    adjustSize();
}

void DialRegr::BConfOk_Click() {
    if (aceptada_) return;
    const std::optional<int16_t> lag = LagDeTexto(txtLagX->text());
    if (!lag) {
        ctx_.ui->Mensaje(ctx_.Lang.T(4, 20), mb::Exclamation);
        txtLagX->setFocus();
        return;
    }
    aceptada_ = true;
    v_.Idioma = lstIdioma->currentRow();
    v_.Carac = int(v_.Caracs.indexOf(cboCarac->currentText()));
    AplicaDialRegr(v_, *lag, ctx_.GrafParm, ctx_.Hoja, ctx_.Lang.Idioma);
    // Written once every choice is in: the file gets the new Y column.
    if (Check1->isChecked()) {
        try {
            GrabaConf(ctx_);
        } catch (const std::exception& e) {
            ctx_.ui->Mensaje(TextoError("DialRegr. BConfOk_Click.", e), mb::Critical);
        }
    }
    accept();
}

// Escape and the close box leave without applying or storing anything.
void DialRegr::reject() { QDialog::reject(); }

bool DialRegr::eventFilter(QObject* o, QEvent* e) {
    if (o == txtLagX && e->type() == QEvent::FocusIn) QTimer::singleShot(0, txtLagX, [this] { txtLagX->selectAll(); });
    return QDialog::eventFilter(o, e);
}

}  // namespace kstr
