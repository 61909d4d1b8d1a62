// The shipped MIL-STD-414 table files: layouts, cells of Tables A-2 and B-3 read back through
// the table readers, and the percent-defective polynomials against the standard's estimate.
#include "core/EntornoPrueba.h"

#include "core/stats/TablasEstadisticas.h"

#include <boost/math/special_functions/beta.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kstr;

namespace {

const QString kLetras = "BCDEFGHIJKLMNOPQ";
int Letra(char c) { return int(kLetras.indexOf(QChar(c))) + 1; }

double Estimado(int n, double q) {
    const double x = std::max(0.0, 0.5 - q * std::sqrt(double(n)) / (2.0 * (n - 1)));
    const double a = (n - 2) / 2.0;
    return x <= 0 ? 0.0 : 100 * boost::math::ibeta(a, a, x);
}

struct Tabla414 : ::testing::Test {
    test::EntornoPrueba t;
    QByteArray b3 = t.planta.Lee("ZUL/KT414B3.ZUL");
    QByteArray pol = t.planta.Lee("ZUL/KT414.ZUL");
    QByteArray Reg(int r) const { return b3.mid(qsizetype(r - 1) * kLargo414B3, kLargo414B3); }
};

TEST_F(Tabla414, RecordsOfBothFiles) {
    ASSERT_EQ(b3.size(), 50 * kLargo414B3);
    for (int r = 1; r <= 50; ++r) EXPECT_TRUE(Reg(r).endsWith("\r\n")) << r;
    EXPECT_GE(CampoRegistro(Reg(17), 1, 10), 999999);
    for (int r = 2; r <= 17; ++r) EXPECT_GT(CampoRegistro(Reg(r), 1, 10), CampoRegistro(Reg(r - 1), 1, 10));
    EXPECT_FLOAT_EQ(float(CampoRegistro(Reg(18), 1, 6)), 0.04f);
    EXPECT_GE(CampoRegistro(Reg(18), 6 * 14 - 5, 6), 15);
    for (int a = 2; a <= 14; ++a) EXPECT_GT(CampoRegistro(Reg(18), 6 * a - 5, 6), CampoRegistro(Reg(18), 6 * a - 11, 6));
    ASSERT_EQ(pol.size(), 16 * kLargo414);
    for (int r = 1; r <= 16; ++r) {
        const QByteArray reg = pol.mid(qsizetype(r - 1) * kLargo414, kLargo414);
        EXPECT_TRUE(reg.endsWith("\r\n")) << r;
        EXPECT_GT(CampoRegistro(reg, 199, 18), 0.5) << r;
    }
}

TEST_F(Tabla414, CodeLettersOfTableA2) {
    // (class, level 1..5 = I..V, letter)
    struct Caso { int clase, nivel; char letra; } casos[] = {
        {1, 1, 'B'}, {1, 5, 'C'}, {4, 5, 'F'}, {9, 1, 'C'}, {9, 4, 'I'}, {11, 3, 'I'},
        {13, 3, 'L'}, {14, 4, 'N'}, {17, 1, 'I'}, {17, 3, 'P'}, {17, 5, 'Q'},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CampoRegistro(Reg(c.clase), 11 + 5 * (c.nivel - 1), 5), Letra(c.letra)) << c.clase << " " << c.nivel;
    EXPECT_EQ(CampoRegistro(Reg(1), 1, 10), 8);
    EXPECT_EQ(CampoRegistro(Reg(12), 1, 10), 3200);
}

TEST_F(Tabla414, PlansOfTableB3) {
    // (letter, AQL column 1..14, n, M); arrows take the first plan below them.
    struct Caso { char letra; int columna; int n; double m; } casos[] = {
        {'B', 10, 3, 7.59},   {'B', 14, 3, 40.47},  {'D', 7, 5, 1.33},    {'F', 8, 10, 3.26},
        {'G', 1, 15, 0.099},  {'J', 9, 30, 3.91},   {'M', 11, 50, 7.61},  {'Q', 1, 200, 0.135},
        {'Q', 14, 200, 19.75}, {'O', 6, 100, 1.02},
        {'B', 1, 15, 0.099},  {'C', 7, 5, 1.33},    {'E', 4, 10, 0.349},  {'B', 9, 4, 5.50},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(Stat_Tabla414B3("TM", Letra(c.letra), c.columna, t.e), c.n) << c.letra << " " << c.columna;
        EXPECT_DOUBLE_EQ(Stat_Tabla414B3("MP", Letra(c.letra), c.columna, t.e), c.m) << c.letra << " " << c.columna;
    }
    EXPECT_EQ(Stat_Tabla414B3("XX", 1, 1, t.e), 0);
    EXPECT_TRUE(t.ui.Mostrados.empty());
}

TEST_F(Tabla414, PolynomialsFollowTheStandardsEstimate) {
    // The standard's table of estimated percent defective: n = 5 at Q = 1.00, n = 10 at Q = 1.50.
    EXPECT_NEAR(Stat_Tabla414(1.00, Letra('D'), t.e), 16.36, 0.05);
    EXPECT_NEAR(Stat_Tabla414(1.50, Letra('F'), t.e), 5.87, 0.05);
    const int n[] = {3, 4, 5, 7, 10, 15, 20, 25, 30, 35, 40, 50, 75, 100, 150, 200};
    for (int r = 1; r <= 16; ++r) {
        EXPECT_EQ(Stat_Tabla414B3("TM", r, 14, t.e), n[r - 1]) << r;
        EXPECT_EQ(Stat_Tabla414(0, r, t.e), 50) << r;
        EXPECT_EQ(Stat_Tabla414(-0.3, r, t.e), 50) << r;
        EXPECT_EQ(Stat_Tabla414(9.0, r, t.e), 0.01) << r;
        // Against the estimate itself over the whole range; n = 3 bends sharply at its end.
        const QByteArray reg = pol.mid(qsizetype(r - 1) * kLargo414, kLargo414);
        const double qmax = CampoRegistro(reg, 199, 18);
        EXPECT_NEAR(Estimado(n[r - 1], qmax), 0, 0.006) << r;
        const double tol = n[r - 1] == 3 ? 1.0 : 0.05;
        for (double q = 0.01; q <= qmax; q += 0.01)
            ASSERT_NEAR(Stat_Tabla414(q, r, t.e), Estimado(n[r - 1], q), tol) << r << " " << q;
    }
}

}  // namespace
