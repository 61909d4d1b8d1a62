#include "core/EntornoPrueba.h"
#include "core/stats/Divide.h"
#include "core/stats/Estimadores.h"
#include "core/stats/FactoresCarta.h"
#include "core/stats/TablasEstadisticas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace kstr;

namespace {
double Area(double z) { return 0.5 * std::erf(z / std::sqrt(2.0)); }
double Redondea2(double z) { return std::floor(z * 100 + 0.5) / 100; }
}  // namespace

TEST(Habilidad, FiveIndividualValues) {
    test::EntornoPrueba t;
    const std::vector<double> v{10, 12, 11, 13, 14};
    ResultadoHabilidad r = Stat_Habilidad(v, "B", 16, 8, 1, t.e);
    EXPECT_EQ(r.n, 5);
    EXPECT_EQ(r.Minimo, 10);
    EXPECT_EQ(r.Maximo, 14);
    EXPECT_DOUBLE_EQ(r.Media, 12);
    EXPECT_NEAR(r.SigmaN, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(r.SigmaN1, 1.5811, 5e-5);
    EXPECT_DOUBLE_EQ(r.RangoMedio, 1.5);
    EXPECT_NEAR(r.SigmaW, 1.5 / 1.128, 1e-12);
    EXPECT_NEAR(r.Pp, 0.8433, 5e-5);
    EXPECT_NEAR(r.Ppk, 0.8433, 5e-5);
    EXPECT_NEAR(r.Cp, 1.0027, 5e-5);
    EXPECT_NEAR(r.Cpk, 1.0027, 5e-5);
    const double a = Area(Redondea2(4 / (1.5 / 1.128)));   // z = 3.008 read as 3.01
    EXPECT_NEAR(r.Dentro, 2 * a, 2e-6);
    EXPECT_NEAR(r.Abajo, 0.5 - a, 2e-6);
    EXPECT_NEAR(r.Arriba, 0.5 - a, 2e-6);
}

TEST(Habilidad, SubgroupRangesCountOnlyCompleteSubgroups) {
    test::EntornoPrueba t;
    // Four subgroups of 5 with ranges 4, 2, 6, 0, then three values that would add 200.
    const std::vector<double> v{1, 2, 3, 4, 5, 10, 10, 10, 10, 12, 0, 0, 0, 0, 6, 5, 5, 5, 5, 5, -100, 100, 0};
    ResultadoHabilidad r = Stat_Habilidad(v, "B", 20, -20, 5, t.e);
    EXPECT_EQ(r.n, 23);
    EXPECT_DOUBLE_EQ(r.RangoMedio, 3);
    EXPECT_NEAR(r.SigmaW, 3 / 2.326, 1e-12);
    EXPECT_EQ(r.Minimo, -100);
    EXPECT_EQ(r.Maximo, 100);
}

TEST(Habilidad, LimitKindsChooseTheIndices) {
    test::EntornoPrueba t;
    const std::vector<double> v{10, 12, 11, 13, 14};
    const double sw = 1.5 / 1.128, s1 = std::sqrt(2.5);
    struct Caso {
        const char* tipo;
        double pp, ppk, cp, cpk, zL, zU;   // z used for the fractions (within sigma)
    } casos[] = {
        {"S", 0, (16 - 12) / s1 / 3, 0, (16 - 12) / sw / 3, 0, (16 - 12) / sw},
        {"I", 0, (12 - 9) / s1 / 3, 0, (12 - 9) / sw / 3, (12 - 9) / sw, 0},
        {"X", 0, 0, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : casos) {
        ResultadoHabilidad r = Stat_Habilidad(v, c.tipo, 16, 9, 1, t.e);
        EXPECT_NEAR(r.Pp, c.pp, 1e-12) << c.tipo;
        EXPECT_NEAR(r.Ppk, c.ppk, 1e-12) << c.tipo;
        EXPECT_NEAR(r.Cp, c.cp, 1e-12) << c.tipo;
        EXPECT_NEAR(r.Cpk, c.cpk, 1e-12) << c.tipo;
        // A side without a limit enters the areas with z = 0: its fraction reads 0.5.
        EXPECT_NEAR(r.Abajo, 0.5 - Area(Redondea2(c.zL)), 2e-6) << c.tipo;
        EXPECT_NEAR(r.Arriba, 0.5 - Area(Redondea2(c.zU)), 2e-6) << c.tipo;
        EXPECT_NEAR(r.Dentro, Area(Redondea2(c.zL)) + Area(Redondea2(c.zU)), 4e-6) << c.tipo;
    }
    // Two-sided: the side nearer the mean gives the one-sided index, with its sign.
    struct Lado {
        std::vector<double> v;
        bool superior;
    } lados[] = {{{14, 15, 14, 15}, true}, {{9, 10, 9, 10}, false}, {{17, 18, 17, 18}, true}};
    for (const auto& l : lados) {
        ResultadoHabilidad r = Stat_Habilidad(l.v, "B", 16, 8, 1, t.e);
        const double zU = (16 - r.Media) / r.SigmaN1, zL = (r.Media - 8) / r.SigmaN1;
        EXPECT_NEAR(r.Ppk, (l.superior ? zU : zL) / 3, 1e-12);
    }
    EXPECT_LT(Stat_Habilidad(lados[2].v, "B", 16, 8, 1, t.e).Cpk, 0);
}

TEST(Habilidad, NoValuesAndDegenerateSubgroupsStayFinite) {
    test::EntornoPrueba t;
    ResultadoHabilidad r = Stat_Habilidad({}, "B", 16, 8, 1, t.e);
    EXPECT_EQ(r.n, 0);
    EXPECT_EQ(r.Minimo, 1e39);
    EXPECT_EQ(r.Maximo, -1e39);
    EXPECT_EQ(r.Media, 0);
    EXPECT_EQ(r.Cp, 0);
    EXPECT_EQ(r.Abajo, 0.5);
    const std::vector<double> v{3, 3, 3};
    for (int s : {0, 1, 2, 5}) {
        r = Stat_Habilidad(v, "B", 4, 2, s, t.e);
        for (double x : {r.SigmaN, r.SigmaN1, r.SigmaW, r.Pp, r.Ppk, r.Cp, r.Cpk, r.Dentro}) EXPECT_TRUE(std::isfinite(x)) << s;
        EXPECT_EQ(r.SigmaN1, 0);
    }
}

TEST(Habilidad, SmallSpreadAtAHighLevelKeepsItsDigits) {
    test::EntornoPrueba t;
    std::vector<double> v;
    for (int i = 1; i <= 5; ++i) v.push_back(1e9 + i * 1e-3);
    ResultadoHabilidad r = Stat_Habilidad(v, "B", 1e9 + 0.01, 1e9, 1, t.e);
    EXPECT_NEAR(r.SigmaN1, 1.5811388e-3, 1e-7);   // the data itself carries 1e-7
    EXPECT_NEAR(r.Media, 1e9 + 3e-3, 1e-6);
}

TEST(Tendencia, LeastSquaresLineOverTheChosenRows) {
    auto filas = [](std::vector<std::optional<double>> y) {
        std::vector<FilaValor> f;
        for (size_t i = 0; i < y.size(); ++i) f.push_back({int32_t(i + 1), y[i]});
        return f;
    };
    const auto recta = filas({3, 5, 7, 9, 11, 13, 15, 17, 19, 21});   // y = 2 N + 1
    const auto conNulo = filas({3, 5, 7, 9, std::nullopt, 13, 15, 17});
    const auto pares = filas({1, 3, 5, 7, 9, 11});
    const auto plana = filas({4, 4, 4, 4});
    struct Caso {
        const char* que;
        const std::vector<FilaValor>& f;
        int32_t primero, ultimo;
        int s;
        double pendiente, ordenada, r;
    } casos[] = {
        {"all rows", recta, 1, 10, 1, 2, 1, 1},
        {"rows 3 to 7, numbered from 1", recta, 3, 7, 1, 2, 5, 1},
        {"a null is skipped, not numbered", conNulo, 3, 7, 1, 2.8, 4, 14 / std::sqrt(5 * 40.0)},
        {"subgroups of two", pares, 1, 6, 2, 4, -2, 16 / std::sqrt(4 * 70.0)},
        {"last N missing: to the end", recta, 8, 99, 1, 2, 15, 1},
        {"first N missing: nothing", recta, 42, 50, 1, 0, 0, 0},
        {"flat line", plana, 1, 4, 1, 0, 4, 0},
        {"subgroup size 0 taken as 1", recta, 1, 10, 0, 2, 1, 1},
    };
    for (const auto& c : casos) {
        ResultadoTendencia r = Stat_Tendencia(c.f, c.primero, c.ultimo, c.s);
        EXPECT_NEAR(r.Pendiente, c.pendiente, 1e-12) << c.que;
        EXPECT_NEAR(r.Ordenada, c.ordenada, 1e-12) << c.que;
        EXPECT_NEAR(r.Correlacion, c.r, 1e-12) << c.que;
    }
}

TEST(CuentaAR, CountsValuesAcceptedAndRejected) {
    const std::vector<std::optional<QString>> t{"A1", "R", "a", std::nullopt, "X", "Rb", "", "Aceptado"};
    ConteoAR c = Stat_CuentaAR(t);
    EXPECT_EQ(c.Valores, 7);
    EXPECT_EQ(c.Aceptados, 2);
    EXPECT_EQ(c.Rechazados, 2);
}

TEST(AndersonDarling, StatisticOfANormalAndOfASkewedSample) {
    test::EntornoPrueba t;
    const int n = 40;
    std::vector<double> normal, sesgada;
    for (int i = 1; i <= n; ++i) {
        // Normal scores, and an exponential sample by its quantiles.
        double p = (i - 0.5) / n;
        double z = 0, lo = -8, hi = 8;
        for (int k = 0; k < 80; ++k) {
            z = (lo + hi) / 2;
            (0.5 + Area(z) < p ? lo : hi) = z;
        }
        normal.push_back(z);
        sesgada.push_back(-std::log(1 - p));
    }
    auto referencia = [&](const std::vector<double>& x) {
        double m = 0, s = 0;
        for (double v : x) m += v;
        m /= n;
        for (double v : x) s += (v - m) * (v - m);
        s = std::sqrt(s / (n - 1));
        double suma = 0;
        auto F = [&](double v) { double z = Redondea2(std::clamp((v - m) / s, -6.0, 6.0)); return 0.5 + Area(z); };
        for (int i = 1; i <= n; ++i) suma += (2 * i - 1) * (std::log(F(x[size_t(i - 1)])) + std::log(1 - F(x[size_t(n - i)])));
        return std::make_pair((-n - suma / n) * (1 + 0.75 / n + 2.25 / (n * n)), std::make_pair(m, s));
    };
    for (const auto* x : {&normal, &sesgada}) {
        auto [a2, ms] = referencia(*x);
        EXPECT_NEAR(Stat_AndersonDarling(*x, ms.first, ms.second, t.e), a2, 1e-4);
    }
    EXPECT_LT(referencia(normal).first, 0.2);
    EXPECT_GT(referencia(sesgada).first, 1.0);
    EXPECT_EQ(Stat_AndersonDarling({}, 0, 1, t.e), 0.0);
}

TEST(AndersonDarling, AValueBeyondSixSigmaGivesAFiniteStatistic) {
    // A table whose tail reads the whole half area at z = 6, as printed tables do.
    test::EntornoPrueba t;
    QByteArray tabla = t.planta.Lee("ZUL/KTacnt.ZUL");
    tabla.replace(42 * 94 + 4, 8, "1.000000");   // record 43, z = 6
    t.planta.Escribe("ZUL/KTacnt.ZUL", tabla);
    std::vector<double> x{-100, 0, 0, 0, 0, 0, 0, 0, 0, 100};
    EXPECT_TRUE(std::isfinite(Stat_AndersonDarling(x, 0, 1, t.e)));
    // And with the shipped table.
    test::EntornoPrueba s;
    EXPECT_TRUE(std::isfinite(Stat_AndersonDarling(x, 0, 1, s.e)));
}

TEST(AndersonDarling, EachTablePlaceReadOnceGivesTheSameStatisticAsReadingEveryValue) {
    // The statistic read value by value, as it is defined.
    test::EntornoPrueba t;
    auto directo = [&](const std::vector<double>& x, double media, double sigma) {
        ArchivoDat f = AbreKTacnt(t.e);
        const size_t n = x.size();
        std::vector<double> F(n);
        for (size_t i = 0; i < n; ++i) {
            const double z = std::clamp(Divide(x[i] - media, sigma), -6.0, 6.0);
            const double a = std::abs(AreaRedondeada(z, f));
            F[i] = std::clamp(z <= 0 ? 0.5 - a : 0.5 + a, 1e-12, 1 - 1e-12);
        }
        double s = 0;
        for (size_t i = 0; i < n; ++i) s += (2.0 * double(i + 1) - 1) * (std::log(F[i]) + std::log(1 - F[n - 1 - i]));
        const double nn = double(n);
        return (-nn - s / nn) * (1 + 0.75 / nn + 2.25 / (nn * nn));
    };
    std::mt19937 azar(11);
    std::normal_distribution<double> normal(0, 1);
    std::vector<std::vector<double>> muestras;
    // Every rounding edge: hundredths and tenths just below, on and above half, both sides,
    // the change to tenths at 3.995, the ends at 6 and beyond, zero from both sides.
    std::vector<double> bordes;
    for (int k = -600; k <= 600; ++k)
        for (double d : {-1e-9, -1e-12, 0.0, 1e-12, 1e-9}) bordes.push_back((k + 0.5) / 100 + d), bordes.push_back(k / 10.0 + 0.05 + d);
    for (double z : {3.995, -3.995, 3.9949999999999997, -3.9949999999999997, 6.0, -6.0, 7.5, -7.5, 1e300, -1e300, 0.0, -0.0,
                     1e-300, -1e-300, 1.005, -1.005})
        bordes.push_back(z);
    std::sort(bordes.begin(), bordes.end());
    muestras.push_back(bordes);
    for (int n : {1, 2, 7, 100, 8003}) {
        std::vector<double> v(static_cast<size_t>(n));
        for (double& x : v) x = normal(azar);
        std::sort(v.begin(), v.end());
        muestras.push_back(v);
    }
    std::vector<double> repetidos;   // few distinct values, many times each
    for (int i = 0; i < 5000; ++i) repetidos.push_back(double(i % 13) * 0.37);
    std::sort(repetidos.begin(), repetidos.end());
    muestras.push_back(repetidos);
    struct Escala { double media, sigma; } escalas[] = {{0, 1}, {0.3, 0.5}, {-1, 2.5}, {0, 0}, {0, 1e-9}, {0, -1}};
    for (size_t m = 0; m < muestras.size(); ++m)
        for (const Escala& e : escalas)
            EXPECT_EQ(Stat_AndersonDarling(muestras[m], e.media, e.sigma, t.e), directo(muestras[m], e.media, e.sigma))
                << "sample " << m << " mean " << e.media << " sigma " << e.sigma;
}

TEST(Ordena, SortsARangeInPlace) {
    std::mt19937 rnd(7);
    std::uniform_int_distribution<int> d(-50, 50);
    std::vector<double> a(200000);
    for (double& x : a) x = d(rnd);   // many repeats
    Ordena(a, 0, std::ptrdiff_t(a.size()) - 1);
    EXPECT_TRUE(std::is_sorted(a.begin(), a.end()));
    std::vector<double> sube(300000);
    for (size_t i = 0; i < sube.size(); ++i) sube[i] = double(i);   // already sorted
    std::reverse(sube.begin(), sube.end());
    Ordena(sube, 0, std::ptrdiff_t(sube.size()) - 1);
    EXPECT_TRUE(std::is_sorted(sube.begin(), sube.end()));

    std::vector<double> b{9, 8, 7, 6, 5, 4};
    Ordena(b, 1, 4);
    EXPECT_EQ(b, (std::vector<double>{9, 5, 6, 7, 8, 4}));
    Ordena(b, 3, 3);
    Ordena(b, 4, 1);
    EXPECT_EQ(b, (std::vector<double>{9, 5, 6, 7, 8, 4}));
    Ordena(b, -5, 99);   // limited to the array
    EXPECT_EQ(b, (std::vector<double>{4, 5, 6, 7, 8, 9}));
    std::vector<double> c{3, NAN, 1, NAN, 2};
    Ordena(c, 0, 4);
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(c[2], 3);
    EXPECT_TRUE(std::isnan(c[3]) && std::isnan(c[4]));
}
