/*
 * Keeps a chart as an image and shows it in a widget: Salida lends a drawing surface on the image,
 * and paintEvent only copies from it, or paints the back colour while a clearing is pending.
 */
#include "mainwin/CuadroImagen.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace kstr {

CuadroImagen::CuadroImagen(QWidget* padre) : QWidget(padre) {
    // Qt then does not erase the background, so paintEvent must cover the whole exposed rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    imagen_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    imagen_.fill(ColorQt(BackColor));
}

void CuadroImagen::resizeEvent(QResizeEvent*) {
    QImage n(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    n.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    n.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    n.fill(ColorQt(BackColor));
    {
        QPainter p(&n);
        p.drawImage(0, 0, imagen_);
    }
    imagen_ = std::move(n);
}

std::unique_ptr<ObjSalida> CuadroImagen::Salida(bool limpia) {
    // The widget's size can change before its resize event arrives; the image is brought up to
    // size first, because the surface draws straight into it.
    if (imagen_.size() != size() && width() > 0 && height() > 0) resizeEvent(nullptr);
    auto o = std::make_unique<ObjSalida>(&imagen_);
    o->BackColor = BackColor;
    o->Registro = Registro;
    if (limpia) {
        // Cleared by the first drawing call (not at all when that covers it); shown cleared
        // meanwhile, should a message come up before.
        limpiando_ = true;
        o->AlLimpiar = [this] { limpiando_ = false; };
        o->ClsAlDibujar();
    }
    o->AlTerminar = [this] { update(); };
    return o;
}

void CuadroImagen::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    if (limpiando_) p.fillRect(e->rect(), ColorQt(BackColor));
    else p.drawImage(e->rect(), imagen_, e->rect());
}

}  // namespace kstr
