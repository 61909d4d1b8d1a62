#include "core/output/Series.h"
#include "core/LienzoPrueba.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <map>

using namespace kstr;
using kstr::test::LienzoPrueba;

namespace {

// Ten points in slots 1..10 across 60..500 (44 units a slot), values 0..9 on a 0..10 scale.
SeriesGraf Diez() {
    SeriesGraf g;
    g.PosSerie.Dimensiona(10, 2);
    g.ValSerie.Dimensiona(10, 2);
    g.BitsAlarma.Dimensiona(10, 2);
    for (int p = 1; p <= 10; ++p) {
        g.PosSerie(p, 1) = p;
        g.ValSerie(p, 1) = p - 1;
    }
    return g;
}

struct Caja { double izq, sup, der, inf; };

Caja Limites(const std::vector<QPointF>& v) {
    Caja c{1e9, 1e9, -1e9, -1e9};
    for (const auto& p : v) {
        c.izq = std::min(c.izq, p.x()), c.der = std::max(c.der, p.x());
        c.sup = std::min(c.sup, p.y()), c.inf = std::max(c.inf, p.y());
    }
    return c;
}

}  // namespace

TEST(TrazaSerie, PolylineThroughTheSlotCentres) {
    LienzoPrueba l;
    SeriesGraf g = Diez();
    TrazaSerie(l.s, g, 1, 60, 100, 500, 400, 10, 10, 0, 3, 0, 0, 1);
    auto pl = l.De(Trazo::Tipo::Polilinea);
    ASSERT_EQ(pl.size(), 1u);
    ASSERT_EQ(pl[0].vertices.size(), 10u);
    EXPECT_EQ(pl[0].vertices[0], QPointF(82, 400));      // 60 + 44 * 0.5; value 0 at the bottom
    EXPECT_EQ(pl[0].vertices[9], QPointF(478, 130));     // value 9: 400 - 300 * 0.9
    EXPECT_EQ(pl[0].color, l.paleta.Color[3]);
    EXPECT_EQ(l.Pixel(82, 400), l.Pal(3));
    // From a later first point the line starts there.
    LienzoPrueba d;
    TrazaSerie(d.s, g, 1, 60, 100, 500, 400, 10, 10, 0, 3, 0, 0, 4);
    EXPECT_EQ(d.De(Trazo::Tipo::Polilinea)[0].vertices.size(), 7u);
}

TEST(TrazaSerie, StepsRunAlongEachSlot) {
    LienzoPrueba l;
    SeriesGraf g = Diez();
    TrazaSerie(l.s, g, 1, 60, 100, 500, 400, 10, 10, 0, 3, 0, -1, 1);
    auto v = l.De(Trazo::Tipo::Polilinea).at(0).vertices;
    ASSERT_EQ(v.size(), 21u);
    EXPECT_EQ(v[0], QPointF(60, 400));
    EXPECT_EQ(v[2], QPointF(104, 400));
    EXPECT_EQ(v[3], QPointF(104, 370));   // vertical at the edge up to the second point
    EXPECT_EQ(v[20], QPointF(500, 130));
}

