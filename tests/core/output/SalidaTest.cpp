#include "core/output/Salida.h"
#include "core/LienzoPrueba.h"
#include "platform/ErrorVB.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

using namespace kstr;
using kstr::test::LienzoPrueba;

namespace {

// Labels as (text, y of the vertical centre).
struct Rotulo { QString texto; double pos; };

std::vector<Rotulo> Verticales(const LienzoPrueba& l, double xDerecho) {
    std::vector<Rotulo> r;
    for (const auto& t : l.Textos()) {
        EXPECT_NEAR(t.x2, xDerecho, 1e-6) << t.texto.toStdString();
        r.push_back({t.texto, (t.y1 + t.y2) / 2});
    }
    return r;
}

}  // namespace

TEST(Escala, VerticalLabelsRunFromBottomToTopRightAligned) {
    LienzoPrueba l;
    l.s.Escala("V", 0, 0.5, 60, 100, 500, 400, 5);
    auto r = Verticales(l, 60);
    ASSERT_EQ(r.size(), 6u);
    const char* esperados[] = {"0.00", "0.10", "0.20", "0.30", "0.40", "0.50"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(r[size_t(i)].texto, esperados[i]);
        EXPECT_NEAR(r[size_t(i)].pos, 400 - i * 60, 0.5);   // level with its value
    }
    EXPECT_EQ(l.Textos()[0].color, l.paleta.Color[15]);
}

// A label level with a value at the page's edge is pushed back inside the page.
TEST(Escala, VerticalLabelsAtThePageEdgeStayInside) {
    struct Caso { int y1, y2; } casos[] = {{2, 300}, {100, 479}, {0, 480}};
    for (const auto& c : casos) {
        LienzoPrueba l;
        l.s.Escala("V", 0, 10, 60, c.y1, 60, c.y2, 5);
        auto t = l.Textos();
        ASSERT_EQ(t.size(), 6u);
        for (const auto& x : t) {
            EXPECT_GE(x.y1, 0) << c.y1 << " " << x.texto.toStdString();
            EXPECT_LE(x.y2, 480.5) << c.y2 << " " << x.texto.toStdString();
        }
        // The inner labels keep their level.
        EXPECT_NEAR((t[2].y1 + t[2].y2) / 2, c.y2 - 0.4 * (c.y2 - c.y1), 0.6);
    }
    LienzoPrueba v;
    v.s.EscalaEntera("V", 0, 10, 60, 0, 0, 480, 2);
    for (const auto& x : v.Textos()) {
        EXPECT_GE(x.y1, 0);
        EXPECT_LE(x.y2, 480.5);
    }
}

TEST(Escala, HorizontalLabelsAreCentred) {
    LienzoPrueba l;
    l.s.Escala("H", 10, 14, 60, 410, 500, 0, 4);
    auto t = l.Textos();
    ASSERT_EQ(t.size(), 5u);
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_NEAR((t[i].x1 + t[i].x2) / 2, 60 + 110.0 * double(i), 1e-6);
        EXPECT_EQ(t[i].y1, 410);
    }
    EXPECT_EQ(t[0].texto, "10.0");
    EXPECT_EQ(t[4].texto, "14.0");
}

TEST(Escala, DecimalsFollowTheStep) {
    struct Caso { double paso; int decimales; } casos[] = {
        {1.5, 1}, {0.1, 2}, {0.05, 3}, {0.004, 4}, {0.0000001, 6}, {2, 0}, {250, 0}};
    for (const auto& c : casos) {
        LienzoPrueba l;
        l.s.Escala("V", 1, 1 + 4 * c.paso, 60, 100, 500, 400, 4);
        QString primero = l.Textos().at(0).texto;
        int dec = primero.contains('.') ? int(primero.size() - primero.indexOf('.') - 1) : 0;
        EXPECT_EQ(dec, c.decimales) << c.paso << " " << primero.toStdString();
    }
}

TEST(Escala, EqualEndsAndOtherOrientations) {
    LienzoPrueba l;
    l.s.Escala("V", 5, 5, 60, 100, 500, 400, 10);
    auto t = l.TextosPlanos();
    ASSERT_EQ(t.size(), 11);
    EXPECT_EQ(t.front(), "5.000");
    EXPECT_EQ(t.back(), "5.100");

    LienzoPrueba c;
    c.s.Escala("V", 0, 0, 60, 100, 500, 400, 4);
    EXPECT_EQ(c.TextosPlanos(), QStringList(5, "0"));

    LienzoPrueba x;
    x.s.Escala("X", 0, 1, 60, 100, 500, 400, 4);
    EXPECT_TRUE(x.Textos().empty());
}

TEST(Escala, ZeroIntervalsReportTheError) {
    LienzoPrueba l;
    l.s.Escala("V", 0, 1, 60, 100, 500, 400, 0);
    ASSERT_EQ(l.ui.Textos().size(), 1);
    QString m = l.ui.Textos()[0];
    EXPECT_TRUE(m.startsWith("Salida. Escala.\n\n"));
    EXPECT_TRUE(m.contains("11.- Division by zero"));
    EXPECT_TRUE(m.endsWith("\n\nAvise al administrador."));
    EXPECT_EQ(l.ui.Mostrados[0].estilo, mb::Exclamation);
}

