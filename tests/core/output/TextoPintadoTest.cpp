// Texts on a picture are drawn from glyphs shaped once per font and text: the pixels must be
// those the painter's own text drawing gives, on the first drawing and on later ones.
#include "core/output/ObjSalida.h"

#include <QFontMetricsF>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

QImage Fondo(int w, int h) {
    QImage f(w, h, QImage::Format_RGB32);
    f.setDotsPerMeterX(3780);
    f.setDotsPerMeterY(3780);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
    return f;
}

// The same text drawn straight with the painter, top at the object's current position.
QImage Directo(const QImage& fondo, const ObjSalida& o, const QString& texto) {
    QImage img = fondo.copy();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setBackgroundMode(Qt::TransparentMode);
    const QFont f = o.FuenteQt();
    p.setFont(f);
    p.setPen(ColorQt(o.ForeColor));
    p.drawText(QPointF(o.PxX(o.CurrentX), o.PxY(o.CurrentY) + QFontMetricsF(f, &img).ascent()), texto);
    return img;
}

}  // namespace

TEST(TextoPintado, GlyphsShapedOnceGiveThePaintersPixels) {
    struct Fuente {
        const char* nombre;
        double puntos;
        bool negrita, cursiva;
    } fuentes[] = {{"Arial", 8, false, false}, {"Arial", 10, true, false}, {"Times New Roman", 12, false, true},
                   {"Courier New", 9, true, true}, {"Tahoma", 7.5, false, false}};
    const QString textos[] = {"0", "100", "0.325 %", "99.6 %", "Tamaño del lote", "Nivel de inspección",
                              "AVA Ty To Wa office fi", "Pa (%)  -12,345.678", "µ σ ≤ ñ Á ü ¿?", "日本 ✓",
                              "abc مرحبا def", " espacios  al final  "};
    // Picture scales (page units onto pixels one to one, shrunk and stretched) and starts,
    // among them starts on, just off and between the painter's 1/64-pixel steps.
    struct Lienzo {
        int w, h;
    } lienzos[] = {{640, 480}, {320, 240}, {1000, 750}};
    const QPointF inicios[] = {{13.37, 101.6}, {18.37, 98.3}, {0.2 + 1.0 / 128, 7.015625}, {50.5, 0.49}, {-2.7, 33.3}};
    for (const auto& l : lienzos) {
        const QImage fondo = Fondo(l.w, l.h);
        for (const auto& f : fuentes) {
            for (const QString& t : textos) {
                for (size_t k = 0; k < std::size(inicios); ++k) {
                    QImage img = fondo.copy();
                    ObjSalida o(&img);
                    o.FontName = f.nombre, o.FontSize = f.puntos, o.FontBold = f.negrita, o.FontItalic = f.cursiva;
                    o.ForeColor = RGBVB(10 + 40 * int(k), 20, 200);
                    o.CurrentX = inicios[k].x();
                    o.CurrentY = inicios[k].y();
                    const QImage esperada = Directo(fondo, o, t);
                    o.Imprime(t);
                    EXPECT_TRUE(o.TextoFormado(t)) << t.toStdString();
                    o.Termina();
                    EXPECT_TRUE(img == esperada) << l.w << " " << f.nombre << " " << f.puntos << " \""
                                                 << t.toStdString() << "\" from " << inicios[k].x() << ", "
                                                 << inicios[k].y();
                    EXPECT_EQ(o.CurrentX, inicios[k].x() + QFontMetricsF(o.FuenteQt(), &img).horizontalAdvance(t) /
                                                               o.PxPorUnidadX());
                }
            }
        }
    }
}

// Texts with line ends or tabs, and underlined texts, keep the painter's own drawing.
TEST(TextoPintado, LineEndsTabsAndUnderlineDrawAsThePainterDoes) {
    const QImage fondo = Fondo(640, 480);
    for (const QString& t : {QString("Faltan\n12"), QString("a\tb"), QString("uno") + QChar(0x2028) + "dos",
                             QString("subrayado")}) {
        QImage img = fondo.copy();
        ObjSalida o(&img);
        o.FontUnderline = t == "subrayado";
        o.CurrentX = 20.5, o.CurrentY = 40.25;
        const QImage esperada = Directo(fondo, o, t);
        o.Imprime(t);
        EXPECT_FALSE(o.TextoFormado(t)) << t.toStdString();
        o.Termina();
        EXPECT_TRUE(img == esperada) << t.toStdString();
    }
}
