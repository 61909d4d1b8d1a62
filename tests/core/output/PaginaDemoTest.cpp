// A whole chart page drawn by the output layer on a window's picture, on a printed page image
// and into a PDF with two charts a page.
#include "core/output/Encabezado.h"
#include "core/output/Impresora.h"
#include "core/output/Series.h"
#include "core/LienzoPrueba.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "support/Planta.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <array>
#include <cmath>

using namespace kstr;

namespace {

constexpr int kPuntos = 25;
constexpr double kLse = 10.8, kLie = 9.2, kLsc = 10.6, kLic = 9.4, kMedia = 10.0;

// Columns: 1 values, 2 upper and 3 lower specification, 4 upper and 5 lower control limit,
// 6 centre line.
SeriesGraf Carta() {
    SeriesGraf g;
    g.PosSerie.Dimensiona(kPuntos, 6);
    g.ValSerie.Dimensiona(kPuntos, 6);
    g.BitsAlarma.Dimensiona(kPuntos, 6);
    for (int p = 1; p <= kPuntos; ++p) {
        for (int c = 1; c <= 6; ++c) g.PosSerie(p, c) = p;
        g.ValSerie(p, 1) = kMedia + 0.35 * std::sin(p * 1.3);
        g.ValSerie(p, 2) = kLse;
        g.ValSerie(p, 3) = kLie;
        g.ValSerie(p, 4) = kLsc;
        g.ValSerie(p, 5) = kLic;
        g.ValSerie(p, 6) = kMedia;
    }
    g.ValSerie(7, 1) = 10.7;
    g.BitsAlarma(7, 1) = 1;
    g.ValSerie(12, 1) = 9.3;
    g.BitsAlarma(12, 1) = 2 | 32;
    g.BitsAlarma(18, 1) = 8;
    g.BitsAlarma(20, 1) = 16384;
    g.BitsAlarma(22, 1) = 32768;
    g.Frecuencias = {1, 3, 6, 9, 7, 4, 2, 1};
    return g;
}

// Colours a chart window would use, so the pictures are easy to look at.
std::array<uint32_t, 21> PaletaDemo() {
    std::array<uint32_t, 21> c{};
    c[1] = RGBVB(255, 255, 225);   // header band
    c[3] = RGBVB(0, 0, 160);       // series
    c[5] = RGBVB(255, 200, 200);   // specification bands on paper
    c[6] = RGBVB(255, 230, 0);     // alarm symbols
    c[7] = RGBVB(128, 128, 128);   // frame and grid
    c[8] = RGBVB(240, 248, 255);   // plot background
    c[9] = RGBVB(0, 0, 96);        // header texts
    c[11] = RGBVB(100, 149, 237);  // points and bars
    c[12] = RGBVB(200, 0, 0);      // curves
    c[13] = RGBVB(220, 0, 0);      // control limits
    c[14] = RGBVB(0, 128, 0);      // centre and mean lines
    c[16] = RGBVB(64, 64, 64);     // curve labels
    return c;
}

struct Demo : test::PaginaPrueba {
    test::LienzoPrueba base;   // language and messages
    SeriesGraf g = Carta();
    test::PlantaTemporal planta;

    explicit Demo(bool conPlantilla = false) : planta(!conPlantilla) {
        base.paleta.Color = PaletaDemo();
        base.lang.Pon(1, 1, 10, "Desde:");
        base.lang.Pon(1, 2, 10, "Hasta:");
        base.graf.Sigmas = 3;
    }

    // The page: header band, a control chart with bands, limits and alarm marks, and a
    // histogram with its two curves.
    void Dibuja(Salida& s) {
        HeadGraf(s, FuenteVentana{}, sel, col, 0, sd, planta.Zul());
        s.MarcoGraf(60, 100, 400, 400, 6, 5);
        s.EstiloLinea(2);
        s.Cuadricula(60, 100, 400, 400, 0, 5);
        s.EstiloLinea(0);
        s.Escala("V", 9, 11, 56, 100, 400, 400, 5);
        s.EscalaEntera("H", 1, kPuntos, 60, 404, 400, 0, 6);
        TrazaSerie(s, g, 2, 60, 100, 400, 400, kPuntos, 11, 9, 5, 0, s.Imprimiendo ? 4 : 2, 1);
        TrazaSerie(s, g, 3, 60, 100, 400, 400, kPuntos, 11, 9, 5, 0, s.Imprimiendo ? 5 : 3, 1);
        for (int c : {4, 5}) TrazaSerie(s, g, c, 60, 100, 400, 400, kPuntos, 11, 9, 13, 0, -1, 1);
        TrazaSerie(s, g, 6, 60, 100, 400, 400, kPuntos, 11, 9, 14, 0, 0, 1);
        TrazaSerie(s, g, 1, 60, 100, 400, 400, kPuntos, 11, 9, 3, 1, 0, 1);
        s.MarcoGraf(440, 100, 630, 400, 0, 0);
        Barras(s, g, 440, 100, 630, 400, 8);
        Normal(s, 440, 100, 630, 400, 9, 11, 10, 0.25);
        NormalPearson(s, 440, 100, 630, 400, 9, 11, 10.05, 9.4, 10.8);
    }
};

double XDe(int punto) { return std::nearbyint(60 + 340.0 / kPuntos * (punto - 0.5)); }
double YDe(double v) { return std::nearbyint(100 + 300 * (1 - (v - 9) / 2)); }

int Cuenta(const QImage& img, const QRect& r, const QColor& c) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += img.pixelColor(x, y) == c;
    return n;
}

}  // namespace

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
    EXPECT_EQ(busca("11.00").y1, 100);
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

