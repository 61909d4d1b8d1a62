// The shipped ANSI Z1.9 table files, derived from MIL-STD-414's: layouts, code letters and
// plans read back through the table readers, and the table of estimates by quality index.
#include "core/EntornoPrueba.h"

#include "core/stats/TablasEstadisticas.h"

#include <gtest/gtest.h>

using namespace kstr;

namespace {

const QString kLetras = "BCDEFGHIJKLMNP";
int Letra(char c) { return int(kLetras.indexOf(QChar(c))) + 1; }

struct TablaZ19 : ::testing::Test {
    test::EntornoPrueba t;
    QByteArray b3 = t.planta.Lee("ZUL/KTZ19B3.ZUL");
    QByteArray b5 = t.planta.Lee("ZUL/KTZ19B5.ZUL");
    QByteArray Reg(int r) const { return b3.mid(qsizetype(r - 1) * kLargoZ19B3, kLargoZ19B3); }
};

TEST_F(TablaZ19, RecordsOfBothFiles) {
    ASSERT_EQ(b3.size(), 45 * kLargoZ19B3);
    for (int r = 1; r <= 45; ++r) EXPECT_TRUE(Reg(r).endsWith("\r\n")) << r;
    EXPECT_GE(CampoRegistro(Reg(16), 1, 10), 999999);
    for (int r = 2; r <= 16; ++r) EXPECT_GT(CampoRegistro(Reg(r), 1, 10), CampoRegistro(Reg(r - 1), 1, 10));
    EXPECT_FLOAT_EQ(float(CampoRegistro(Reg(17), 1, 6)), 0.10f);
    EXPECT_FLOAT_EQ(float(CampoRegistro(Reg(17), 61, 6)), 10.0f);
    ASSERT_EQ(b5.size(), 392 * kLargoZ19B5);
    for (int r = 1; r <= 392; ++r) EXPECT_TRUE(b5.mid(qsizetype(r - 1) * kLargoZ19B5, kLargoZ19B5).endsWith("\r\n")) << r;
}

TEST_F(TablaZ19, CodeLettersAndPlans) {
    // (class, level 1..5 = S3..III, letter)
    struct Caso { int clase, nivel; char letra; } casos[] = {
        {1, 1, 'B'}, {1, 5, 'C'}, {8, 5, 'J'}, {10, 4, 'J'}, {12, 5, 'M'}, {16, 4, 'P'}, {16, 1, 'I'},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CampoRegistro(Reg(c.clase), 11 + 5 * (c.nivel - 1), 5), Letra(c.letra)) << c.clase << " " << c.nivel;
    const int n[] = {3, 4, 5, 7, 10, 15, 20, 25, 35, 50, 75, 100, 150, 200};
    for (int c = 1; c <= 14; ++c) EXPECT_EQ(Stat_TablaZ19B3("TM", c, 11, t.e), n[c - 1]) << c;
    // (letter, AQL column 1..11, n, M): MIL-STD-414's plans of the same sample size.
    struct Plan { char letra; int columna; int n; double m; } planes[] = {
        {'B', 8, 3, 7.59}, {'K', 6, 50, 2.49}, {'P', 1, 200, 0.294}, {'J', 11, 35, 16.65}, {'B', 1, 15, 0.312},
    };
    for (const Plan& p : planes) {
        EXPECT_EQ(Stat_TablaZ19B3("TM", Letra(p.letra), p.columna, t.e), p.n) << p.letra;
        EXPECT_DOUBLE_EQ(Stat_TablaZ19B3("MP", Letra(p.letra), p.columna, t.e), p.m) << p.letra;
    }
}

TEST_F(TablaZ19, EstimatesByQualityIndex) {
    struct Caso { double q; char letra; double p; } casos[] = {
        {1.00, 'D', 16.36}, {1.50, 'F', 5.87}, {0, 'P', 50}, {-0.7, 'H', 50}, {9, 'B', 0},
    };
    for (const Caso& c : casos) EXPECT_NEAR(Stat_TablaZ19B5(c.q, Letra(c.letra), t.e), c.p, 0.005) << c.q;
    // A half rounds down: 1.235 reads the row of 1.23, 1.2351 that of 1.24.
    EXPECT_EQ(Stat_TablaZ19B5(1.235, 5, t.e), Stat_TablaZ19B5(1.23, 5, t.e));
    EXPECT_EQ(Stat_TablaZ19B5(1.2351, 5, t.e), Stat_TablaZ19B5(1.24, 5, t.e));
    EXPECT_GT(Stat_TablaZ19B5(1.23, 5, t.e), Stat_TablaZ19B5(1.24, 5, t.e));
}

}  // namespace
