#include "analysis/histogram/DialHCol.h"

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
#include <QRadioButton>
#include <QTimer>

namespace kstr {

DialHCol::DialHCol(KstrContexto& ctx, QWidget* parent) : QDialog(parent, kMarcoDialogoOpciones), ctx_(ctx) {
    PreparaDialogoOpciones(*this, "DialHCol");
    setStyleSheet("QDialog { background: white; }");
    const TablaIdioma& L = ctx.Lang;
    setWindowTitle(L.T(0, 13));
    auto* raiz = new QGridLayout(this);

    Frame2 = Marco(this, "Frame2", L.T(1, 13));
    auto* g2 = new QGridLayout(Frame2);
    Label9 = Nuevo<QLabel>(Frame2, "Label9", L.T(29, 12));
    STam = Nuevo<QLineEdit>(Frame2, "STam");
    STam->setMaxLength(3);
    STam->setAlignment(Qt::AlignCenter);
    Label1_6 = Nuevo<QLabel>(Frame2, "Label1_6", L.T(3, 13));
    Sigm = Nuevo<QLineEdit>(Frame2, "Sigm", "3.0");
    Sigm->setMaxLength(4);
    Label1_7 = Nuevo<QLabel>(Frame2, "Label1_7", L.T(4, 13));
    g2->addWidget(Label9, 0, 0);
    g2->addWidget(STam, 0, 1);
    g2->addWidget(Label1_6, 1, 0);
    g2->addWidget(Sigm, 1, 1);
    g2->addWidget(Label1_7, 1, 2);

    Frame3 = Marco(this, "Frame3", L.T(13, 13));
    auto* g3 = new QGridLayout(Frame3);
    CapaCp = Nuevo<QRadioButton>(Frame3, "CapaCp", L.T(14, 13));
    CapaPp = Nuevo<QRadioButton>(Frame3, "CapaPp", L.T(15, 13));
    chkCapaInve = Nuevo<QCheckBox>(Frame3, "chkCapaInve", L.T(19, 13));
    g3->addWidget(CapaCp, 0, 0);
    g3->addWidget(CapaPp, 1, 0);
    g3->addWidget(chkCapaInve, 2, 0);

    Frame1 = Marco(this, "Frame1", L.T(7, 0));
    auto* g1 = new QGridLayout(Frame1);
    lstIdioma = Nuevo<QListWidget>(Frame1, "lstIdioma");
    g1->addWidget(lstIdioma, 0, 0);

    fraEsca = Marco(this, "fraEsca", L.T(5, 13));
    auto* ge = new QGridLayout(fraEsca);
    EscalaAut = Nuevo<QRadioButton>(fraEsca, "EscalaAut", L.T(6, 13));
    Escalaman = Nuevo<QRadioButton>(fraEsca, "Escalaman", L.T(7, 13));
    Label1_8 = Nuevo<QLabel>(fraEsca, "Label1_8", L.T(8, 13));
    EscalaManInf = Nuevo<QLineEdit>(fraEsca, "EscalaManInf");
    EscalaManInf->setMaxLength(9);
    Label1_9 = Nuevo<QLabel>(fraEsca, "Label1_9", L.T(9, 13));
    EscalaManSup = Nuevo<QLineEdit>(fraEsca, "EscalaManSup");
    EscalaManSup->setMaxLength(9);
    Label1_5 = Nuevo<QLabel>(fraEsca, "Label1_5", L.T(2, 13));
    Inte = Nuevo<QLineEdit>(fraEsca, "Inte", "10");
    Inte->setMaxLength(2);
    ge->addWidget(EscalaAut, 0, 0);
    ge->addWidget(Escalaman, 1, 0);
    ge->addWidget(Label1_8, 0, 1);
    ge->addWidget(EscalaManInf, 0, 2);
    ge->addWidget(Label1_9, 1, 1);
    ge->addWidget(EscalaManSup, 1, 2);
    ge->addWidget(Label1_5, 2, 1);
    ge->addWidget(Inte, 2, 2);

    fraDist = Marco(this, "fraDist", L.T(10, 13));
    auto* gd = new QGridLayout(fraDist);
    DistNor = Nuevo<QRadioButton>(fraDist, "DistNor", L.T(11, 13));
    DistPea = Nuevo<QRadioButton>(fraDist, "DistPea", L.T(12, 13));
    gd->addWidget(DistNor, 0, 0);
    gd->addWidget(DistPea, 1, 0);

    fraStrat = Marco(this, "fraStrat", L.T(20, 13));
    auto* gs = new QGridLayout(fraStrat);
    lblStra1 = Nuevo<QLabel>(fraStrat, "lblStra1", L.T(21, 13));
    cboCarac = Nuevo<QComboBox>(fraStrat, "cboCarac");
    lblStra2 = Nuevo<QLabel>(fraStrat, "lblStra2", L.T(22, 13));
    txtNivAgr = Nuevo<QLineEdit>(fraStrat, "txtNivAgr");
    txtNivAgr->setMaxLength(5);
    gs->addWidget(lblStra1, 0, 0);
    gs->addWidget(cboCarac, 0, 1);
    gs->addWidget(lblStra2, 1, 0);
    gs->addWidget(txtNivAgr, 1, 1);

    Check1 = Nuevo<QCheckBox>(this, "Check1", L.T(22, 0));
    BAceptar = Nuevo<QPushButton>(this, "BAceptar", L.T(0, 2));
    BAceptar->setDefault(true);

    raiz->addWidget(Frame2, 0, 0);
    raiz->addWidget(Frame1, 0, 1, 2, 1);
    raiz->addWidget(Frame3, 1, 0);
    raiz->addWidget(fraEsca, 2, 0);
    raiz->addWidget(fraDist, 2, 1);
    raiz->addWidget(fraStrat, 3, 0, 1, 2);
    raiz->addWidget(Check1, 4, 0);
    raiz->addWidget(BAceptar, 4, 1);

    for (QRadioButton* r : {EscalaAut, Escalaman}) connect(r, &QRadioButton::clicked, this, &DialHCol::Escala_Click);
    for (QLineEdit* t : {STam, Sigm, Inte, EscalaManInf, EscalaManSup, txtNivAgr}) t->installEventFilter(this);
    connect(BAceptar, &QPushButton::clicked, this, &DialHCol::BAceptar_Click);
}

ColCarac& DialHCol::Columna() { return ColumnaDialogo(ctx_, ColAbs); }

void DialHCol::Form_Load() {
    if (cargada_) return;
    cargada_ = true;
    k_ = GruposDe(TipGra);
    if (!k_.Conocido) ctx_.ui->Mensaje("DialHCol. TipGra desconocido = " + TipGra, mb::Exclamation);
    v_ = CargaDialHCol(ctx_.GrafParm, Columna(), ctx_.Hoja.Columnas, k_);
    ListaIdiomas(*lstIdioma, ctx_.Lang, ctx_.GrafParm.IdiomaGraf);
    STam->setText(v_.STam);
    Sigm->setText(v_.Sigm);
    Inte->setText(v_.Inte);
    (v_.CapaPp ? CapaPp : CapaCp)->setChecked(true);
    chkCapaInve->setChecked(v_.CapaInve);
    (v_.DistPea ? DistPea : DistNor)->setChecked(true);
    (v_.Escalaman ? Escalaman : EscalaAut)->setChecked(true);
    EscalaManInf->setText(v_.EscalaManInf);
    EscalaManSup->setText(v_.EscalaManSup);
    Escala_Click();
    if (!k_.Conocido) return;   // every group as designed
    STam->setEnabled(k_.STam);
    Label9->setEnabled(k_.STam);
    fraEsca->setVisible(k_.Escala);
    fraDist->setVisible(k_.Distribucion);
    fraStrat->setVisible(k_.Estratos);
    if (k_.Estratos) {
        cboCarac->addItems(v_.Caracs);
        cboCarac->setCurrentIndex(v_.Carac);
        txtNivAgr->setText(v_.NivAgr);
    }
    adjustSize();
}

void DialHCol::Escala_Click() {
    EscalaManInf->setEnabled(Escalaman->isChecked());
    EscalaManSup->setEnabled(Escalaman->isChecked());
}

void DialHCol::BAceptar_Click() {
    Form_Load();
    if (aceptada_) return;
    v_.STam = STam->text();
    v_.Sigm = Sigm->text();
    v_.Inte = Inte->text();
    v_.EscalaManInf = EscalaManInf->text();
    v_.EscalaManSup = EscalaManSup->text();
    v_.Escalaman = Escalaman->isChecked();
    v_.CapaPp = CapaPp->isChecked();
    v_.CapaInve = chkCapaInve->isChecked();
    v_.DistPea = DistPea->isChecked();
    v_.Idioma = lstIdioma->currentRow();
    v_.Carac = cboCarac->currentIndex();
    v_.NivAgr = txtNivAgr->text();
    if (!CampoEnRango(ctx_, STam, Label9->text(), 1, 999, true)) return;
    if (!CampoEnRango(ctx_, Inte, Label1_5->text(), 3, 99, true)) return;
    switch (RevisaDialHCol(v_, k_)) {
    case RechazoDialHCol::Ninguno: break;
    case RechazoDialHCol::Sigma:
        ctx_.ui->Mensaje(ctx_.Lang.T(23, 13), mb::Exclamation);
        Sigm->setFocus();
        return;
    case RechazoDialHCol::EscalaInf:
    case RechazoDialHCol::EscalaSup:
        ctx_.ui->Mensaje(ctx_.Lang.T(24, 13), mb::Exclamation);
        (RevisaDialHCol(v_, k_) == RechazoDialHCol::EscalaInf ? EscalaManInf : EscalaManSup)->setFocus();
        return;
    }
    aceptada_ = true;
    AplicaDialHCol(v_, k_, ctx_.GrafParm, Columna(), ctx_.Lang.Idioma);
    STam->setText(v_.STam);
    if (Check1->isChecked()) {
        try {
            GrabaConf(ctx_);
        } catch (const std::exception& e) {
            ctx_.ui->Mensaje(TextoError("DialHCol. BAceptar_Click.", e), mb::Critical);
        }
    }
    accept();
}

// Escape and the close box leave without applying or storing anything.
void DialHCol::reject() { QDialog::reject(); }

void DialHCol::showEvent(QShowEvent* e) {
    Form_Load();
    QDialog::showEvent(e);
}

bool DialHCol::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        auto* t = static_cast<QLineEdit*>(o);
        QTimer::singleShot(0, t, [t] { t->selectAll(); });
    }
    return QDialog::eventFilter(o, e);
}

void MuestraDialHCol(KstrContexto& ctx, QWidget* padre, const QString& tipGra, int colAbs) {
    DialHCol d(ctx, padre);
    d.TipGra = tipGra;
    d.ColAbs = colAbs;
    d.exec();
}

}  // namespace kstr