TEST(EscalaEntera, StepsAndPlaces) {
    struct Caso { double a, b; int n; QStringList esperado; } casos[] = {
        {0, 23, 5, {"23", "18", "13", "8", "3"}},
        {0, 7, 10, {"7", "6", "5", "4", "3", "2", "1", "0"}},
        {0, 95, 10, {"95", "85", "75", "65", "55", "45", "35", "25", "15", "5"}},
    };
    for (const auto& c : casos) {
        LienzoPrueba l;
        l.s.EscalaEntera("H", c.a, c.b, 60, 410, 500, 0, c.n);
        EXPECT_EQ(l.TextosPlanos(), c.esperado);
        for (const auto& t : l.Textos()) {
            double v = t.texto.toDouble();
            EXPECT_NEAR((t.x1 + t.x2) / 2, std::nearbyint(60 + (v - c.a) / (c.b - c.a) * 440), 1e-6);
        }
    }
    LienzoPrueba v;
    v.s.EscalaEntera("V", 0, 10, 60, 100, 0, 400, 2);
    ASSERT_EQ(v.TextosPlanos(), (QStringList{"10", "5", "0"}));
    EXPECT_NEAR((v.Textos()[1].y1 + v.Textos()[1].y2) / 2, 250, 0.5);
    EXPECT_NEAR(v.Textos()[1].x2, 60, 1e-6);
}

TEST(EscalaEntera, EqualEndsWriteBothAtTheEnds) {
    LienzoPrueba h;
    h.s.EscalaEntera("H", 4, 4, 60, 410, 500, 0, 5);
    auto t = h.Textos();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR((t[0].x1 + t[0].x2) / 2, 60, 1e-6);
    EXPECT_NEAR((t[1].x1 + t[1].x2) / 2, 500, 1e-6);
    LienzoPrueba v;
    v.s.EscalaEntera("V", 4, 4, 60, 100, 0, 400, 5);
    ASSERT_EQ(v.Textos().size(), 2u);
    EXPECT_NEAR((v.Textos()[0].y1 + v.Textos()[0].y2) / 2, 100, 0.5);
    EXPECT_NEAR((v.Textos()[1].y1 + v.Textos()[1].y2) / 2, 400, 0.5);
}

TEST(FormatoNum, PatternsAndTheScientificFallback) {
    struct Caso { double v; const char* f; const char* r; } casos[] = {
        {0.5, "####0.00", "0.50"},        {3.14159, "#####0.0", "3.1"},   {-2.75, "0.0", "-2.8"},
        {1234567, "#,##0", "1,234,567"},  {0.25, "#.00", ".25"},          {7, "#######0", "7"},
        {12.5, "0.0#", "12.5"},           {12.345, "0.0#", "12.35"},      {-0.001, "0.00", "0.00"},
        {1e12, "0.00", "1.000E12"},       {-3.5e10, "0.00", "-3.500E10"}, {999999999, "0", "999999999"},
        {1.23456e12, "0.00", "1.2346E12"}, {2.5e-7, "0.000#E-#", "2.500E-7"},
    };
    for (const auto& c : casos) EXPECT_EQ(FormatoNum(c.v, c.f), c.r) << c.v << " " << c.f;
}

TEST(FormatoVB, PercentLiteralTailsAndHalvesAwayFromZero) {
    struct Caso { double v; const char* f; const char* r; } casos[] = {
        {2.675, "0.00", "2.68"},            {-2.5, "0", "-3"},               {2.5, "0", "3"},
        {0.5, "#0", "1"},                   {1.005, "0.00", "1.01"},         {-0.125, "0.00", "-0.13"},
        {0.0123, "##0.00 %", "1.23 %"},     {0.5, "0%", "50%"},              {-0.00004, "##0.00 %", "0.00 %"},
        {0.000123 * 1e6, "######0 ppm", "123 ppm"}, {3.14159, "##0.00 :", "3.14 :"}, {99.995, "##0.00", "100.00"},
        {9.96, "0.0", "10.0"},              {0.000049, "0.0000", "0.0000"},  {0.00005, "0.0000", "0.0001"},
        {123456789.5, "0", "123456790"},    {1e-20, "0.00", "0.00"},         {1234.5, "#,##0", "1,235"},
        {2.5, "0.00#", "2.50"},             {0.1 + 0.2, "0.0#", "0.3"},
    };
    for (const auto& c : casos) EXPECT_EQ(FormatoVB(c.v, c.f), c.r) << c.v << " " << c.f;
    // Whole-number conversions keep halves to the even neighbour (class numbers).
    EXPECT_EQ(RedondeoVB(2.5), 2);
    EXPECT_EQ(RedondeoVB(3.5), 4);
    EXPECT_EQ(RedondeoVB(-2.5), -2);
}

