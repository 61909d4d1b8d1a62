#include "acquisition/station/TavCarat.h"

#include "platform/ErrorVB.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace kstr {

TavCarat::TavCarat(TavContexto& ctx, QString dirPrograma, InstanciaUnica* instancia, Ventana ventana, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), ctx_(ctx), dirPrograma_(std::move(dirPrograma)),
      instancia_(instancia), ventana_(std::move(ventana)), proc_(ctx) {
    setObjectName("TavCarat");
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    Timer1->setInterval(2500);
    connect(Timer1, &QTimer::timeout, this, &QWidget::close);
    setFocusPolicy(Qt::StrongFocus);
}

bool TavCarat::Form_Load() {
    if (!proc_.Carga(dirPrograma_, instancia_, variante_)) {
        estado_ = proc_.Estado();
        return false;
    }
    const QPixmap p = QPixmap::fromImage(proc_.Portada());
    Image1->setPixmap(p);
    // The picture at the top left corner, the form 90 twips wider and higher.
    Image1->setGeometry(0, 0, p.width(), p.height());
    setFixedSize(p.width() + 6, p.height() + 6);
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    return true;
}

void TavCarat::Muestra() {
    if (proc_.Portada().isNull()) {
        Form_Unload();
        return;
    }
    Timer1->start();
    show();
}

void TavCarat::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    raise();
    activateWindow();
    setFocus();
}

void TavCarat::mousePressEvent(QMouseEvent*) { close(); }
void TavCarat::keyPressEvent(QKeyEvent*) { close(); }

void TavCarat::closeEvent(QCloseEvent* e) {
    Timer1->stop();
    QWidget::closeEvent(e);
    hide();   // gone before the station window's load shows any message
    Form_Unload();
}

void TavCarat::Form_Unload() {
    if (entregado_ || estado_) return;
    entregado_ = true;
    QWidget* w = nullptr;
    try {
        w = ventana_ ? ventana_(ctx_) : nullptr;
    } catch (const FinEstacion& f) {
        Acaba(f.estado);
        return;
    }
    if (!w) {
        Acaba(salidaTav::Error);
        return;
    }
    ctx_.EnArranque = false;
    w->setAttribute(Qt::WA_DeleteOnClose);
    connect(w, &QObject::destroyed, this, [this] { Acaba(salidaTav::Normal); });
    principal_ = w;
    w->show();
}

void TavCarat::Acaba(int estado) {
    if (estado_) return;
    estado_ = estado;
    emit Termina(estado);
}

}  // namespace kstr