TEST(TrazaSerie, AreasCoverTheGapsBetweenSlots) {
    // Five slots; the points sit in slots 1, 2 and 5 (the last two points share slot 5).
    SeriesGraf g;
    g.PosSerie.Dimensiona(5, 1);
    g.ValSerie.Dimensiona(5, 1);
    g.BitsAlarma.Dimensiona(5, 1);
    const double casillas[] = {1, 2, 5, 5, 5};
    for (int p = 1; p <= 5; ++p) g.PosSerie(p, 1) = casillas[p - 1], g.ValSerie(p, 1) = 5;

    // Opaque, below the series: rectangles in page units from the point to below y2.
    LienzoPrueba o;
    TrazaSerie(o.s, g, 1, 60, 100, 500, 400, 5, 10, 0, 4, 0, 5, 1);
    auto r = o.De(Trazo::Tipo::CajaLlena);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_DOUBLE_EQ(r[1].x1, 148);
    EXPECT_DOUBLE_EQ(r[1].x2, 236);
    EXPECT_DOUBLE_EQ(r[2].x1, 236);   // widened over the empty slots 3 and 4
    EXPECT_DOUBLE_EQ(r[2].x2, 500);
    EXPECT_DOUBLE_EQ(r[3].x1, 412);
    EXPECT_DOUBLE_EQ(r[2].y1, 250);
    EXPECT_DOUBLE_EQ(r[2].y2, 404.5);
    EXPECT_EQ(r[2].relleno, o.paleta.Color[4]);

    // Translucent, above the series: the same slots blended from the blend picture.
    LienzoPrueba t;
    t.s.Blend.fill(Qt::red);
    TrazaSerie(t.s, g, 1, 60, 100, 500, 400, 3, 10, 0, 4, 0, 2, 1);
    auto m = t.De(Trazo::Tipo::Mezcla);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[2].alfa, 160);
    EXPECT_NEAR(m[2].x1, 60 + 2 * 440 / 3.0, 1);
    EXPECT_NEAR(m[2].y1, 95.5, 1);
    QColor dentro = t.Pixel(400, 200);
    EXPECT_NEAR(dentro.red(), 255, 1);
    EXPECT_NEAR(dentro.green(), 255 - 160, 2);   // red at 160/255 over white
    EXPECT_EQ(t.Pixel(200, 300), QColor(Qt::white));
}

TEST(TrazaSerie, MarkersFollowTheLowestAlarmBit) {
    struct Caso { int32_t bits; int simbolo; } casos[] = {
        // simbolo: 0 plain circle, -1 nothing, else the bit whose symbol is drawn
        {0, 0}, {1 | 8, 1}, {2, 2}, {8 | 16, 8}, {4, 4}, {4096 | 32768, 4096}, {64, 64}, {8192, 8192},
        {16384, -1}, {32768, 0}, {65536, 0}, {16384 | 32768, 0}, {-5, 0},
    };
    for (const auto& c : casos) {
        LienzoPrueba l;
        SeriesGraf g = Diez();
        g.BitsAlarma(5, 1) = c.bits;
        TrazaSerie(l.s, g, 1, 60, 100, 500, 400, 10, 10, 0, 3, 1, 0, 1);
        size_t circulos = l.De(Trazo::Tipo::Circulo).size();
        auto pol = l.De(Trazo::Tipo::Poligono);
        if (c.simbolo == 0) {
            EXPECT_EQ(circulos, 10u) << c.bits;
            EXPECT_TRUE(pol.empty()) << c.bits;
        } else if (c.simbolo < 0) {
            EXPECT_EQ(circulos, 9u) << c.bits;
            EXPECT_TRUE(pol.empty()) << c.bits;
        } else {
            EXPECT_EQ(circulos, 9u) << c.bits;
            ASSERT_EQ(pol.size(), 1u) << c.bits;
            // The same figure the symbol of that bit draws alone at the point, size 1100.
            LienzoPrueba solo;
            SimboloAlarma(solo.s, 258, 280, c.simbolo, 1100);
            EXPECT_EQ(pol[0].vertices, solo.De(Trazo::Tipo::Poligono).at(0).vertices) << c.bits;
            EXPECT_EQ(pol[0].relleno, l.paleta.Color[6]);
            EXPECT_EQ(pol[0].color, RGBVB(2, 1, 3));
        }
        EXPECT_EQ(l.obj->FillStyle, 1);
    }
}

TEST(TrazaSerie, WithoutAlarmMarksEveryPointIsACircle) {
    LienzoPrueba l;
    l.graf.Alarmas = "N";
    SeriesGraf g = Diez();
    for (int p = 1; p <= 10; ++p) g.BitsAlarma(p, 1) = 1 << (p - 1);
    TrazaSerie(l.s, g, 1, 60, 100, 500, 400, 10, 10, 0, 3, 1, 0, 1);
    auto c = l.De(Trazo::Tipo::Circulo);
    ASSERT_EQ(c.size(), 10u);
    EXPECT_TRUE(l.De(Trazo::Tipo::Poligono).empty());
    for (const auto& x : c) {
        EXPECT_EQ(x.color, l.paleta.Color[11]);
        EXPECT_EQ(x.relleno, l.paleta.Color[11]);
        EXPECT_DOUBLE_EQ(x.radio, 3.0);   // slots wider than 15 units: radius 1.5
    }
}

