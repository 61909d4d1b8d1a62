#include "mainwin/DialogoHoja.h"

#include "core/base/Rutinas.h"
#include "mainwin/HojaVentana.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/RutinasVentana.h"
#include "platform/ErrorVB.h"

#include <QEvent>
#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cmath>

namespace kstr {

DialogoHoja::DialogoHoja(KstrContexto& ctx, KSTRMain& principal, const char* nombre)
    : QDialog(&principal, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      ctx_(ctx), w_(principal) {
    setObjectName(nombre);
    setModal(true);
}

QLineEdit* DialogoHoja::Caja(QFormLayout* forma, QLabel*& etiqueta, const char* nombre, int largo) {
    auto* c = new QLineEdit(this);
    c->setObjectName(nombre);
    c->setMaxLength(largo);
    c->installEventFilter(this);
    etiqueta = new QLabel(this);
    etiqueta->setObjectName(QString("lbl") + nombre);
    forma->addRow(etiqueta, c);
    return c;
}

QPushButton* DialogoHoja::BotonAceptar(QBoxLayout* capa, const char* nombre, std::function<void()> accion) {
    auto* b = new QPushButton(ctx_.Lang.T(0, 2), this);
    b->setObjectName(nombre);
    b->setDefault(true);
    capa->addWidget(b);
    connect(b, &QPushButton::clicked, this, std::move(accion));
    return b;
}

void DialogoHoja::Coloca(double abajo, double derecha) {
    const QPoint p = w_.geometry().topLeft();
    move(p.x() + int(std::lround(derecha / 15)), p.y() + int(std::lround(abajo / 15)));
}

long DialogoHoja::NActual() const {
    if (!w_.Table2->isVisible() || w_.Table2->EnFilaNueva() || w_.Table2->Filas() == 0) return 0;
    return long(ValNum(NullVacio(w_.Table2->Col(0).Valor())));
}

void DialogoHoja::RefrescaEn(long n) {
    HojaVentana* h = HojaVentana::De(&w_);
    if (!h || !w_.Data2.TieneRecordset()) return;
    try {
        h->RefrescaTabla2();
        ado::Recordset& rs = w_.Data2.Recordset();
        if (rs.RecordCount() == 0) return;
        rs.MoveFirst();
        if (!rs.Find("N = " + QString::number(n))) rs.MoveLast();
        w_.Table2->Sincroniza();
    } catch (const ErrorVB& e) {
        ctx_.ui->Mensaje(TextoError(objectName() + ". RefrescaTabla2.", e), mb::Exclamation);
    }
}

bool DialogoHoja::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn && qobject_cast<QLineEdit*>(o)) QTimer::singleShot(0, this, [] { SeleccionaTodo(); });
    return QDialog::eventFilter(o, e);
}

}  // namespace kstr