TEST(TextosCortos, CleaningAndQuoting) {
    EXPECT_EQ(Comillas("abc"), "\"abc\"");
    EXPECT_EQ(SoloNumeros("pH -12.5 kg/m3"), "-12.53");
    EXPECT_EQ(LimpiaTexto(QString("a\tb\nc") + QChar(1) + QString::fromUtf8("é") + QChar(0xFF)),
              QString::fromUtf8("ab cé"));
}

TEST(Bitacora, EntriesMarksAndParentheses) {
    const QString nota = "libre @A uno (CAP) $A JUAN 2024-01-01 10:00 @B dos (x) y (z) *B@AB tres";
    EXPECT_EQ(QuitaMarcas(nota), "libre @A uno (CAP) @B dos (x) y (z) @AB tres");
    struct Caso { const char* clave; const char* col; const char* paren; } casos[] = {
        {"A", "uno (CAP) ", "CAP"},
        {"B", "dos (x) y (z) ", "xz"},
        {"AB", "tres", ""},
        {"C ", "libre ", ""},   // a key that is not there: the text from its start
    };
    for (const auto& c : casos) {
        EXPECT_EQ(BitacoraCol(nota, c.clave), c.col) << c.clave;
        EXPECT_EQ(BitacoraParen(nota, c.clave), c.paren) << c.clave;
    }
    // A key that is the beginning of another key does not take that key's entry.
    EXPECT_EQ(BitacoraCol("@AB diez @A uno", "A"), "uno");
    // Without a following "@", an entry ends at character 1000.
    QString largo = "@A " + QString(1200, 'x');
    EXPECT_EQ(BitacoraCol(largo, "A").size(), 1000 - 3);
    EXPECT_EQ(BitacoraCol(QString(1000, 'y') + "@A z", "Q").size(), 1000);
}

TEST(AjustaRenglon, WordsMoveToTheNextLine) {
    struct Caso { const char* t; int w; const char* r; } casos[] = {
        {"corto", 10, "corto"},
        {"hello world foo", 8, "hello   world   foo"},
        {"abcdefghij kl", 4, "abcdefghij  kl"},
        {"abc def", 4, "abc def"},
        {"texto", 0, "texto"},
    };
    for (const auto& c : casos) EXPECT_EQ(AjustaRenglon(c.t, c.w), c.r) << c.t;
}

TEST(RectanguloDegradado, FlatGradientAndSwappedCorners) {
    LienzoPrueba l;
    const uint32_t c = RGBVB(200, 100, 50);
    l.s.RectanguloDegradado(100, 300, 200, 100, c, true);
    auto cajas = l.De(Trazo::Tipo::CajaLlena);
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0].y1, 100);
    EXPECT_EQ(cajas[0].y2, 300);
    auto marcos = l.De(Trazo::Tipo::Caja);
    ASSERT_EQ(marcos.size(), 1u);
    EXPECT_EQ(marcos[0].color, 0u);
    EXPECT_EQ(l.Pixel(150, 200), ColorQt(c));
    EXPECT_EQ(l.Pixel(100, 200), QColor(Qt::black));

    // Darkening: full colour at the top edge, 40 % darker at the bottom.
    LienzoPrueba d;
    d.graf.Degradado = -40;
    d.s.RectanguloDegradado(100, 300, 200, 100, c, false);
    EXPECT_EQ(d.Pixel(150, 100), ColorQt(c));
    QColor abajo = d.Pixel(150, 300);
    EXPECT_NEAR(abajo.red(), 120, 1);
    EXPECT_NEAR(abajo.green(), 60, 1);
    EXPECT_NEAR(abajo.blue(), 30, 1);
    // Lightening: 50 % towards white at the top, plain at the bottom.
    LienzoPrueba k;
    k.graf.Degradado = 50;
    k.s.RectanguloDegradado(100, 100, 200, 300, c, false);
    QColor arriba = k.Pixel(150, 100);
    EXPECT_NEAR(arriba.red(), 228, 1);
    EXPECT_NEAR(arriba.green(), 178, 1);
    EXPECT_NEAR(arriba.blue(), 153, 1);
    EXPECT_NEAR(k.Pixel(150, 299).red(), 200, 2);

    // Corners given in either order draw the same picture.
    LienzoPrueba a, b;
    a.graf.Degradado = b.graf.Degradado = -30;
    a.s.RectanguloDegradado(10, 50, 90, 20, c, true);
    b.s.RectanguloDegradado(10, 20, 90, 50, c, true);
    EXPECT_EQ(*a.obj->Imagen(), *b.obj->Imagen());

    LienzoPrueba h;
    h.s.RectanguloDegradado(10, 20, 90, 20, c, false);
    ASSERT_EQ(h.De(Trazo::Tipo::Linea).size(), 1u);
}

TEST(RectanguloDegradado, PaperWithoutBackgroundsGetsNothing) {
    LienzoPrueba l;
    l.s.Imprimiendo = true;
    l.impre.ColorBG = false;
    l.s.RectanguloDegradado(10, 10, 100, 100, RGBVB(1, 2, 3), true);
    l.s.CajaRellena(10, 10, 50, 10, 60, 40, RGBVB(1, 2, 3));
    EXPECT_TRUE(l.R().empty());
    l.impre.ColorBG = true;
    l.s.RectanguloDegradado(10, 10, 100, 100, RGBVB(1, 2, 3), true);
    EXPECT_FALSE(l.R().empty());
}

