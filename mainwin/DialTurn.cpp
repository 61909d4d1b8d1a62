#include "mainwin/DialTurn.h"

#include "mainwin/VentanasCompartidasProc.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kstr {

DialTurn::DialTurn(KstrContexto& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setObjectName("DialTurn");
    setModal(true);
    setWindowTitle(ctx_.Lang.T(0, 54));
    Label1 = new QLabel(ctx_.Lang.T(1, 54), this);
    Label1->setObjectName("Label1");
    Label2 = new QLabel(ctx_.Lang.T(2, 54), this);
    Label2->setObjectName("Label2");
    auto* g = new QGridLayout(this);
    g->addWidget(Label1, 0, 0);
    g->addWidget(Label2, 0, 1);
    for (int i = 1; i <= 4; ++i) {
        lblClave[size_t(i)] = new QLabel(QString::number(i), this);
        lblClave[size_t(i)]->setObjectName(QString("lblClave_%1").arg(i));
        lblClave[size_t(i)]->setAlignment(Qt::AlignCenter);
        txtInicia[size_t(i)] = new QLineEdit(this);
        txtInicia[size_t(i)]->setObjectName(QString("txtInicia_%1").arg(i));
        txtInicia[size_t(i)]->setMaxLength(4);
        g->addWidget(lblClave[size_t(i)], i, 0);
        g->addWidget(txtInicia[size_t(i)], i, 1);
    }
    bAceptar = new QPushButton(ctx_.Lang.T(0, 2), this);
    bAceptar->setObjectName("bAceptar");
    bAceptar->setDefault(true);
    g->addWidget(bAceptar, 5, 0, 1, 2);
    connect(bAceptar, &QPushButton::clicked, this, &DialTurn::bAceptar_Click);

    const auto& filas = ctx_.Turnos.Filas;
    for (size_t i = 1; i <= 4 && i < filas.size(); ++i)
        txtInicia[i]->setText(QString("%1").arg(filas[i - 1].Fin, 4, 10, QChar('0')));
}

void DialTurn::bAceptar_Click() {
    std::array<QString, 4> cajas;
    for (size_t i = 1; i <= 4; ++i) cajas[i - 1] = txtInicia[i]->text();
    const auto t = TurnosDeInicios(cajas);
    if (!t) {
        ctx_.ui->Beep();
        return;
    }
    try {
        GrabaTurnos(ctx_.Dir.DirParam + "KTTurn.ZUL", *t);
        ctx_.Turnos = *t;
        Fallo = nullptr;
    } catch (...) {
        Fallo = std::current_exception();
    }
    accept();
}

}  // namespace kstr
