#include "mainwin/Caratula.h"

#include "mainwin/VentanasPrograma.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace kstr {

Caratula::Caratula(KstrContexto& ctx, QString dirPrograma, InstanciaUnica* instancia, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), ctx_(ctx), dirPrograma_(std::move(dirPrograma)),
      instancia_(instancia), arranque_(ctx) {
    setObjectName("Caratula");
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->installEventFilter(this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &QWidget::close);
    setFocusPolicy(Qt::StrongFocus);
}

bool Caratula::Carga() {
    modo_ = ModoDeComando(ctx_.Argumentos);
    if (!arranque_.Carga(dirPrograma_, instancia_)) {
        estado_ = arranque_.Estado();
        return false;
    }
    const QPixmap p = QPixmap::fromImage(arranque_.Portada());
    Image1->setPixmap(p);
    Image1->setGeometry(3, 3, p.width(), p.height());
    setFixedSize(p.width() + 6, p.height() + 6);
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    Timer1->start(4000);
    return true;
}

void Caratula::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    raise();
    activateWindow();
    setFocus();
    if (!activado_) {
        activado_ = true;
        QTimer::singleShot(0, this, &Caratula::Activa);
    }
}

void Caratula::Activa() {
    activado_ = true;
    if (modo_ == ModoComando::Normal || estado_) return;
    Timer1->stop();
    int r = arranque_.Despacha(modo_);
    // The configurator closes the form (without the main window); the reports end the
    // program with the form still there.
    if (modo_ == ModoComando::Configurador) {
        entregado_ = true;
        hide();
    }
    Acaba(r < 0 ? salida::Normal : r);
}

void Caratula::Acaba(int estado) {
    if (estado_) return;
    estado_ = estado;
    emit Termina(estado);
}

void Caratula::keyPressEvent(QKeyEvent* e) {
    if (modo_ == ModoComando::Normal) close();
    else QWidget::keyPressEvent(e);
}

bool Caratula::eventFilter(QObject* o, QEvent* e) {
    if (o == Image1 && e->type() == QEvent::MouseButtonRelease && modo_ == ModoComando::Normal) {
        close();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void Caratula::closeEvent(QCloseEvent* e) {
    Timer1->stop();
    if (entregado_ || estado_ || modo_ != ModoComando::Normal) {
        QWidget::closeEvent(e);
        return;
    }
    entregado_ = true;
    const auto* f = VentanasPrograma::BuscaPrincipal();
    QWidget* w = f ? (*f)(ctx_) : nullptr;
    if (!w) {
        QWidget::closeEvent(e);
        Acaba(f ? salida::Error : arranque_.NoEnEstaVersion(kVentanaPrincipal));
        return;
    }
    w->setAttribute(Qt::WA_DeleteOnClose);
    connect(w, &QObject::destroyed, this, [this](QObject* o) {
        const QVariant e = o->property(salida::kPropiedad);
        Acaba(e.isValid() ? e.toInt() : salida::Normal);
    });
    principal_ = w;
    w->show();
    QWidget::closeEvent(e);
}

}  // namespace kstr
