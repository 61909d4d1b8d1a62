#include "core/stats/FactoresCarta.h"
#include "platform/ErrorVB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace kstr;

namespace {
// c2 from its definition: sqrt(2/n) Gamma(n/2) / Gamma((n-1)/2).
double C2Exacto(int n) { return std::sqrt(2.0 / n) * std::exp(std::lgamma(n / 2.0) - std::lgamma((n - 1) / 2.0)); }
}  // namespace

TEST(FactoresCarta, PublishedValuesAndTheRulesBeyondTheTables) {
    struct Caso {
        const char* que;
        std::function<double()> f;
        double esperado, tolerancia;
    } casos[] = {
        {"d2(1)", [] { return Stat_d2f(1); }, 1.128, 0},
        {"d2(2)", [] { return Stat_d2f(2); }, 1.128, 0},
        {"d2(5)", [] { return Stat_d2f(5); }, 2.326, 0},
        {"d2(25)", [] { return Stat_d2f(25); }, 3.931, 0},
        // The polynomial follows the published d2 from 26 on; the straight line from 55.
        {"d2(30)", [] { return Stat_d2f(30); }, 4.086, 1e-3},
        {"d2(40)", [] { return Stat_d2f(40); }, 4.322, 5e-4},
        {"d2(50)", [] { return Stat_d2f(50); }, 4.498, 5e-4},
        {"d2(55)", [] { return Stat_d2f(55); }, 4.572, 1e-12},
        {"d2(60)", [] { return Stat_d2f(60); }, 4.622, 1e-12},
        {"d2(0)", [] { return Stat_d2f(0); }, 0.7790121, 1e-12},
        {"c2(2)", [] { return Stat_c2f(2); }, 0.5642, 0},
        {"c2(25)", [] { return Stat_c2f(25); }, 0.9696, 0},
        {"c2(30)", [] { return Stat_c2f(30); }, C2Exacto(30), 5e-4},
        {"c2(45)", [] { return Stat_c2f(45); }, C2Exacto(45), 5e-4},
        {"c2(51)", [] { return Stat_c2f(51); }, 0.99, 0},
        {"c2(60)", [] { return Stat_c2f(60); }, 0.99, 0},
        {"c2(100)", [] { return Stat_c2f(100); }, 0.99, 0},
        {"c2(101)", [] { return Stat_c2f(101); }, 0.995, 0},
        {"d3(2)", [] { return Stat_d3f(2); }, 0.853, 5e-4},
        {"d3(10)", [] { return Stat_d3f(10); }, 0.797, 1e-3},
        {"d3(25)", [] { return Stat_d3f(25); }, 0.708, 1e-3},
        {"D3(1)", [] { return Stat_dd3(1); }, 0, 0},
        {"D3(5)", [] { return Stat_dd3(5); }, 0, 0},
        {"D3(6)", [] { return Stat_dd3(6); }, 0, 0},
        {"D3(7)", [] { return Stat_dd3(7); }, 0.076, 0},
        {"D3(20)", [] { return Stat_dd3(20); }, 0.415, 0},
        {"D3(25)", [] { return Stat_dd3(25); }, 0.459, 2e-3},   // 1 - 3 d3/d2, published 0.459
        {"D4(1)", [] { return Stat_dd4(1); }, 3.267, 0},
        {"D4(2)", [] { return Stat_dd4(2); }, 3.267, 0},
        {"D4(7)", [] { return Stat_dd4(7); }, 1.924, 0},
        {"D4(20)", [] { return Stat_dd4(20); }, 1.585, 0},
        {"D4(25)", [] { return Stat_dd4(25); }, 1.541, 2e-3},
        {"B3(2)", [] { return Stat_bb3(2); }, -1.267, 5e-4},   // 1 - 3 sqrt(1 - c4^2) / c4, exact c4
        {"B4(2)", [] { return Stat_bb4(2); }, 3.267, 5e-4},
        {"B3(6)", [] { return Stat_bb3(6); }, 0.030, 5e-4},
        {"B4(6)", [] { return Stat_bb4(6); }, 1.970, 5e-4},
        {"LEWMA(0.01)", [] { return FactorLEWMA(0.01); }, 2.49, 1e-12},
        {"LEWMA(0.05)", [] { return FactorLEWMA(0.05); }, 2.49, 1e-12},
        {"LEWMA(0.075)", [] { return FactorLEWMA(0.075); }, 2.595, 1e-12},
        {"LEWMA(0.2)", [] { return FactorLEWMA(0.2); }, 2.86, 1e-12},
        {"LEWMA(0.25)", [] { return FactorLEWMA(0.25); }, 2.895, 1e-12},
        {"LEWMA(0.6)", [] { return FactorLEWMA(0.6); }, 2.988, 1e-12},
        {"LEWMA(0.75)", [] { return FactorLEWMA(0.75); }, 3.0, 1e-12},
        {"LEWMA(0.9)", [] { return FactorLEWMA(0.9); }, 3.0, 0},
        {"Divide(0,0)", [] { return Divide(0, 0); }, 0, 0},
        {"Divide(5,0)", [] { return Divide(5, 0); }, 0, 0},
        {"Divide(0,5)", [] { return Divide(0, 5); }, 0, 0},
        {"Interpola2", [] { return Interpola2(1, 3, 5, 11, 0.5, 0.25); }, 2 + 0.25 * (8 - 2), 1e-12},
        {"C(10,3)", [] { return Combinaciones(10, 3); }, 120, 1e-9},
        {"C(10,0)", [] { return Combinaciones(10, 0); }, 1, 0},
        {"C(52,5)", [] { return Combinaciones(52, 5); }, 2598960, 1e-6},
    };
    for (const auto& c : casos) EXPECT_NEAR(c.f(), c.esperado, c.tolerancia) << c.que;
}