TEST(TrazaSerie, MarkerSizeFollowsTheSlotWidth) {
    struct Caso { int n; double radio; } casos[] = {{20, 1.5}, {40, 1.4}, {60, 1.2}, {100, 1.0}, {200, 0.85}};
    for (const auto& c : casos) {
        LienzoPrueba l;
        SeriesGraf g;
        g.PosSerie.Dimensiona(c.n, 1);
        g.ValSerie.Dimensiona(c.n, 1);
        g.BitsAlarma.Dimensiona(c.n, 1);
        for (int p = 1; p <= c.n; ++p) g.PosSerie(p, 1) = p;
        TrazaSerie(l.s, g, 1, 60, 100, 500, 400, c.n, 10, 0, 3, 1, 0, 1);
        EXPECT_DOUBLE_EQ(l.De(Trazo::Tipo::Circulo).at(0).radio, 2 * c.radio) << c.n;
    }
}

TEST(SimboloAlarma, ShapesAndFill) {
    // Bit 1: an arrow pointing up, head 8 steps above the point, shaft 10 below.
    LienzoPrueba l;
    SimboloAlarma(l.s, 300, 240, 1, 1000);
    auto p = l.De(Trazo::Tipo::Poligono);
    ASSERT_EQ(p.size(), 1u);
    Caja c = Limites(p[0].vertices);
    EXPECT_NEAR(c.sup, 240 - 8 * 0.48, 1e-9);
    EXPECT_NEAR(c.inf, 240 + 10 * 0.48, 1e-9);
    EXPECT_NEAR(c.izq, 300 - 8 * 0.64, 1e-9);
    EXPECT_NEAR(c.der, 300 + 8 * 0.64, 1e-9);
    EXPECT_EQ(p[0].vertices.front(), p[0].vertices.back());
    EXPECT_EQ(l.Pixel(300, 238), l.Pal(6));   // inside the head
    EXPECT_EQ(l.Pixel(300, 250), QColor(Qt::white));
    EXPECT_EQ(l.obj->ForeColor, RGBVB(2, 1, 3));

    // Bit 2 is its mirror; bits 4 and 4096 draw one size step smaller figures.
    LienzoPrueba d;
    SimboloAlarma(d.s, 300, 240, 2, 1000);
    Caja b = Limites(d.De(Trazo::Tipo::Poligono)[0].vertices);
    EXPECT_NEAR(b.sup, 240 - 10 * 0.48, 1e-9);
    EXPECT_NEAR(b.inf, 240 + 8 * 0.48, 1e-9);
    LienzoPrueba e;
    SimboloAlarma(e.s, 300, 240, 4096, 1000);
    Caja f = Limites(e.De(Trazo::Tipo::Poligono)[0].vertices);
    EXPECT_NEAR(f.inf - f.sup, 24 * 480.0 / 1100, 1e-9);

    LienzoPrueba n;
    SimboloAlarma(n.s, 300, 240, 3, 1000);
    EXPECT_TRUE(n.R().empty());
}