TEST(CajaRellena, OutlineIsOneRedStepFromTheFill) {
    struct Caso { uint32_t relleno, contorno; } casos[] = {{0, 1}, {RGBVB(10, 20, 30), RGBVB(9, 20, 30)}, {RGBVB(0, 5, 5), RGBVB(1, 5, 5)}};
    for (const auto& c : casos) {
        LienzoPrueba l;
        l.s.CajaRellena(100, 100, 200, 100, 220, 150, c.relleno);
        auto p = l.De(Trazo::Tipo::Poligono);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].color, c.contorno);
        EXPECT_EQ(p[0].relleno, c.relleno);
        ASSERT_EQ(p[0].vertices.size(), 5u);
        EXPECT_EQ(p[0].vertices[3], QPointF(120, 150));
        EXPECT_EQ(l.obj->FillStyle, 0);
        EXPECT_EQ(l.obj->ForeColor, c.contorno);
        // The middle of the diagonal is filled.
        EXPECT_EQ(l.Pixel(160, 125), ColorQt(c.relleno));
        EXPECT_EQ(l.Pixel(105, 140), QColor(Qt::white));
    }
}

TEST(MarcoGraf, BandBorderAndTicksFourUnitsInside) {
    LienzoPrueba l;
    l.s.MarcoGraf(60, 100, 500, 400, 4, 2);
    EXPECT_EQ(l.Pixel(300, 250), l.Pal(8));
    EXPECT_EQ(l.Pixel(57, 250), l.Pal(7));
    auto lineas = l.De(Trazo::Tipo::Linea);
    ASSERT_EQ(lineas.size(), size_t(2 * 3 + 2 * 5));
    EXPECT_EQ(lineas[0].y1, 104);   // first level
    EXPECT_EQ(lineas[4].y1, 396);   // last level
    EXPECT_EQ(lineas[0].x1, 57);
    EXPECT_EQ(lineas[0].x2, 61);
    EXPECT_EQ(lineas[6].x1, 64);    // first position
    EXPECT_EQ(lineas.back().x1, 496);
    for (const auto& t : lineas) EXPECT_EQ(t.color, l.paleta.Color[7]);

    LienzoPrueba c;
    c.obj->DrawStyle = 2;
    c.s.Cuadricula(60, 100, 500, 400, 0, 2);
    auto g = c.De(Trazo::Tipo::Linea);
    ASSERT_EQ(g.size(), 4u);   // three levels, one position
    EXPECT_EQ(g[1].y1, 250);
    EXPECT_EQ(g[1].x1, 61);
    EXPECT_EQ(g[3].y1, 102);
    EXPECT_EQ(g[3].y2, 399);
    EXPECT_EQ(g[0].estilo, 2);
}

TEST(Circulo, ScreenAndPaperRadius) {
    LienzoPrueba l;
    l.obj->FillStyle = 0;
    l.obj->FillColor = RGBVB(9, 9, 9);
    l.s.Circulo(100.4, 50.6, 1.5, RGBVB(9, 9, 9));
    auto c = l.De(Trazo::Tipo::Circulo);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].x1, 100);
    EXPECT_EQ(c[0].y1, 51);
    EXPECT_DOUBLE_EQ(c[0].radio, 3.0);   // 1.5 across plus 1.5 down, in pixels
    EXPECT_EQ(l.Pixel(100, 51), QColor(9, 9, 9));

    LienzoPrueba p;
    p.s.Imprimiendo = true;
    p.s.Circulo(100.4, 50.6, 1.5, 0);
    EXPECT_DOUBLE_EQ(p.De(Trazo::Tipo::Circulo)[0].radio, 3.0);
    EXPECT_DOUBLE_EQ(p.De(Trazo::Tipo::Circulo)[0].x1, 100.4);
}

TEST(EstiloLinea, PaperTakesTheCellWidthForSolidLines) {
    LienzoPrueba l;
    l.impre.Grosor = {0, 1, 4, 1, 1};
    l.impre.CeldaActual = 2;
    l.s.EstiloLinea(0);
    EXPECT_EQ(l.obj->DrawWidth, 1);   // on screen the width is left alone
    l.s.Imprimiendo = true;
    l.s.EstiloLinea(0);
    EXPECT_EQ(l.obj->DrawWidth, 4);
    EXPECT_EQ(l.obj->DrawStyle, 0);
    l.s.EstiloLinea(2);
    EXPECT_EQ(l.obj->DrawWidth, 1);
    EXPECT_EQ(l.obj->DrawStyle, 2);
}

TEST(Textos, PlacementAndTheMissingObject) {
    LienzoPrueba l;
    l.s.TextoIzq(100, 20, "Izq");
    l.s.TextoDer(100, 40, "Der");
    l.s.TextoCen(100, 60, "Centro");
    auto t = l.Textos();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].x1, 100);
    EXPECT_NEAR(t[1].x2, 100, 1e-9);
    EXPECT_NEAR((t[2].x1 + t[2].x2) / 2, 100, 1e-9);
    EXPECT_EQ(t[2].y1, 60);
    EXPECT_GT(t[2].x2 - t[2].x1, t[1].x2 - t[1].x1);

    l.s.Obj = nullptr;
    try {
        l.s.TextoIzq(0, 0, "x");
        FAIL();
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Numero(), err::ObjetoNoEstablecido);
    }
}