TEST(PaginaDemo, TwoChartsShareOnePrintedPage) {
    ParamImpreRec pi;
    pi.Graficas = 2;
    pi.Alto = {0, 50, 50, 0, 0};
    pi.MargSup = {0, 0, 50, 0, 0};
    pi.Ancho = {0, 100, 100, 0, 0};
    pi.MargIzq = {0, 0, 0, 0, 0};
    pi.Grosor = {0, 2, 1, 0, 0};

    // The page as an image, to see where each cell lands.
    for (bool blancoYNegro : {false, true}) {
        Demo d;
        QImage pagina(800, 1130, QImage::Format_RGB32);
        pagina.setDotsPerMeterX(3780);
        pagina.setDotsPerMeterY(3780);
        pagina.fill(Qt::white);
        ObjSalida o(&pagina);
        pi.ColorByN = blancoYNegro;
        pi.ColorBG = !blancoYNegro;
        if (blancoYNegro) d.base.paleta.Color.fill(0);   // the all-black palette record
        Salida s(d.base.paleta, d.base.graf, pi, d.base.lang, d.base.ui);
        s.Obj = &o;
        s.Imprimiendo = true;
        pi.CeldaActual = 0;
        for (int celda = 1; celda <= 2; ++celda) {
            AplicaCelda(o, SiguienteCelda(pi));
            FuenteImpresora(FuenteVentana{}, o);
            d.Dibuja(s);
        }
        o.Termina();
        pagina.save(test::CarpetaArtefactos() + (blancoYNegro ? "/pagina-impresa-byn.png" : "/pagina-impresa.png"));
        // The histogram's empty plot area of each cell: x 445 of 640, y 110 of 480.
        QPoint enCelda1(445 * 800 / 640, 110 * 565 / 480), enCelda2(445 * 800 / 640, 565 + 110 * 565 / 480);
        const QColor fondo = ColorQt(PaletaDemo()[8]);
        if (!blancoYNegro) {
            EXPECT_EQ(pagina.pixelColor(enCelda1), fondo);
            EXPECT_EQ(pagina.pixelColor(enCelda2), fondo);
            EXPECT_EQ(pagina.pixelColor(400, 560), QColor(Qt::white));   // between the cells
        } else {
            // No backgrounds, bands or bars; lines and texts stay, in black.
            EXPECT_EQ(pagina.pixelColor(enCelda2), QColor(Qt::white));
            int negros = Cuenta(pagina, QRect(0, 565, 800, 565), Qt::black);
            EXPECT_GT(negros, 2000);
            EXPECT_EQ(Cuenta(pagina, QRect(0, 0, 800, 1130), fondo), 0);
            int barras = Cuenta(pagina, QRect(440 * 800 / 640, 565 + 300 * 565 / 480, 190 * 800 / 640, 10), Qt::black);
            EXPECT_LT(barras, 190 * 800 / 640 * 10 / 4);
        }
    }

    // The same two charts through the PDF printer: one page holds both.
    Demo d;
    Impresora imp;
    imp.ArchivoPDF = test::CarpetaArtefactos() + "/pagina-demo.pdf";
    QFile::remove(imp.ArchivoPDF);
    pi.ColorByN = false;
    pi.ColorBG = true;
    pi.CeldaActual = 0;
    for (int celda = 1; celda <= 2; ++celda) {
        ObjSalida& o = imp.Salida();
        AplicaCelda(o, SiguienteCelda(pi));
        EXPECT_NEAR(o.PxY(0), (celda - 1) * o.AltoPx() / 2.0, 1e-6);
        FuenteImpresora(FuenteVentana{}, o);
        Salida s(d.base.paleta, d.base.graf, pi, d.base.lang, d.base.ui);
        s.Obj = &o;
        s.Imprimiendo = true;
        d.Dibuja(s);
        EXPECT_EQ(imp.Paginas(), 1);
    }
    imp.EndDoc();
    QByteArray pdf = LeeArchivo(imp.ArchivoPDF);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_GT(pdf.size(), 2000);
    EXPECT_TRUE(pdf.contains("/Count 1")) << "one page";
    EXPECT_TRUE(d.base.ui.Mostrados.empty());
}

TEST(Impresora, ABadFileIsAnError) {
    Impresora imp;
    EXPECT_THROW(imp.Salida(), ErrorVB);
    imp.ArchivoPDF = "/no/existe/carpeta/x.pdf";
    EXPECT_THROW(imp.Salida(), ErrorVB);
    EXPECT_FALSE(imp.Abierta());
}
