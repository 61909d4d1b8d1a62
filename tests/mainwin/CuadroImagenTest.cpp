// A whole chart page drawn on a window's picture.
#include "mainwin/CuadroImagen.h"
#include "core/PaginaDemo.h"

#include <gtest/gtest.h>

using namespace kstr;
using namespace kstr::test::demo;

TEST(PaginaDemo, ScreenPictureHasItsTextsMarksAndBands) {
    Demo d(true);   // the header from the shipped template
    CuadroImagen g1;
    g1.resize(640, 480);
    g1.show();
    std::vector<Trazo> rec;
    {
        auto o = g1.Salida();
        o->Registro = &rec;
        Salida s(d.base.paleta, d.base.graf, d.base.impre, d.base.lang, d.base.ui);
        s.Obj = o.get();
        d.Dibuja(s);
    }
    const QImage& img = g1.Imagen();
    ASSERT_EQ(img.size(), QSize(640, 480));
    ASSERT_TRUE(img.save(test::CarpetaArtefactos() + "/pagina-demo.png"));
    EXPECT_TRUE(d.base.ui.Mostrados.empty());

    QStringList textos;
    for (const auto& t : rec)
        if (t.tipo == Trazo::Tipo::Texto) textos << t.texto;
    for (const char* t : {"Gráfica X-R", "Aceros del Norte", "Diámetro (mm)", "E1/form1/prensa1/tubo-3/4 /diam", "9.00", "11.00", "25", "1", "X", "-3s",
                          "+3s", "Lp", "Up", "M"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t;
    auto busca = [&](const QString& t) {
        for (const auto& x : rec)
            if (x.tipo == Trazo::Tipo::Texto && x.texto == t) return x;
        return Trazo{};
    };
    EXPECT_NEAR(busca("11.00").x2, 56, 1e-9);
    EXPECT_NEAR((busca("11.00").y1 + busca("11.00").y2) / 2, 100, 0.5);   // level with the top of its scale
    EXPECT_NEAR((busca("25").x1 + busca("25").x2) / 2, 400, 1e-9);

    const QColor fondo = d.base.Pal(8);
    EXPECT_EQ(img.pixelColor(445, 110), fondo);   // histogram plot, above the bars
    // Bit 1: the up arrow filled in colour 6 just above the point.
    EXPECT_EQ(img.pixelColor(int(XDe(7)), int(YDe(10.7)) - 1), d.base.Pal(6));
    // Bits 2 and 32: the lowest one, the down arrow, just below the point.
    EXPECT_EQ(img.pixelColor(int(XDe(12)), int(YDe(9.3)) + 1), d.base.Pal(6));
    // The translucent band above the upper specification line mixes its picture with the
    // plot's background.
    QColor banda = img.pixelColor(200, 115);
    const double a = 160.0 / 255;
    EXPECT_NEAR(banda.red(), a * 255 + (1 - a) * fondo.red(), 3);
    EXPECT_NEAR(banda.green(), a * 160 + (1 - a) * fondo.green(), 3);
    EXPECT_EQ(img.pixelColor(200, 200), fondo);
    // The tallest bar is painted in colour 11 under the curves.
    QRect barra(440 + 2 + 3 * 190 / 8 + 1, 110, 190 / 8 - 6, 280);
    EXPECT_GT(Cuenta(img, barra, d.base.Pal(11)), barra.width() * barra.height() * 8 / 10);
    // Points 20 (capability only) and 22 (specification) as markers: none and a circle.
    EXPECT_NE(img.pixelColor(int(XDe(22)), int(YDe(d.g.ValSerie(22, 1)))), fondo);
}

// While a drawing pass has not cleared the picture yet, the window shows it cleared, not the
// previous drawing (a message may come up before the first drawing call).
TEST(CuadroImagen, ShowsTheClearBeforeTheFirstDrawingCall) {
    CuadroImagen g1;
    g1.resize(200, 150);
    g1.show();
    {
        auto o = g1.Salida();
        o->CajaLlena(0, 0, 640, 480, RGBVB(200, 0, 0));
    }
    EXPECT_EQ(g1.grab().toImage().pixelColor(100, 75), QColor(200, 0, 0));
    auto o = g1.Salida();
    EXPECT_EQ(g1.grab().toImage().pixelColor(100, 75), QColor(Qt::white));   // still red in the picture
    EXPECT_EQ(g1.Imagen().pixelColor(100, 75), QColor(200, 0, 0));
    o->Linea(0, 0, 10, 10, RGBVB(0, 0, 0));
    EXPECT_EQ(g1.Imagen().pixelColor(100, 75), QColor(Qt::white));
    EXPECT_EQ(g1.grab().toImage().pixelColor(1, 1), QColor(Qt::black));
    o.reset();
    EXPECT_EQ(g1.grab().toImage().pixelColor(100, 75), QColor(Qt::white));
}