TEST(AplicaCelda, ThePageLandsInTheCell) {
    ParamImpreRec p;
    p.Graficas = 2;
    p.Alto = {0, 50, 50, 0, 0};
    p.MargSup = {0, 0, 50, 0, 0};
    p.Ancho = {0, 100, 80, 0, 0};
    p.MargIzq = {0, 0, 10, 0, 0};
    p.Grosor = {0, 1, 3, 0, 0};
    p.CeldaActual = 1;
    auto o = ObjSalida::Grabadora(1000, 2000);
    AplicaCelda(*o, SiguienteCelda(p));
    EXPECT_NEAR(o->PxX(0), 100, 1e-9);
    EXPECT_NEAR(o->PxX(640), 900, 1e-9);
    EXPECT_NEAR(o->PxY(0), 1000, 1e-9);
    EXPECT_NEAR(o->PxY(480), 2000, 1e-9);
    EXPECT_EQ(o->DrawWidth, 3);
    AplicaCelda(*o, SiguienteCelda(p));
    EXPECT_NEAR(o->PxY(480), 1000, 1e-9);
    EXPECT_EQ(o->DrawWidth, 1);
}

// Bands painted row by row give the same pixels as box after box, at any scale of the page,
// and are recorded as the boxes they stand for.
TEST(RectanguloDegradado, BandsPaintTheSamePixelsAsBoxAfterBox) {
    struct Caso { int w, h, degradado; double x1, y1, x2, y2; } casos[] = {
        {640, 480, 30, 0, 0, 640, 480},      {640, 480, -60, 380, 101, 636, 263},
        {640, 480, 100, 43, 12.5, 337, 313}, {1017, 733, 45, 0, 0, 640, 480},
        {333, 251, -25, 7, 338, 632, 478},   {640, 480, 70, -20, -15, 700, 30},
        {640, 480, 20, 10, 470, 90, 520},
    };
    for (const auto& c : casos) {
        LienzoPrueba l;
        l.obj = ObjSalida::Grabadora(c.w, c.h);
        l.s.Obj = l.obj.get();
        l.graf.Degradado = c.degradado;
        l.obj->Imagen()->fill(QColor(1, 2, 3));
        l.s.RectanguloDegradado(c.x1, c.y1, c.x2, c.y2, RGBVB(200, 120, 40), false);
        const std::vector<Trazo> cajas = l.De(Trazo::Tipo::CajaLlena);
        ASSERT_GT(cajas.size(), 10u) << c.w << " " << c.y1;

        auto v = ObjSalida::Grabadora(c.w, c.h);
        v->Imagen()->fill(QColor(1, 2, 3));
        for (const Trazo& t : cajas) v->CajaLlena(t.x1, t.y1, t.x2, t.y2, t.color);
        v->Termina();
        l.obj->Termina();
        EXPECT_EQ(*l.obj->Imagen(), *v->Imagen()) << c.w << "x" << c.h << " " << c.y1 << ".." << c.y2;
        ASSERT_EQ(v->RegistroPropio.size(), cajas.size());
        for (size_t i = 0; i < cajas.size(); ++i) {
            const Trazo& a = cajas[i];
            const Trazo& b = v->RegistroPropio[i];
            EXPECT_TRUE(a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.color == b.color &&
                        a.relleno == b.relleno && a.lleno == b.lleno)
                << i;
        }
        EXPECT_EQ(l.obj->CurrentY, v->CurrentY);
        // On a picture that does not record: the rows worked out the first time, then kept,
        // and a gradient of another colour is not taken for this one.
        for (int vez = 0; vez < 3; ++vez) {
            QImage im(c.w, c.h, QImage::Format_RGB32);
            im.setDotsPerMeterX(3780), im.setDotsPerMeterY(3780);
            im.fill(QColor(1, 2, 3));
            ObjSalida o(&im);
            l.s.Obj = &o;
            l.s.RectanguloDegradado(c.x1, c.y1, c.x2, c.y2, vez == 2 ? RGBVB(40, 120, 200) : RGBVB(200, 120, 40), false);
            EXPECT_EQ(o.CurrentY, v->CurrentY);
            o.Termina();
            if (vez < 2) EXPECT_EQ(im, *v->Imagen()) << c.w << "x" << c.h << " " << c.y1 << " drawing " << vez;
            else EXPECT_NE(im, *v->Imagen()) << c.w << "x" << c.h << " " << c.y1;
        }
    }
}