TEST(DibujaSimbolo, StrokeLanguage) {
    LienzoPrueba l;
    auto fig = DibujaSimbolo(l.s, 100, 100, "E 10 PD   S 10 W 10 XX5  PU   N 10 ", 640);
    // Scale: 480/640 units a vertical step, 1 unit a horizontal one.
    ASSERT_EQ(fig.size(), 4u);
    EXPECT_EQ(fig[0], QPointF(110, 100));
    EXPECT_EQ(fig[1], QPointF(110, 107.5));
    EXPECT_EQ(fig[2], QPointF(100, 107.5));
    auto puntos = l.De(Trazo::Tipo::Punto);
    ASSERT_EQ(puntos.size(), 4u);   // the white start, then each move with the pen up
    EXPECT_EQ(puntos[0].color, RGBVB(255, 255, 255));
    EXPECT_EQ(puntos[1].x1, 110);
    EXPECT_EQ(puntos[3].x1, 100);
    EXPECT_EQ(puntos[3].y1, 100);
    auto lineas = l.De(Trazo::Tipo::Linea);
    EXPECT_EQ(lineas.back().x2, 110);   // closes back to where the pen went down
    EXPECT_EQ(lineas.back().y2, 100);
}

TEST(EtiquetaPunto, ModesAndDatePatterns) {
    const std::map<QString, QVariant> fila{
        {"FECHA", QDateTime(QDate(2024, 3, 5), QTime(7, 5, 9))}, {"TURNO", 2}, {"N", 17}, {"DIAM", 12.5}, {"PESO", QVariant()}};
    CampoFila f = [&](const QString& c) -> QVariant {
        auto it = fila.find(c);
        if (it == fila.end()) throw ErrorVB(ado::err::ElementoNoEncontrado, "Item not found", "ado");
        return it->second;
    };
    struct Caso { const char* modo; const char* patron; int col; const char* r; } casos[] = {
        {"F", "D/M/A", 1, "5/3/24"}, {"F", "DD/MM", 1, "5/5/3/3"}, {"F", "Hhm", 1, "7h05"}, {"F", " Hms ", 1, "7:05:09"},
        {"F", "Y-W", 1, "24-10"},    {"F", "T|S", 1, "2|2"},     {"A", "", 1, "17"},       {"R", "", 1, "3"},
        // Parts written next to each other never run together.
        {"F", "MDH", 1, "3/5 7h"},   {"F", "MDHm", 1, "3/5 7:05"}, {"F", "DMY", 1, "5/3/24"}, {"F", "YMDHms", 1, "24/3/5 7:05:09"},
        {"F", "HD", 1, "7h 5"},      {"F", "DT", 1, "5 2"},      {"F", "H", 1, "7h"},      {"F", "WH", 1, "10 7h"},
        {"F", "D-H", 1, "5-7h"},     {"F", "TH", 1, "2 7h"},
        {"C", "", 1, "12.5"},        {"C", "", 2, ""},           {"C", "", 3, ""},         {"Z", "", 1, ""},
    };
    for (const auto& c : casos) {
        GrafParmRec gp;
        gp.Etiqueta = c.modo;
        gp.PatronFecha = c.patron;
        gp.ColEtiqueta = int16_t(c.col);
        std::vector<QString> et(5, "viejo");
        EtiquetaPunto(et, 3, f, gp, {"", "DIAM", "PESO", "FALTA"});
        EXPECT_EQ(et[3], c.r) << c.modo << " " << c.patron << " " << c.col;
    }
    // A failing step is skipped and the label keeps what it got.
    CampoFila sinFecha = [&](const QString& c) -> QVariant {
        if (c == "FECHA") return QVariant();
        return f(c);
    };
    GrafParmRec gp;
    gp.PatronFecha = "D/M-T";
    std::vector<QString> et(2);
    EtiquetaPunto(et, 1, sinFecha, gp, {});
    EXPECT_EQ(et[1], "/-2");
}

