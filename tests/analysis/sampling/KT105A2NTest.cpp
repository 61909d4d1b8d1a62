// The shipped MIL-STD-105 table file: its layout, and cells of the standard's Tables I and
// II-A read back through the table reader, arrow cells included.
#include "core/EntornoPrueba.h"

#include "core/stats/TablasEstadisticas.h"

#include <gtest/gtest.h>

using namespace kstr;

namespace {

const QString kLetras = "ABCDEFGHJKLMNPQR";
int Letra(char c) { return int(kLetras.indexOf(QChar(c))) + 1; }

struct Tabla105 : ::testing::Test {
    test::EntornoPrueba t;
    QByteArray d = t.planta.Lee("ZUL/KT105A2N.ZUL");
    QByteArray Reg(int r) const { return d.mid(qsizetype(r - 1) * kLargo105, kLargo105); }
};

TEST_F(Tabla105, RecordsOf132BytesToTheLastCodeLetter) {
    ASSERT_EQ(d.size(), 33 * kLargo105);
    for (int r = 1; r <= 33; ++r) EXPECT_TRUE(Reg(r).endsWith("\r\n")) << r;
    EXPECT_EQ(CampoRegistro(Reg(16), 5 * 26 - 4, 5), 1000);
    EXPECT_FLOAT_EQ(float(CampoRegistro(Reg(16), 1, 5)), 0.01f);
    EXPECT_GE(CampoRegistro(Reg(15), 1, 10), 999999);
    for (int r = 2; r <= 15; ++r) EXPECT_GT(CampoRegistro(Reg(r), 1, 10), CampoRegistro(Reg(r - 1), 1, 10));
    for (int a = 2; a <= 26; ++a) EXPECT_GT(CampoRegistro(Reg(16), 5 * a - 4, 5), CampoRegistro(Reg(16), 5 * a - 9, 5));
}

TEST_F(Tabla105, CodeLettersOfTableI) {
    // (class, level 1..7 = S1..III, letter)
    struct Caso { int clase, nivel; char letra; } casos[] = {
        {1, 1, 'A'}, {1, 7, 'B'}, {3, 3, 'B'}, {8, 6, 'H'}, {9, 6, 'J'}, {11, 6, 'L'}, {11, 4, 'G'},
        {13, 5, 'L'}, {14, 7, 'Q'}, {15, 1, 'D'}, {15, 4, 'K'}, {15, 7, 'R'},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CampoRegistro(Reg(c.clase), 11 + 5 * (c.nivel - 1), 5), Letra(c.letra)) << c.clase << " " << c.nivel;
    EXPECT_EQ(CampoRegistro(Reg(8), 1, 10), 500);
    EXPECT_EQ(CampoRegistro(Reg(11), 1, 10), 10000);
}

TEST_F(Tabla105, SampleSizesAndAcceptanceNumbersOfTableIIA) {
    const int n[] = {2, 3, 5, 8, 13, 20, 32, 50, 80, 125, 200, 315, 500, 800, 1250, 2000};
    for (int c = 1; c <= 16; ++c) EXPECT_EQ(Stat_Tabla105("TM", c, 0, t.e), n[c - 1]) << c;
    // Published plans (letter, AQL column 1..26, Ac).
    struct Caso { char letra; int columna; int ac; } casos[] = {
        {'L', 10, 3},  {'A', 15, 0},  {'Q', 1, 0},   {'J', 17, 21}, {'K', 16, 21}, {'D', 24, 44},
        {'B', 26, 44}, {'A', 26, 30}, {'K', 13, 7},  {'R', 10, 21}, {'H', 13, 3}, {'M', 11, 7},
        // Arrows: a down arrow takes the Ac whose Poisson acceptance at the AQL is nearest the
        // plan below (0 in the corner); L at 0.10 points up to K's 0, L at 0.15 down to M's 1.
        {'A', 1, 0},   {'G', 8, 0},   {'L', 6, 0},   {'L', 7, 1},   {'K', 17, 30},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Stat_Tabla105("MP", Letra(c.letra), c.columna, t.e), c.ac) << c.letra << " " << c.columna;
    EXPECT_TRUE(t.ui.Mostrados.empty());
}

}  // namespace