// The grid laid down from its kept pixels matches line after line, in every pen, at any
// picture size, the first time and from the kept copy, over a background that shows any
// pixel wrongly covered.
TEST(Cuadricula, KeptGridPaintsTheSamePixelsAsLineAfterLine) {
    struct Caso { int w, h, estilo, grosor; } casos[] = {
        {640, 480, 2, 1}, {640, 480, 0, 1}, {640, 480, 1, 1}, {640, 480, 3, 1},
        {640, 480, 4, 1}, {640, 480, 0, 3}, {1017, 733, 2, 1}, {333, 251, 2, 1},
    };
    for (const auto& c : casos) {
        for (int vez = 0; vez < 2; ++vez) {
            LienzoPrueba l;
            l.obj = ObjSalida::Grabadora(c.w, c.h);
            l.s.Obj = l.obj.get();
            l.graf.Degradado = 40;
            l.s.RectanguloDegradado(0, 0, 640, 480, RGBVB(90, 160, 220), false);
            auto v = ObjSalida::Grabadora(c.w, c.h);
            v->Termina();
            l.obj->Termina();
            *v->Imagen() = l.obj->Imagen()->copy();
            l.obj->DrawStyle = v->DrawStyle = c.estilo;
            l.obj->DrawWidth = v->DrawWidth = c.grosor;
            l.R().clear();
            l.s.Cuadricula(46, 95, 334, 305, 7, 10);
            const std::vector<Trazo> lineas = l.De(Trazo::Tipo::Linea);
            ASSERT_EQ(lineas.size(), 19u);
            for (const Trazo& t : lineas) v->Linea(t.x1, t.y1, t.x2, t.y2, t.color);
            v->Termina();
            l.obj->Termina();
            EXPECT_EQ(*l.obj->Imagen(), *v->Imagen()) << c.w << "x" << c.h << " style " << c.estilo << " width "
                                                      << c.grosor << " drawing " << vez;
            EXPECT_EQ(lineas[0].y1, 99);
            EXPECT_EQ(lineas[0].estilo, c.estilo);
            EXPECT_EQ(lineas[0].color, l.paleta.Color[7]);
        }
    }
}

namespace {
// One drawing call of each kind, as the first or only call after a clear: boxes, bands, lines
// (also from their kept pixels), a text, stamps, the painter itself.
struct Llamada {
    const char* que;
    std::function<void(ObjSalida&)> dibuja;
};
std::vector<Llamada> UnaDeCadaClase() {
    static const QImage chico = [] {
        QImage m(5, 5, QImage::Format_ARGB32_Premultiplied);
        m.fill(Qt::black);
        return m;
    }();
    static const QImage entero = [] {
        QImage m(640, 480, QImage::Format_ARGB32_Premultiplied);
        m.fill(QColor(0, 90, 200));
        return m;
    }();
    return {
        {"nothing", [](ObjSalida&) {}},
        {"a line", [](ObjSalida& o) { o.Linea(10, 10, 600, 400, RGBVB(255, 0, 0)); }},
        {"kept lines", [](ObjSalida& o) { o.Lineas({QLineF(5, 5, 300, 5), QLineF(5, 5, 5, 300)}, RGBVB(0, 0, 255)); }},
        {"a text", [](ObjSalida& o) { o.CurrentX = 100, o.CurrentY = 100, o.Imprime("Lote"); }},
        {"a small stamp", [](ObjSalida& o) { o.Estampa({{&o.GuardaSello("x", chico, QPoint(2, 2)), 50, 50}}); }},
        {"a stamp over everything", [](ObjSalida& o) { o.Estampa({{&o.GuardaSello("y", entero, QPoint(0, 0)), 0, 0}}); }},
        {"the painter itself", [](ObjSalida& o) { o.Pintor()->fillRect(QRect(0, 0, 20, 20), Qt::green); }},
        {"a smaller box", [](ObjSalida& o) { o.CajaLlena(0, 0, 639, 479, RGBVB(0, 128, 0)); }},
        {"a whole box in the clear's colour", [](ObjSalida& o) { o.CajaLlena(0, 0, 640, 480, RGBVB(255, 255, 255)); }},
        {"a whole box in another colour", [](ObjSalida& o) { o.CajaLlena(0, 0, 640, 480, RGBVB(9, 9, 9)); }},
        {"bands over the whole picture",
         [](ObjSalida& o) { o.BandasLlenas(0, 640, {{0, 200, RGBVB(1, 1, 1)}, {200, 480, RGBVB(255, 255, 255)}}); }},
        {"bands", [](ObjSalida& o) { o.BandasLlenas(0, 640, {{0, 200, RGBVB(1, 1, 1)}, {200, 300, RGBVB(7, 7, 7)}}); }},
    };
}
}  // namespace

