// The shipped MIL-STD-1916 table file: its layout, cells of the standard's Tables I and II,
// and the variables plans, which must have the OC curve of the attributes plan of their cell
// at its two matched points.
#include "core/EntornoPrueba.h"

#include "analysis/sampling/Mues1916Proc.h"

#include <boost/math/distributions/normal.hpp>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

struct Tabla1916 : ::testing::Test {
    test::EntornoPrueba t;
    QByteArray d = t.planta.Lee("ZUL/KT1916.ZUL");
    QByteArray Reg(int r) const { return d.mid(qsizetype(r - 1) * kLargo1916, kLargo1916); }
    // Column j: 0 = R, 1..7 = I..VII, 8 = T.
    double Celda(int r, int j) const { return CampoRegistro(Reg(r), 11 + 5 * j, 5); }
};

TEST_F(Tabla1916, RecordsOf57BytesToTheLastFactor) {
    ASSERT_EQ(d.size(), 31 * kLargo1916);
    for (int r = 1; r <= 31; ++r) EXPECT_TRUE(Reg(r).endsWith("\r\n")) << r;
    const double bordes[] = {170, 288, 544, 960, 1632, 3072, 5440, 9216, 17408, 30720};
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(CampoRegistro(Reg(r), 1, 10), bordes[r - 1]) << r;
    EXPECT_GE(CampoRegistro(Reg(11), 1, 10), 999999);
}

TEST_F(Tabla1916, CodeLettersAndAttributesSampleSizes) {
    // (class, level, letter 1..5 = A..E)
    struct Letra { int clase, nivel, letra; } letras[] = {
        {1, 1, 1}, {1, 7, 1}, {2, 1, 2}, {2, 2, 1}, {6, 4, 3}, {7, 7, 1}, {8, 7, 2}, {10, 1, 5}, {11, 7, 5},
    };
    for (const Letra& l : letras) EXPECT_EQ(Celda(l.clase, l.nivel), l.letra) << l.clase << " " << l.nivel;
    // (letter, column, n) of Table II.
    struct N { int letra, columna, n; } ns[] = {
        {1, 8, 3072}, {1, 7, 1280}, {1, 4, 80}, {1, 0, 3}, {3, 4, 128}, {4, 2, 24}, {5, 8, 8192}, {5, 1, 12}, {5, 0, 5},
    };
    for (const N& x : ns) EXPECT_EQ(Celda(11 + x.letra, x.columna), x.n) << x.letra << " " << x.columna;
}

TEST_F(Tabla1916, VariablesPlansMatchTheAttributesCurve) {
    const boost::math::normal z;
    auto cola = [&z](double x) { return boost::math::cdf(boost::math::complement(z, x)); };
    auto desvio = [&z](double p) { return boost::math::quantile(boost::math::complement(z, p)); };
    for (int c = 1; c <= 5; ++c)
        for (int j = 0; j <= 8; ++j) {
            const int na = int(Celda(11 + c, j)), n = int(Celda(16 + c, j));
            const double k = Celda(21 + c, j), F = Celda(26 + c, j);
            ASSERT_GE(n, 2);
            if (j > 0) {
                EXPECT_GT(k, Celda(21 + c, j - 1)) << c << " " << j;
            }
            // Pa of the variables plan at p (normal approximation of the sample's Q).
            auto pa = [&](double p) {
                const double s = std::sqrt(1.0 / n + k * k / (2.0 * n));
                return 1 - cola((desvio(p) - k) / s);
            };
            const double p95 = -std::expm1(std::log(0.95) / na), p10 = -std::expm1(std::log(0.10) / na);
            EXPECT_NEAR(pa(p95), 0.95, 0.03) << c << " " << j;
            EXPECT_NEAR(pa(p10), 0.10, 0.03) << c << " " << j;
            // A centred batch at s = F (U - L) has beyond both limits what one side has at Q = k.
            EXPECT_NEAR(2 * cola(1 / (2 * F)), cola(k), 0.02 * cola(k) + 0.0005) << c << " " << j;
        }
}

}  // namespace
