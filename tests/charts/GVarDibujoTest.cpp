// The drawing of the X-R chart on a recording page: the legend of each layout with its
// counts and capability texts where the layouts place them, the series of complete
// subgroups only, log notes beside the points in the normal layout alone, and the header.
#include "charts/GVarDibujo.h"
#include "core/LienzoPrueba.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <tuple>

using namespace kstr;

namespace {

struct Dibujo : ::testing::Test {
    test::LienzoPrueba l;
    ColCarac col;
    TablaSpecsRec specs;
    std::vector<FilaGVar> filas;
    ResultadoGVar r;
    int encabezados = 0;

    void SetUp() override {
        col.Clave = "DIAM";
        col.TSubG = 5;
        col.Etapa = "H";
        col.Limit = "B";
        col.FmtEstad = "0.000";
        specs.Columna.resize(2);
        specs.Columna[1].push_back(HistEsp{QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 9, 10, 11, 9.5, 10, 10.5});
        for (int i : {18, 25, 33}) l.lang.Pon(1, i, 27, QString("[27.%1]").arg(i));
        l.graf.MarcarCada = 1;
    }
    void Valores(int k, double paso = 0.01) {
        for (int i = 0; i < k; ++i) {
            FilaGVar f;
            f.N = i + 1;
            f.FechaV = QDateTime(QDate(2024, 5, 2), QTime(7, 0)).addSecs(60 * i);
            f.Valor = 10 + paso * ((i * 7) % 11);
            filas.push_back(f);
        }
    }
    void Dibuja(bool monitor) {
        ParamGVar p;
        p.Col = &col;
        p.Specs = &specs;
        p.Gp = &l.graf;
        p.FechaFin = QDateTime(QDate(2024, 5, 3), QTime(0, 0));
        r = CalculaGVar(filas, p, l.graf);
        DibujoGVar d;
        d.Filas = &filas;
        d.Col = &col;
        d.Monitor = monitor;
        d.Claves = {QString(), "DIAM"};
        d.Encabezado = [&] { ++encabezados; };
        DibujaGVar(l.s, r, d, l.graf);
    }
    // Texts at height y right of the legend's labels.
    std::vector<Trazo> TextosEn(double y) const {
        std::vector<Trazo> r;
        for (const Trazo& t : l.Textos())
            if (std::fabs(t.y1 - y) < 0.01 && !t.texto.isEmpty()) r.push_back(t);
        return r;
    }
};

}  // namespace

TEST_F(Dibujo, NormalLegendShowsPointsBySubgroupAndTheIndicesInTheMiddleBox) {
    Valores(28);   // five complete subgroups and three values of a sixth
    filas[7].Bitacora = "@DIAM (ajuste de herramienta)";
    Dibuja(false);
    EXPECT_EQ(encabezados, 1);
    const Trazo* puntos = l.Texto("5 x 5");
    ASSERT_NE(puntos, nullptr) << l.TextosPlanos().join("|").toStdString();
    EXPECT_NEAR(puntos->x2, 634, 0.01);
    EXPECT_NEAR(puntos->y1, 259, 0.01);
    ASSERT_NE(l.Texto("[27.18]"), nullptr);
    EXPECT_NEAR(l.Texto("[27.18]")->x1, 516, 0.01);
    const Trazo* cp = l.Texto("Cp: ");
    ASSERT_NE(cp, nullptr);
    EXPECT_NEAR(cp->y1, 276, 0.01);
    const Trazo* cpk = l.Texto(r.TextoCpk);
    ASSERT_NE(cpk, nullptr);
    EXPECT_NEAR(cpk->x2, 634, 0.01);
    EXPECT_NEAR(cpk->y1, 293, 0.01);
    // The series holds the five complete subgroups only.
    size_t mayor = 0;
    for (const Trazo& t : l.De(Trazo::Tipo::Polilinea)) mayor = std::max(mayor, t.vertices.size());
    EXPECT_EQ(mayor, 5u);
    // The note of sample 8 (second subgroup) stands right of its point, cut before the legend.
    bool nota = false;
    for (const Trazo& t : l.Textos())
        if (QString("ajuste de herramienta").startsWith(t.texto) && !t.texto.isEmpty()) {
            nota = true;
            const int xL = 59, xR = int(std::lround(60 + 442.0 * 6 / 6 - 1)) + 1;
            EXPECT_NEAR(t.x1, std::lround(xL + (xR - xL) / 6.0 * 1.5 + 4), 1.0);
            EXPECT_LE(t.x2, 509);
        }
    EXPECT_TRUE(nota) << l.TextosPlanos().join("|").toStdString();
}

