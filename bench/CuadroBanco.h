#pragma once
// The picture of a chart window as the benchmarks draw on it: one 640 x 480 image at 96 dpi
// kept between drawings and cleared to white before each, with no recording of the calls,
// as the window's picture box does on every redraw.
#include "core/output/ObjSalida.h"

#include <QImage>
#include <memory>

namespace kstr::banco {

struct CuadroBanco {
    QImage Imagen;
    CuadroBanco() : Imagen(640, 480, QImage::Format_RGB32) {
        Imagen.setDotsPerMeterX(3780);
        Imagen.setDotsPerMeterY(3780);
        Imagen.fill(Qt::white);
    }
    // A surface over the kept picture, cleared as a redraw clears it.
    std::unique_ptr<ObjSalida> Salida() {
        auto o = std::make_unique<ObjSalida>(&Imagen);
        o->Cls();
        return o;
    }
};

}  // namespace kstr::banco