// A box over the whole picture in the colour it was just cleared to is not painted again;
// whatever was drawn in between, by any path, is still covered.
TEST(CajaLlena, AWholePictureBoxCoversWhatWasDrawnSinceTheClear) {
    const QColor blanco = ColorQt(RGBVB(255, 255, 255));
    for (const auto& c : UnaDeCadaClase()) {
        for (bool bandas : {false, true}) {
            auto o = ObjSalida::Grabadora();
            o->Imagen()->fill(Qt::black);
            o->Cls();
            c.dibuja(*o);
            if (bandas) o->BandasLlenas(0, 640, {{0, 300, RGBVB(255, 255, 255)}, {300, 480, RGBVB(255, 255, 255)}});
            else o->CajaLlena(0, 0, 640, 480, RGBVB(255, 255, 255));
            o->Termina();
            QImage blanca(640, 480, QImage::Format_RGB32);
            blanca.fill(blanco);
            EXPECT_EQ(o->Imagen()->convertToFormat(QImage::Format_RGB32), blanca) << c.que << (bandas ? " (bands)" : "");
            EXPECT_EQ(o->RegistroPropio.back().tipo, Trazo::Tipo::CajaLlena) << c.que;
        }
    }
    // A whole box in another colour right after the clear is painted.
    auto o = ObjSalida::Grabadora();
    o->Cls();
    o->CajaLlena(0, 0, 640, 480, RGBVB(200, 100, 50));
    o->Termina();
    EXPECT_EQ(o->Imagen()->pixelColor(320, 240), ColorQt(RGBVB(200, 100, 50)));
}

namespace {
// A picture that does not record, as a window's, of w x h pixels at 96 dpi.
QImage Cuadro(int w = 640, int h = 480, QColor fondo = Qt::white) {
    QImage i(w, h, QImage::Format_RGB32);
    i.setDotsPerMeterX(3780), i.setDotsPerMeterY(3780);
    i.fill(fondo);
    return i;
}
}  // namespace