// Point labels across a plot: the step is raised for the last label's width (for that run
// alone, the setting untouched), a label that
// would touch the one before is left out, none passes the right end, and every point due a
// label gets its mark.
TEST(EtiquetasEje, StepWidthsAndTheRightEnd) {
    struct Caso { int k; int cada; QString ancha, estrecha; double xMax; } casos[] = {
        {10, 1, "12/25 16h", "1/1 1h", 511}, {40, 1, "12/25 16h", "1/1 1h", 511},
        {40, 3, "W", "W", 511},              {8, 1, "8", "8", 420}, {6, 1, "etiqueta muy larga", "x", 511},
    };
    for (const auto& c : casos) {
        LienzoPrueba l;
        l.graf.MarcarCada = int16_t(c.cada);
        std::vector<int> pedidas, marcas;
        auto etiqueta = [&](int i) {
            pedidas.push_back(i);
            return i <= c.k / 2 ? c.ancha : c.estrecha;
        };
        EtiquetasEje(l.s, l.graf, 60, 420, c.k, c.k, 296, c.xMax, etiqueta, [&](int x) { marcas.push_back(x); });
        const double ultima = l.obj->TextWidth(c.estrecha);
        const int esperado = std::max(c.cada, int(std::lround(ultima / 360 * c.k * 1.33)));
        EXPECT_EQ(l.graf.MarcarCada, c.cada) << c.k << ": the step chosen is left as it was";
        EXPECT_EQ(int(marcas.size()), c.k / esperado) << c.k;
        for (size_t i = 0; i < marcas.size(); ++i)
            EXPECT_EQ(marcas[i], std::lround(60 + 360.0 / c.k * (double((i + 1) * size_t(esperado)) - 0.5)));
        // Only the last label and those due are asked for.
        EXPECT_EQ(pedidas.front(), c.k);
        EXPECT_LE(int(pedidas.size()), 1 + c.k / esperado);
        auto t = l.Textos();
        ASSERT_FALSE(t.empty()) << c.k;
        for (size_t i = 0; i < t.size(); ++i) {
            EXPECT_EQ(t[i].y1, 296);
            EXPECT_EQ(t[i].color, l.paleta.Color[15]);
            EXPECT_LE(t[i].x2, c.xMax + 0.5) << c.k << " " << t[i].texto.toStdString();
            if (i > 0) {
                EXPECT_GE(t[i].x1, t[i - 1].x2 + 2.5) << c.k << " " << i;
            }
        }
    }
    LienzoPrueba l;
    EtiquetasEje(l.s, l.graf, 60, 420, 5, 0, 296, 511, [](int) { return QString("x"); });
    EXPECT_TRUE(l.Textos().empty());
}

TEST(Barras, HeightsGapsAndEmptyClasses) {
    LienzoPrueba l;
    SeriesGraf g;
    g.Frecuencias = {2, 0, 4, 1};
    Barras(l.s, g, 60, 100, 380, 400, 4);
    auto r = l.De(Trazo::Tipo::CajaLlena);
    ASSERT_EQ(r.size(), 3u);   // the empty class is not drawn
    EXPECT_EQ(r[0].y1, 252);   // 104 + 296 * (1 - 2/4)
    EXPECT_EQ(r[0].y2, 397);
    EXPECT_EQ(r[1].y1, 104);
    EXPECT_EQ(r[0].x1, 62);    // gap 2: 1 + whole part of 320 / 320
    EXPECT_EQ(r[0].x2, 138);
    EXPECT_EQ(r[1].x1, 222);
    EXPECT_EQ(l.De(Trazo::Tipo::Caja).size(), 3u);
    EXPECT_EQ(r[0].relleno, l.paleta.Color[11]);

    LienzoPrueba z;
    g.Frecuencias = {0, 0, 0};
    Barras(z.s, g, 60, 100, 380, 400, 3);
    EXPECT_TRUE(z.R().empty());
}

