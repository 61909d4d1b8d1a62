// The regression computed and drawn on a recording picture: the fitted line, r and the band
// texts, constant x, the lag skipping a missing X, and a drawing without pairs.
#include "core/LienzoPrueba.h"

#include "analysis/regression/DialRegrProc.h"
#include "analysis/regression/RegreProc.h"
#include "core/sheet/ColumnaCarac.h"

#include <gtest/gtest.h>

using namespace kstr;

namespace {

using V = std::optional<double>;

ColCarac Col(const char* clave, int decim) {
    ColCarac c;
    c.Clave = clave, c.Anali = "V", c.Decim = int16_t(decim);
    c.FmtDato = FmtDatoDe(decim);
    c.Desc[1] = QString("Desc ") + clave;
    return c;
}

struct Regresion : ::testing::Test {
    test::LienzoPrueba l;
    ColCarac x = Col("X", 0), y = Col("Y", 0);
    Regresion() {
        for (auto [item, t] : std::initializer_list<std::pair<int, const char*>>{
                 {1, "Pares"}, {4, "Retraso"}, {5, "Media"}, {7, "Sin pares"}})
            l.lang.Pon(1, item, 33, t);
    }
    void Dibuja(const ResultadoRegre& r, int lag = 0) {
        DibujoRegre d;
        d.X = &x, d.Y = &y, d.Lag = lag;
        DibujaRegre(l.s, r, d);
    }
};

TEST_F(Regresion, ExactLineAndItsTexts) {
    const ResultadoRegre r = CalculaRegre({{1.0, 2.0, 3.0, 4.0}, {-1.0, 1.0, 3.0, 5.0}}, 0);
    EXPECT_EQ(r.n, 4);
    EXPECT_DOUBLE_EQ(r.b, 2);
    EXPECT_DOUBLE_EQ(r.a, -3);
    Dibuja(r);
    for (const char* t : {"4", "Y = 2 X - 3", "2.50", "2.00", "r  = 1.0000", "Media X", "Media Y", "Retraso = 0"})
        EXPECT_TRUE(l.Texto(t)) << t;
    EXPECT_TRUE(l.Texto(QString::fromUtf8("r² = 1.0000")));
    EXPECT_EQ(l.De(Trazo::Tipo::Punto).size() > 0 || l.De(Trazo::Tipo::Circulo).size() > 0, true);
    // A positive intercept and the coefficient format of the column with decimals.
    x = Col("X", 0), y = Col("Y", 2);
    const ResultadoRegre p = CalculaRegre({{0.0, 1.0}, {1.5, 2.0}}, 0);
    EXPECT_EQ(Ecuacion(p, x, y), "Y = 0.50 X + 1.50");
}

TEST_F(Regresion, ConstantXLagAndNoPairs) {
    // All x equal: b 0, a the mean of y, r 0.
    ResultadoRegre r = CalculaRegre({{2.0, 2.0, 2.0}, {1.0, 5.0, 6.0}}, 0);
    EXPECT_EQ(r.b, 0);
    EXPECT_DOUBLE_EQ(r.a, 4);
    EXPECT_EQ(r.r, 0);
    // Lag 1: y(i) with x(i - 1); an empty X in the row before skips that pair.
    r = CalculaRegre({{1.0, V(), 3.0, 4.0}, {9.0, 2.0, 8.0, 6.0}}, 1);
    EXPECT_EQ(r.n, 2);   // (1, 2) and (3, 6)
    EXPECT_DOUBLE_EQ(r.SX, 4);
    EXPECT_DOUBLE_EQ(r.SY, 8);
    // Lag at least the number of rows: no pair; empty axes and the note, no label from 1E38.
    r = CalculaRegre({{1.0, 2.0}, {1.0, 2.0}}, 2);
    EXPECT_EQ(r.n, 0);
    Dibuja(r, 2);
    EXPECT_TRUE(l.Texto("Sin pares"));
    EXPECT_TRUE(l.Texto("Retraso = 2"));
    for (const QString& t : l.TextosPlanos()) EXPECT_FALSE(t.contains("E+") || t.contains("E-")) << t.toStdString();
    EXPECT_TRUE(l.De(Trazo::Tipo::Circulo).empty());
}

TEST(DialRegr, LagAndYIndex) {
    struct Caso { const char* texto; std::optional<int16_t> lag; } casos[] = {
        {"0", 0}, {"3", 3}, {"-2", 0}, {"1.6", 2}, {"abc", std::nullopt}, {"", std::nullopt}, {"2x", std::nullopt}};
    for (const Caso& c : casos) EXPECT_EQ(LagDeTexto(c.texto), c.lag) << c.texto;
    EstadoHoja h;
    h.Columnas.push_back(Col("A", 1));
    h.Columnas.push_back(Col("B", 1));
    h.Columnas.back().Anali = "D";
    h.Columnas.push_back(Col("C", 1));
    GrafParmRec g;
    g.ColY = 9;
    ValoresDialRegr v = CargaDialRegr(g, h);
    EXPECT_EQ(g.ColY, 3) << "clamped on opening";
    EXPECT_EQ(v.Caracs, (QStringList{"A", "C"}));
    EXPECT_EQ(v.Carac, 1);
    g.ColY = -4;
    v = CargaDialRegr(g, h);
    EXPECT_EQ(g.ColY, 1);
    v.Carac = 1;
    AplicaDialRegr(v, 5, g, h, 1);
    EXPECT_EQ(g.ColY, 3);
    EXPECT_EQ(g.RetrasoX, 5);
}

}  // namespace
