#pragma once
// A whole chart page for the output layer: a control chart with bands, limits and alarm
// marks and a histogram with its curves, under the header, with easy-to-see colours.
#include "core/output/Encabezado.h"
#include "core/output/Series.h"
#include "core/LienzoPrueba.h"
#include "support/Planta.h"

#include <QImage>
#include <array>
#include <cmath>

namespace kstr::test::demo {

using namespace kstr;

inline constexpr int kPuntos = 25;
inline constexpr double kLse = 10.8, kLie = 9.2, kLsc = 10.6, kLic = 9.4, kMedia = 10.0;

// Columns: 1 values, 2 upper and 3 lower specification, 4 upper and 5 lower control limit,
// 6 centre line.
inline SeriesGraf Carta() {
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
inline std::array<uint32_t, 21> PaletaDemo() {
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

inline double XDe(int punto) { return std::nearbyint(60 + 340.0 / kPuntos * (punto - 0.5)); }
inline double YDe(double v) { return std::nearbyint(100 + 300 * (1 - (v - 9) / 2)); }

inline int Cuenta(const QImage& img, const QRect& r, const QColor& c) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += img.pixelColor(x, y) == c;
    return n;
}

}  // namespace kstr::test::demo
