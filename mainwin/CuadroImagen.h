#pragma once
// The picture widget of chart windows.
#include "core/output/ObjSalida.h"

#include <QImage>
#include <QWidget>
#include <memory>

namespace kstr {

// The picture of a chart window: it keeps its drawing (a QImage as large as the control)
// and shows it, so a window is drawn once per refresh and repainted from the picture.
class CuadroImagen : public QWidget {
    Q_OBJECT
public:
    explicit CuadroImagen(QWidget* padre = nullptr);
    QImage& Imagen() { return imagen_; }
    // A surface on the picture for one drawing pass, scaled to the 640 x 480 page and
    // cleared to the back colour; the picture is repainted when the surface is destroyed.
    std::unique_ptr<ObjSalida> Salida(bool limpia = true);
    uint32_t BackColor = RGBVB(255, 255, 255);
    // When set, every surface also records its drawing calls here (what a page wrote, and where).
    std::vector<Trazo>* Registro = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QImage imagen_;
    bool limpiando_ = false;   // a drawing pass has not cleared the picture yet
};

}  // namespace kstr