TEST_F(Dibujo, MonitorLegendHasNoHeaderNoNotesAndTheCountBesideText25) {
    Valores(25);
    filas[7].Bitacora = "@DIAM (ajuste)";
    Dibuja(true);
    EXPECT_EQ(encabezados, 0);
    const std::vector<Trazo> linea = TextosEn(222);
    ASSERT_EQ(linea.size(), 2u);
    EXPECT_EQ(linea[0].texto, "[27.25]");
    EXPECT_NEAR(linea[0].x1, 519, 0.01);
    EXPECT_EQ(linea[1].texto, "5");
    EXPECT_NEAR(linea[1].x2, 636, 0.01);
    ASSERT_NE(l.Texto("Cpk:"), nullptr);
    EXPECT_NEAR(l.Texto("Cpk:")->x1, 519, 0.01);
    EXPECT_NEAR(l.Texto("Cpk:")->y1, 257, 0.01);
    for (const Trazo& t : l.Textos()) EXPECT_FALSE(t.texto.contains("ajuste"));
}

TEST_F(Dibujo, FlatDataShowsDashesAtTheRightEdge) {
    Valores(25, 0);
    Dibuja(false);
    std::vector<Trazo> guiones;
    for (const Trazo& t : l.Textos())
        if (t.texto == "-") guiones.push_back(t);
    ASSERT_EQ(guiones.size(), 2u);
    for (const Trazo& t : guiones) EXPECT_NEAR(t.x2, 636, 0.01);
    EXPECT_EQ(r.Indice, 9.99);
}

// Each label of the two vertical scales (right-aligned 11 units left of the first segment)
// stands level with its tick on the frame, in both layouts and for scales of several sizes,
// and the lowest one stays inside the page.
TEST_F(Dibujo, ScaleLabelsAreLevelWithTheirTicks) {
    struct Caso { bool monitor; double paso; double base; } casos[] = {
        {false, 0.01, 0}, {false, 37.5, -500}, {true, 0.01, 0}, {true, 2.5, 1000}};
    for (const Caso& c : casos) {
        l.R().clear();
        filas.clear();
        Valores(50, c.paso);
        for (FilaGVar& f : filas) *f.Valor += c.base;
        Dibuja(c.monitor);
        const DisposicionGVar g = DisposicionGVar::De(c.monitor);
        for (auto [top, bottom, divisiones] : {std::tuple{g.SupTop, g.SupBottom, 8}, std::tuple{g.InfTop, g.InfBottom, 6}}) {
            std::vector<double> marcas, rotulos;
            for (const Trazo& t : l.De(Trazo::Tipo::Linea))
                if (t.x1 == 55 && t.x2 == 59 && t.y1 == t.y2 && t.y1 > top - 10 && t.y1 < bottom + 10) marcas.push_back(t.y1);
            for (const Trazo& t : l.Textos())
                if (std::fabs(t.x2 - 49) < 0.01 && t.y2 > top - 10 && t.y1 < bottom + 10) {
                    rotulos.push_back((t.y1 + t.y2) / 2);
                    EXPECT_LE(t.y2, 480) << t.texto.toStdString();
                }
            ASSERT_EQ(marcas.size(), size_t(divisiones + 1)) << top;
            ASSERT_EQ(rotulos.size(), size_t(divisiones + 1)) << top;
            std::sort(marcas.begin(), marcas.end());
            std::sort(rotulos.begin(), rotulos.end());
            for (size_t i = 0; i < marcas.size(); ++i)
                EXPECT_NEAR(rotulos[i], marcas[i], 2.0) << "monitor " << c.monitor << " step " << c.paso << " top " << top;
        }
    }
}

// Date labels of the default pattern read as dates, and labels of different widths never
// overlap one another nor run into the legend, whatever the label step.
TEST_F(Dibujo, DateLabelsAreReadableAndNeverOverlap) {
    struct Caso { int puntos; int cada; bool monitor; } casos[] = {{10, 1, false}, {30, 1, false}, {100, 1, true}, {30, 4, false}};
    for (const Caso& c : casos) {
        l.R().clear();
        filas.clear();
        col.TSubG = 1;
        l.graf.Etiqueta = "F";
        l.graf.PatronFecha = "MDH";
        l.graf.MarcarCada = int16_t(c.cada);
        // Wide labels first (12/25 16h), narrow ones last (1/1 1h): the step follows the last.
        Valores(c.puntos);
        for (int i = 0; i < c.puntos; ++i)
            filas[size_t(i)].FechaV = i < c.puntos / 2 ? QDateTime(QDate(2024, 12, 25), QTime(16, i % 60))
                                                      : QDateTime(QDate(2025, 1, 1), QTime(1, i % 60));
        Dibuja(c.monitor);
        const DisposicionGVar g = DisposicionGVar::De(c.monitor);
        std::vector<Trazo> et;
        for (const Trazo& t : l.Textos())
            if (t.texto.contains('/')) et.push_back(t);
        ASSERT_GE(et.size(), 2u) << c.puntos;
        // One row between the two panels' frames: in the middle of the gap in the normal
        // layout, clear of both in the monitor layout.
        const double bajoSup = g.SupBottom + 0.005 * (g.SupBottom - g.SupTop) * 5 + 2;
        const double sobreInf = g.InfTop - 0.005 * (g.InfBottom - g.InfTop) * 5 - 2;
        for (const Trazo& t : et) {
            EXPECT_EQ(t.y1, et[0].y1);
            if (c.monitor) {
                EXPECT_GE(t.y1, bajoSup);
                EXPECT_LE(t.y2, sobreInf);
            } else {
                EXPECT_NEAR((t.y1 + t.y2) / 2, (bajoSup + sobreInf) / 2, 1.0);
            }
        }
        std::sort(et.begin(), et.end(), [](const Trazo& a, const Trazo& b) { return a.x1 < b.x1; });
        for (size_t i = 0; i < et.size(); ++i) {
            EXPECT_TRUE(et[i].texto == "12/25 16h" || et[i].texto == "1/1 1h") << et[i].texto.toStdString();
            EXPECT_LE(et[i].x2, 512) << et[i].texto.toStdString();
            if (i > 0) {
                EXPECT_GT(et[i].x1, et[i - 1].x2) << c.puntos << " " << i;
            }
        }
    }
}