TEST(FactoresCarta, EveryFactorIsFiniteForAnySubgroupSize) {
    for (int n = -5; n <= 300; ++n) {
        for (double v : {Stat_d2f(n), Stat_c2f(n), Stat_c4f(n), Stat_d3f(n), Stat_dd3(n), Stat_dd4(n), Stat_bb3(n), Stat_bb4(n)})
            EXPECT_TRUE(std::isfinite(v)) << n;
        if (n >= 2) {
            EXPECT_LT(Stat_bb3(n), Stat_bb4(n)) << n;
        }
    }
}

// The factors of the deviation chart (divisor n - 1) against the published table; B3 as the
// chart uses it, held at 0.
TEST(FactoresCarta, C4B3B4MatchThePublishedTable) {
    struct Fila { int n; double c4, b3, b4; } tabla[] = {
        {2, 0.7979, 0, 3.267},      {3, 0.8862, 0, 2.568},      {4, 0.9213, 0, 2.266},      {5, 0.9400, 0, 2.089},
        {6, 0.9515, 0.030, 1.970},  {7, 0.9594, 0.118, 1.882},  {8, 0.9650, 0.185, 1.815},  {9, 0.9693, 0.239, 1.761},
        {10, 0.9727, 0.284, 1.716}, {11, 0.9754, 0.321, 1.679}, {12, 0.9776, 0.354, 1.646}, {13, 0.9794, 0.382, 1.618},
        {14, 0.9810, 0.406, 1.594}, {15, 0.9823, 0.428, 1.572}, {16, 0.9835, 0.448, 1.552}, {17, 0.9845, 0.466, 1.534},
        {18, 0.9854, 0.482, 1.518}, {19, 0.9862, 0.497, 1.503}, {20, 0.9869, 0.510, 1.490}, {21, 0.9876, 0.523, 1.477},
        {22, 0.9882, 0.534, 1.466}, {23, 0.9887, 0.545, 1.455}, {24, 0.9892, 0.555, 1.445}, {25, 0.9896, 0.565, 1.435},
    };
    for (const Fila& f : tabla) {
        EXPECT_NEAR(Stat_c4f(f.n), f.c4, 5.01e-5) << f.n;
        EXPECT_NEAR(std::max(0.0, Stat_bb3(f.n)), f.b3, 5.01e-4) << f.n;
        EXPECT_NEAR(Stat_bb4(f.n), f.b4, 5.01e-4) << f.n;
    }
    // A3 of five: 3 / (c4 sqrt 5).
    EXPECT_NEAR(3 / (Stat_c4f(5) * std::sqrt(5.0)), 1.427, 5e-4);
    // c4 grows towards 1 and never reaches it.
    for (int n = 3; n <= 500; ++n) {
        EXPECT_GT(Stat_c4f(n), Stat_c4f(n - 1)) << n;
        EXPECT_LT(Stat_c4f(n), 1.0) << n;
    }
    EXPECT_EQ(Stat_c4f(0), 0.0);
}

TEST(FactoresCarta, C2OfOneWarnsAndAnswersZero) {
    InteraccionGuion ui;
    EXPECT_EQ(Stat_c2f(1, &ui), 0.0);
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_EQ(ui.Textos()[0], "GrVar. Stat_c2f. Error.");
    ui.Limpia();
    EXPECT_EQ(Stat_bb3(1, &ui), 1.0);   // no spread term without c4
    EXPECT_TRUE(ui.Mostro("Stat_c4f"));
    EXPECT_EQ(Stat_c2f(1), 0.0);        // nobody to tell: still 0
}

TEST(FactoresCarta, BinomialAcceptanceMatchesTheCumulativeBinomial) {
    // n = 20, c = 2, p = 0.05: P(X <= 2) = 0.924516...
    std::vector<double> coef{0, Combinaciones(20, 1), Combinaciones(20, 2)};
    EXPECT_NEAR(Stat_PaBinom(20, 2, 0.05, coef), 0.9245163262, 1e-9);
    EXPECT_NEAR(Stat_PaBinom(20, 0, 0.05, {}), std::pow(0.95, 20), 1e-12);
    EXPECT_THROW(Stat_PaBinom(20, 3, 0.05, coef), ErrorVB);   // coef too short for c
}