TEST(Normal, CurveTicksAndSigmaLines) {
    LienzoPrueba l;
    l.graf.Sigmas = 3;
    Normal(l.s, 60, 100, 380, 400, 0, 32, 16, 2);   // 0.1 value a unit, mean at 220
    EXPECT_EQ(l.TextosPlanos(), (QStringList{"X", "-3s", "+3s"}));
    const Trazo* x = l.Texto("X");
    EXPECT_NEAR((x->x1 + x->x2) / 2, 220, 1e-9);
    EXPECT_EQ(x->y1, 99);
    EXPECT_EQ(x->color, l.paleta.Color[16]);
    const Trazo* mas = l.Texto("+3s");
    EXPECT_NEAR((mas->x1 + mas->x2) / 2, 280, 1e-9);
    auto curva = l.De(Trazo::Tipo::Polilinea).at(0).vertices;
    ASSERT_EQ(curva.size(), 322u);
    EXPECT_NEAR(curva[161].y(), 100, 1e-9);   // the peak at the mean touches the top
    EXPECT_GT(curva[1].y(), 399);
    auto lineas = l.De(Trazo::Tipo::Linea);
    // Mean line, 12 ticks of two strokes each, two sigma lines.
    ASSERT_EQ(lineas.size(), 1u + 24u + 2u);
    EXPECT_EQ(lineas[0].y1, 109);
    EXPECT_EQ(lineas.back().y2, 402);
    EXPECT_EQ(lineas[1].y2 - lineas[1].y1, 8);   // wide axis: ticks 4 up and down

    LienzoPrueba cero;
    Normal(cero.s, 60, 100, 380, 400, 0, 32, 16, 0);
    EXPECT_EQ(cero.TextosPlanos(), QStringList{"X"});
    EXPECT_EQ(cero.De(Trazo::Tipo::Linea).size(), 1u);
    EXPECT_TRUE(cero.De(Trazo::Tipo::Polilinea).empty());
}

TEST(Normal, AnEmptyAxisIsReportedWithTheArguments) {
    LienzoPrueba l;
    Normal(l.s, 60, 100, 60, 400, 1.5, 2, 1.75, 0.1);
    ASSERT_EQ(l.ui.Textos().size(), 1);
    QString m = l.ui.Textos()[0];
    EXPECT_TRUE(m.startsWith("Salida. Normal(60, 100, 60, 400, 1.5, 2, 1.75, 0.1).\n\n")) << m.toStdString();
    EXPECT_TRUE(m.contains("11.- Division by zero"));
    EXPECT_TRUE(m.endsWith("Avise al administrador."));
}

TEST(NormalPearson, TwoSpreadsAndTheirMarks) {
    LienzoPrueba l;
    NormalPearson(l.s, 60, 100, 380, 400, 0, 32, 16, 10, 28);   // dl 2, dr 4
    EXPECT_EQ(l.TextosPlanos(), (QStringList{"Lp", "Up", "M"}));
    EXPECT_NEAR((l.Texto("Lp")->x1 + l.Texto("Lp")->x2) / 2, 160, 1e-9);
    EXPECT_NEAR((l.Texto("Up")->x1 + l.Texto("Up")->x2) / 2, 340, 1e-9);
    auto curva = l.De(Trazo::Tipo::Polilinea).at(0).vertices;
    ASSERT_EQ(curva.size(), 161u + 161u);
    EXPECT_NEAR(curva[160].y(), 100, 1e-9);
    // At the percentile points the spread is their own third of the distance to the centre,
    // so both stand at the same height, three spreads from the centre.
    const double tres = 100 + 300 * (1 - std::exp(-4.5));
    EXPECT_NEAR(curva[100].y(), tres, 1e-6);         // value 10 at x 160
    EXPECT_NEAR(curva[161 + 120].y(), tres, 1e-6);   // value 28 at x 340

    // With the lower point at the centre the left spread is 0: the left half lies on the bottom.
    LienzoPrueba b;
    NormalPearson(b.s, 60, 100, 380, 400, 0, 32, 16, 16, 28);
    auto c = b.De(Trazo::Tipo::Polilinea).at(0).vertices;
    for (int i = 0; i <= 160; ++i) EXPECT_EQ(c[size_t(i)].y(), 400) << i;
}

