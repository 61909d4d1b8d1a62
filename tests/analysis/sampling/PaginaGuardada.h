#pragma once
// A sampling page as a window's picture shows it (drawn, then laid down from its kept pieces)
// and as a recording surface draws it, call by call.
#include "core/LienzoPrueba.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>

namespace kstr::test {

inline QImage PaginaEnCuadro(LienzoPrueba& l, const std::function<void()>& dibuja) {
    QImage im(640, 480, QImage::Format_RGB32);
    im.setDotsPerMeterX(3780), im.setDotsPerMeterY(3780);
    im.fill(Qt::black);
    ObjSalida o(&im);
    o.ClsAlDibujar();
    l.s.Obj = &o;
    dibuja();
    o.Termina();
    return im;
}

inline QImage PaginaGrabada(LienzoPrueba& l, const std::function<void()>& dibuja) {
    auto g = ObjSalida::Grabadora();
    g->Cls();
    l.s.Obj = g.get();
    dibuja();
    g->Termina();
    return *g->Imagen();
}

// Each of `muestras` drawn three times on a picture gives its recorded page, and the pages of
// two samples differ.
inline void PaginasSeGuardanBien(LienzoPrueba& l, int muestras, const std::function<void(int)>& dibuja) {
    QImage anterior;
    for (int k = 0; k < muestras; ++k) {
        const QImage ref = PaginaGrabada(l, [&] { dibuja(k); });
        for (int vez = 0; vez < 3; ++vez)
            EXPECT_EQ(PaginaEnCuadro(l, [&] { dibuja(k); }), ref) << "sample " << k << " drawing " << vez;
        if (k > 0) {
            EXPECT_NE(ref, anterior) << "sample " << k;
        }
        anterior = ref;
    }
}

}  // namespace kstr::test
