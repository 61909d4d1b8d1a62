#include "acquisition/station/Vat.h"

#include "acquisition/processing/TavConfig.h"
#include "acquisition/processing/TavConfigProc.h"
#include "platform/ErrorVB.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace kstr {

namespace {
// The design client area at the height without the label-input row, in twips.
constexpr int kAnchoTwips = 14085, kAltoTwips = 8745;
}  // namespace

Vat::Vat(TavContexto& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setObjectName("Vat");
    setFixedSize(kAnchoTwips / 15, kAltoTwips / 15);
    Frame2 = new QGroupBox("Configuración", this);
    Frame2->setObjectName("Frame2");
    bArchConf = new QPushButton(Frame2);
    bArchConf->setObjectName("bArchConf");
    auto* l = new QVBoxLayout(Frame2);
    l->addWidget(bArchConf);
    Frame2->setGeometry(8, 4, 240, 64);
    connect(bArchConf, &QPushButton::clicked, this, &Vat::bArchConf_Click);
}

void Vat::Form_Load() {
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    setWindowTitle(ctx_.TextoO(0, 43, "TAV2012") + " v." + QString::number(v.majorVersion()) + "." +
                   QString::number(v.microVersion()));
    AseguraTavConf(ctx_);
    Reinicia();
}

void Vat::Reinicia() {
    QString ruta;
    try {
        ruta = RutaTavConf(ctx_);
        ctx_.ConnConf = ConnStr(ctx_.Cnx, kJet4, ruta);
    } catch (const ErrorVB& e) {
        ctx_.ui->Mensaje("Vat. IniArch.\n" + e.Fuente() + "\n" + QString::number(e.Numero()) + ".- " + e.Descripcion(),
                         mb::Critical);
    }
    bArchConf->setText(QFileInfo(ruta).fileName());
}

void Vat::bArchConf_Click() {
    {
        TavConfig t(ctx_, this);
        t.exec();
    }
    Reinicia();
}

void Vat::Form_Activate() { Frame2->setTitle(ctx_.TextoO(13, 43, "Configuración")); }

void Vat::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Form_Activate();
    raise();
    activateWindow();
}

void Vat::closeEvent(QCloseEvent* e) {
    // The close box does not end the station; the program or the session does.
    if (e->spontaneous()) e->ignore();
    else QWidget::closeEvent(e);
}

}  // namespace kstr