// A label a little too long for its line is written whole in a smaller size, never below four
// fifths of the legend's; what does not fit even so is cut; either way it ends before its value.
TEST_F(Dibujo, SlightlyLongLegendLabelsShrinkBeforeTheyAreCut) {
    const QString frase = "Límite superior de control del proceso";
    double normal = 0;
    int encogidas = 0, cortadas = 0;
    for (qsizetype n = 4; n <= frase.size(); ++n) {
        const QString et = frase.left(n);
        for (int i = 10; i <= 24; ++i) l.lang.Pon(1, i, 27, et);
        l.R().clear();
        filas.clear();
        Valores(25);
        Dibuja(false);
        for (const Trazo& t : l.Textos()) {
            if (std::fabs(t.x1 - 520) > 0.01 || t.texto.isEmpty() || !et.startsWith(t.texto)) continue;
            if (n == 4) normal = std::max(normal, t.puntos);
            for (const Trazo& v : TextosEn(t.y1))
                if (v.x1 > t.x1 + 0.01) {
                    EXPECT_LT(t.x2, v.x1) << t.texto.toStdString();
                }
            EXPECT_GE(t.puntos, normal * 0.8 - 1e-9) << t.texto.toStdString();
            if (t.texto == et && t.puntos < normal - 1e-9) ++encogidas;
            if (t.texto != et) {
                ++cortadas;
                EXPECT_NEAR(t.puntos, normal * 0.8, 1e-9) << "cut only at the smallest size";
            }
        }
    }
    ASSERT_GT(normal, 0);
    EXPECT_GT(encogidas, 0) << "some label fits whole once written smaller";
    EXPECT_GT(cortadas, 0) << "the longest ones are cut";
}

// A legend label too long for its line is cut short of its value, in both layouts.
TEST_F(Dibujo, LongLegendLabelsStopShortOfTheirValues) {
    for (int i = 10; i <= 24; ++i) l.lang.Pon(1, i, 27, "Límite superior de control del proceso");
    for (bool monitor : {false, true}) {
        l.R().clear();
        filas.clear();
        Valores(25);
        Dibuja(monitor);
        const double xEt = monitor ? 519 : 520;
        int lineas = 0;
        for (const Trazo& et : l.Textos()) {
            if (std::fabs(et.x1 - xEt) > 0.01 || !QString("Límite superior de control del proceso").startsWith(et.texto))
                continue;
            for (const Trazo& v : TextosEn(et.y1))
                if (v.x1 > et.x1 + 0.01) {
                    ++lineas;
                    EXPECT_LT(et.x2, v.x1) << et.texto.toStdString() << " | " << v.texto.toStdString();
                    EXPECT_GT(et.texto.size(), 3);   // cut, not dropped
                }
        }
        EXPECT_EQ(lineas, monitor ? 10 : 16);
    }
}

// A crowded axis raises its label step for that drawing only: the setting, which the other
// charts read and the options dialog stores, keeps the step chosen.
TEST_F(Dibujo, ACrowdedAxisRaisesItsStepForThatChartAlone) {
    for (int cada : {1, 3}) {
        l.R().clear();
        filas.clear();
        col.TSubG = 1;
        l.graf.Etiqueta = "F";
        l.graf.PatronFecha = "MDH";
        l.graf.MarcarCada = int16_t(cada);
        Valores(100);
        for (int i = 0; i < 100; ++i) filas[size_t(i)].FechaV = QDateTime(QDate(2024, 12, 25), QTime(16, i % 60));
        Dibuja(false);
        EXPECT_EQ(l.graf.MarcarCada, cada);
        int etiquetas = 0;
        for (const Trazo& t : l.Textos()) etiquetas += t.texto.contains('/');
        EXPECT_LT(etiquetas, 100 / cada) << "the step was raised for the drawing";
        EXPECT_GE(etiquetas, 2);
    }
}