TEST(TrazaSerie, StampedMarkersMatchTheMarkersDrawnOneByOne) {
    // Every kind of marker, on the page picture and on a larger one whose pixels are not
    // whole units; recording draws each marker itself, a plain picture stamps them.
    for (QSize tam : {QSize(640, 480), QSize(1000, 700)}) {
        SeriesGraf g;
        const int n = 40;
        g.PosSerie.Dimensiona(n, 1);
        g.ValSerie.Dimensiona(n, 1);
        g.BitsAlarma.Dimensiona(n, 1);
        const int32_t bits[] = {0, 1, 2, 4, 8, 16, 32, 64, 1024, 2048, 4096, 8192, 16384, 32768, 65536, 3, 24};
        for (int p = 1; p <= n; ++p) {
            g.PosSerie(p, 1) = p;
            g.ValSerie(p, 1) = 5 + 3 * std::sin(p * 0.7);
            g.BitsAlarma(p, 1) = bits[size_t(p) % std::size(bits)];
        }
        QImage imagenes[2];
        for (int k = 0; k < 2; ++k) {
            LienzoPrueba l;
            QImage img(tam, QImage::Format_RGB32);
            img.setDotsPerMeterX(3780);
            img.setDotsPerMeterY(3780);
            img.fill(Qt::white);
            ObjSalida o(&img);
            std::vector<Trazo> rec;
            if (k == 0) o.Registro = &rec;
            l.s.Obj = &o;
            TrazaSerie(l.s, g, 1, 60, 100, 500, 400, n, 10, 0, 3, 1, 0, 1);
            EXPECT_EQ(o.FillStyle, 1);
            o.Termina();
            imagenes[k] = img;
        }
        int distintos = 0;
        for (int y = 0; y < tam.height(); ++y)
            for (int x = 0; x < tam.width(); ++x) distintos += imagenes[0].pixel(x, y) != imagenes[1].pixel(x, y);
        if (tam == QSize(640, 480)) EXPECT_EQ(distintos, 0);
        else EXPECT_LT(distintos, n * 6);   // symbols keep their place to an eighth of a pixel
    }
}

TEST(LineasMinMax, SegmentsAndEndMarks) {
    SeriesGraf g;
    g.PosSerie.Dimensiona(2, 2);
    g.ValSerie.Dimensiona(2, 2);
    for (int p = 1; p <= 2; ++p) {
        g.PosSerie(p, 1) = g.PosSerie(p, 2) = p;
        g.ValSerie(p, 1) = 8;   // high
        g.ValSerie(p, 2) = 2;   // low
    }
    struct Caso { int remate; size_t lineas; } casos[] = {{0, 2}, {1, 6}, {2, 10}};
    for (const auto& c : casos) {
        LienzoPrueba l;
        LineasMinMax(l.s, g, 1, 2, 60, 100, 500, 400, 2, 10, 0, 13, c.remate, 1);
        auto v = l.De(Trazo::Tipo::Linea);
        ASSERT_EQ(v.size(), c.lineas) << c.remate;
        EXPECT_EQ(v[0].x1, 170);   // slot centre
        EXPECT_EQ(v[0].y1, 160);
        EXPECT_EQ(v[0].y2, 340);
        EXPECT_EQ(v[0].color, l.paleta.Color[13]);
        if (c.remate == 1) {
            EXPECT_EQ(v[1].x1, 167);
            EXPECT_EQ(v[1].x2, 173);
            EXPECT_EQ(v[2].y1, 340);
        }
        if (c.remate == 2) {
            EXPECT_EQ(v[1].x1, 167);
            EXPECT_EQ(v[1].y1, 155);
            EXPECT_EQ(v[1].y2, 165);
            EXPECT_EQ(v[2].x1, 173);
        }
    }
}

TEST(Matriz, CuttingThePointsKeepsTheValuesOfThoseLeftAndRefusesMore) {
    Matriz<double> m(5, 3);
    for (int p = 0; p <= 5; ++p)
        for (int c = 0; c <= 3; ++c) m(p, c) = 10 * p + c;
    m.Recorta(2);
    EXPECT_EQ(m.Puntos(), 2);
    EXPECT_EQ(m.Columnas(), 3);
    for (int p = 0; p <= 2; ++p)
        for (int c = 0; c <= 3; ++c) EXPECT_EQ(m(p, c), 10 * p + c);
    EXPECT_THROW(m(3, 0), ErrorVB);
    EXPECT_THROW(m.Recorta(3), ErrorVB);
    const Matriz<double> copia = m;
    EXPECT_EQ(copia(2, 3), 23);
}
