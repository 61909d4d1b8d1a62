#include "mainwin/DialRCal.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace kstr {

DialRCal::DialRCal(KstrContexto& ctx, long nActual, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("DialRCal");
    setModal(true);
    setWindowTitle(ctx.Lang.T(0, 53));
    auto* g = new QGridLayout(this);
    auto caja = [&](QLabel*& l, QLineEdit*& t, int item, const char* nl, const char* nt) {
        l = new QLabel(ctx.Lang.T(item, 53), this);
        l->setObjectName(nl);
        t = new QLineEdit(QString::number(nActual), this);
        t->setObjectName(nt);
        t->setMaxLength(6);
        t->installEventFilter(this);
        g->addWidget(l, item - 1, 0);
        g->addWidget(t, item - 1, 1);
    };
    caja(lblRenIni, txtRenIni, 1, "lblRenIni", "txtRenIni");
    caja(lblRenFin, txtRenFin, 2, "lblRenFin", "txtRenFin");
    chkAllCols = new QCheckBox(ctx.Lang.T(3, 53), this);
    chkAllCols->setObjectName("chkAllCols");
    g->addWidget(chkAllCols, 2, 0, 1, 2);
    bAceptar = new QPushButton(ctx.Lang.T(0, 2), this);
    bAceptar->setObjectName("bAceptar");
    bAceptar->setDefault(true);
    g->addWidget(bAceptar, 3, 0, 1, 2);
    connect(bAceptar, &QPushButton::clicked, this, &DialRCal::bAceptar_Click);
    // 600 twips below and 4500 twips right of the main window's corner.
    if (parent) move(parent->geometry().topLeft() + QPoint(4500 / 15, 600 / 15));
}

void DialRCal::bAceptar_Click() {
    Rango = RangoDeCajas(txtRenIni->text(), txtRenFin->text(), chkAllCols->isChecked());
    accept();
}

bool DialRCal::eventFilter(QObject* o, QEvent* e) {
    // A box that gets the focus selects its whole text (once the click that gave it is done).
    if (e->type() == QEvent::FocusIn && (o == txtRenIni || o == txtRenFin)) {
        QLineEdit* t = static_cast<QLineEdit*>(o);
        QTimer::singleShot(0, t, [t] { t->selectAll(); });
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace kstr