// A piece of the page is drawn once the first time, three times the second (on the picture
// and over two backgrounds) and laid down from its pixels afterwards, exactly as drawn; one that shows what
// lies underneath, or that failed, is drawn every time; the key, the palette, the scale and
// the state each tell pieces apart.
TEST(Pieza, KeptPixelsMatchTheDrawingAndOnlyWhatIsItsOwnIsKept) {
    LienzoPrueba l;
    l.graf.Degradado = 35;
    int veces = 0;
    auto Caja = [&] {   // a framed gradient box with a text on it
        ++veces;
        l.s.RectanguloDegradado(100, 100, 400, 200, l.s.Color(3), true);
        l.s.O().ForeColor = l.s.Color(9);
        l.s.TextoIzq(120, 140, "Lote aceptado");
        return true;
    };
    auto Suelto = [&] {   // a text straight on the page: its edges blend with what lies under
        ++veces;
        l.s.TextoIzq(120, 300, "Suelto");
        return true;
    };
    // What each draws, on a picture that records (never kept).
    auto Referencia = [&](const std::function<bool()>& f, QColor fondo, const char* clave) {
        auto g = ObjSalida::Grabadora();
        g->Imagen()->fill(fondo);
        l.s.Obj = g.get();
        l.s.Pieza(clave, f);
        g->Termina();
        return *g->Imagen();
    };
    struct Caso {
        const char* que;
        std::function<bool()> dibuja;
        int veces[4];   // drawings the first, second ... time
    } casos[] = {{"box", Caja, {1, 3, 0, 0}}, {"loose text", Suelto, {1, 3, 1, 1}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        const QImage ref = Referencia(c.dibuja, QColor(90, 90, 90), c.que);
        for (int vez = 0; vez < 4; ++vez) {
            QImage im = Cuadro(640, 480, QColor(90, 90, 90));
            ObjSalida o(&im);
            l.s.Obj = &o;
            veces = 0;
            l.s.Pieza(c.que, c.dibuja);
            EXPECT_EQ(veces, c.veces[vez]) << vez;
            if (std::string(c.que) == "box") {
                EXPECT_EQ(o.ForeColor, l.s.Color(9)) << vez;   // the state it left
            }
            o.Termina();
            EXPECT_EQ(im, ref) << vez;
        }
    }
    // Over another background, kept pixels cover only what the box drew.
    {
        QImage im = Cuadro(640, 480, QColor(10, 200, 10));
        ObjSalida o(&im);
        l.s.Obj = &o;
        veces = 0;
        l.s.Pieza("box", Caja);
        EXPECT_EQ(veces, 0);
        o.Termina();
        EXPECT_EQ(im, Referencia(Caja, QColor(10, 200, 10), "box"));
    }
    // Another key, palette, scale or state: drawn again.
    struct Cambio {
        const char* que;
        std::function<void(ObjSalida&)> antes;
        const char* clave;
    } cambios[] = {
        {"key", [](ObjSalida&) {}, "box 2"},
        {"palette", [&](ObjSalida&) { l.paleta.Color[3] = RGBVB(1, 2, 3); }, "box"},
        {"scale", [](ObjSalida& o) { o.Escala(0, 0, 800, 600); }, "box"},
        {"font", [](ObjSalida& o) { o.FontSize = 14; }, "box"},
    };
    for (const auto& c : cambios) {
        QImage im = Cuadro();
        ObjSalida o(&im);
        c.antes(o);
        l.s.Obj = &o;
        veces = 0;
        l.s.Pieza(c.clave, Caja);
        EXPECT_EQ(veces, 1) << c.que;
    }
    // A drawing that failed is drawn again next time.
    for (int vez = 0; vez < 2; ++vez) {
        QImage im = Cuadro();
        ObjSalida o(&im);
        l.s.Obj = &o;
        veces = 0;
        l.s.Pieza("failed", [&] {
            ++veces;
            return false;
        });
        EXPECT_EQ(veces, 1) << vez;
    }
}

// Over a picture just cleared, the kept pixels leave out those in the cleared colour; over a
// picture with something on it they are all laid down.
TEST(Pieza, APictureJustClearedAndOneWithSomethingOnIt) {
    LienzoPrueba l;
    auto Pagina = [&] {
        l.s.RectanguloDegradado(0, 0, 640, 480, RGBVB(255, 255, 255), false);
        l.s.RectanguloDegradado(380, 86, 636, 470, l.s.Color(3), true);
        l.s.O().ForeColor = l.s.Color(15);
        l.s.TextoIzq(40, 100, "Prob. de aceptación (%)");
        return true;
    };
    auto Dibuja = [&](bool limpia, bool algo) {
        QImage im = Cuadro(680, 430, QColor(5, 5, 5));
        ObjSalida o(&im);
        if (limpia) o.Cls();
        if (algo) o.Linea(0, 0, 640, 480, RGBVB(255, 0, 0));
        l.s.Obj = &o;
        l.s.Pieza("pagina", Pagina);
        o.Termina();
        return im;
    };
    const QImage limpia = Dibuja(true, false);
    for (int vez = 1; vez < 4; ++vez) EXPECT_EQ(Dibuja(true, false), limpia) << vez;   // drawn, kept, laid down
    const QImage conAlgo = Dibuja(true, true);
    for (int vez = 1; vez < 4; ++vez) EXPECT_EQ(Dibuja(true, true), conAlgo) << vez;
    EXPECT_EQ(conAlgo, limpia);   // the page covers the line
    auto g = ObjSalida::Grabadora(680, 430);
    l.s.Obj = g.get();
    Pagina();
    g->Termina();
    EXPECT_EQ(limpia, *g->Imagen());
}

// A clear left to the first drawing call gives the picture a clear before it gives, whatever
// that call is, and says once that the picture no longer waits for it.
TEST(ClsAlDibujar, TheFirstCallGivesWhatAClearBeforeItGives) {
    for (const auto& c : UnaDeCadaClase()) {
        QImage antes = Cuadro(640, 480, Qt::black), diferida = Cuadro(640, 480, Qt::black);
        {
            ObjSalida o(&antes);
            o.Cls();
            c.dibuja(o);
        }
        int avisos = 0;
        {
            ObjSalida o(&diferida);
            o.AlLimpiar = [&] { ++avisos; };
            o.ClsAlDibujar();
            EXPECT_TRUE(o.LimpiezaPendiente());
            c.dibuja(o);
            o.Termina();
            EXPECT_FALSE(o.LimpiezaPendiente());
        }
        EXPECT_EQ(diferida, antes) << c.que;
        EXPECT_EQ(avisos, 1) << c.que;
    }
}

namespace {

// In a small panel's span the labels that would touch the one written before them are left
// out; the first stays, and no two written labels meet. In a wide span every label is written.
TEST(Escala, LabelsThatWouldTouchAreLeftOut) {
    struct Caso { const char* orientacion; bool entera; int desde, hasta, n; bool todas; } casos[] = {
        {"H", false, 100, 160, 6, false}, {"H", false, 60, 560, 6, true},  {"V", false, 300, 330, 6, false},
        {"V", false, 100, 400, 6, true},  {"H", true, 100, 140, 8, false}, {"V", true, 300, 320, 8, false},
    };
    for (const Caso& c : casos) {
        LienzoPrueba l;
        const bool h = std::string(c.orientacion) == "H";
        const int x1 = h ? c.desde : 60, x2 = h ? c.hasta : 60, y1 = h ? 410 : c.desde, y2 = h ? 410 : c.hasta;
        if (c.entera) l.s.EscalaEntera(c.orientacion, 0, 80, x1, y1, x2, y2, c.n);
        else l.s.Escala(c.orientacion, 10.005, 10.095, x1, y1, x2, y2, c.n);
        const auto t = l.Textos();
        const std::string caso = std::string(c.orientacion) + (c.entera ? " whole " : " ") + std::to_string(c.desde);
        ASSERT_FALSE(t.empty()) << caso;
        if (c.todas) {
            EXPECT_EQ(t.size(), size_t(c.n + 1)) << caso;
        } else {
            EXPECT_LT(t.size(), size_t(c.n + 1)) << caso;
        }
        // The first label in the walk is written where it belongs.
        if (!c.entera) {
            EXPECT_EQ(t.front().texto, "10.005") << caso;
        }
        for (size_t i = 0; i < t.size(); ++i)
            for (size_t j = i + 1; j < t.size(); ++j) {
                const bool cruzan = h ? t[i].x1 < t[j].x2 && t[j].x1 < t[i].x2 : t[i].y1 < t[j].y2 && t[j].y1 < t[i].y2;
                EXPECT_FALSE(cruzan) << caso << ": " << t[i].texto.toStdString() << " / " << t[j].texto.toStdString();
            }
    }
}

}  // namespace
