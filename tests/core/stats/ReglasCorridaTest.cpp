#include "core/stats/Divide.h"
#include "core/stats/ReglasCorrida.h"
#include "core/output/Series.h"
#include "platform/ErrorVB.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace kstr;

namespace {

struct Regla {
    int prueba, k = 0, m = 0;
};

struct Caso {
    const char* nombre = "";
    std::vector<Regla> reglas{};
    std::vector<double> v{};          // the tested series
    std::vector<int32_t> esperado{};
    double lcl = 7, cl = 10, ucl = 13, centro0 = 10, pendiente = 0;
    bool reinicia = false;
    QString limEspec{};               // ending in "E" switches the specification check on
    QString tipo{};
    std::vector<double> lse{}, lie{};   // per point: "VAR" columns 3 and 4, "ATR" 4 and 5
    std::vector<double> lcs{}, lci{};   // "ATR": per-point control limits, columns 2 and 3
    int columna = 1, clase = 2;
};

GrafParmRec Tablas(const Caso& c) {
    GrafParmRec gp;
    for (const Regla& r : c.reglas) {
        const size_t i = size_t(EntradaRegla(c.clase, r.prueba));
        gp.ReglaActiva[i] = 1;
        gp.ReglaK[i] = int16_t(r.k);
        gp.ReglaM[i] = int16_t(r.m);
    }
    gp.ReiniciaAlarma = c.reinicia;
    gp.LimEspec = c.limEspec;
    return gp;
}

std::vector<int32_t> Corre(const QString& familia, const Caso& c) {
    const int n = int(c.v.size());
    Matriz<double> val(n, 5);
    Matriz<int32_t> bits(n, 5);
    const bool atr = familia == "ATR";
    for (int i = 1; i <= n; ++i) {
        const size_t j = size_t(i - 1);
        val(i, atr ? 1 : c.columna) = c.v[j];
        const int colSup = atr ? 4 : 3, colInf = atr ? 5 : 4;
        val(i, colSup) = j < c.lse.size() ? c.lse[j] : 1e300;
        val(i, colInf) = j < c.lie.size() ? c.lie[j] : -1e300;
        if (atr) {
            val(i, 2) = j < c.lcs.size() ? c.lcs[j] : c.ucl;
            val(i, 3) = j < c.lci.size() ? c.lci[j] : c.lcl;
        }
    }
    EvaluaReglas(Tablas(c), familia, val, c.lcl, c.cl, c.ucl, c.centro0, c.pendiente, bits, c.columna, c.clase, c.tipo);
    std::vector<int32_t> r;
    for (int i = 1; i <= n; ++i) r.push_back(bits(i, c.columna));
    return r;
}

void CorreTabla(const QString& familia, const std::vector<Caso>& casos) {
    for (const Caso& c : casos) EXPECT_EQ(Corre(familia, c), c.esperado) << c.nombre;
}

std::vector<double> Repite(double v, int n) { return std::vector<double>(size_t(n), v); }

}  // namespace

TEST(ReglasCorrida, FamiliaVAR) {
    std::vector<Caso> casos;
    auto add = [&](Caso c) { casos.push_back(std::move(c)); };
    add({.nombre = "zone A, only test 2 on", .reglas = {{2}}, .v = {13.0, 12.2, 9.0, 7.5, 7.9}, .esperado = {0, 4, 0, 4, 4}});
    add({.nombre = "test 1: a point on a limit is not beyond it", .reglas = {{1}}, .v = {13, 13.01, 7, 6.99, 10},
         .esperado = {0, 1, 0, 2, 0}});
    add({.nombre = "test 2: +2.5, +0.5, +2.2 sigma", .reglas = {{2}}, .v = {12.5, 10.5, 12.2}, .esperado = {0, 0, 4}});
    add({.nombre = "test 2: zone A on either side", .reglas = {{2}}, .v = {12.5, 7.5}, .esperado = {0, 4}});
    add({.nombre = "test 2 after a restart looks only one point back", .reglas = {{2}}, .v = {12.5, 10.5, 12.5},
         .esperado = {32768, 0, 0}, .reinicia = true, .limEspec = "E", .tipo = "B", .lse = {12, 99, 99}});
    add({.nombre = "test 2 without restart looks two back", .reglas = {{2}}, .v = {12.5, 10.5, 12.5},
         .esperado = {32768, 0, 4}, .limEspec = "E", .tipo = "B", .lse = {12, 99, 99}});
    add({.nombre = "test 3: six rising", .reglas = {{3, 6, 6}}, .v = {8, 8.5, 9, 9.5, 10, 10.5, 11},
         .esperado = {0, 0, 0, 0, 0, 8, 8}});
    add({.nombre = "test 3: an equal step prevents it", .reglas = {{3, 6, 6}}, .v = {8, 8.5, 8.5, 9, 9.5, 10},
         .esperado = {0, 0, 0, 0, 0, 0}});
    add({.nombre = "test 3: six falling", .reglas = {{3, 6, 6}}, .v = {10.5, 10, 9.5, 9, 8.5, 8},
         .esperado = {0, 0, 0, 0, 0, 16}});
    add({.nombre = "test 3: k rises anywhere in m", .reglas = {{3, 4, 6}}, .v = {8, 9, 8, 9, 10, 11},
         .esperado = {0, 0, 0, 0, 8, 8}});
    add({.nombre = "test 4: both sides beyond 1 sigma", .reglas = {{4, 3, 3}}, .v = {11.5, 8.5, 11.5},
         .esperado = {0, 0, 1024}});
    add({.nombre = "test 4: one side only", .reglas = {{4, 3, 3}}, .v = {11.5, 11.5, 11.5}, .esperado = {0, 0, 0}});
    add({.nombre = "test 4: current point inside", .reglas = {{4, 3, 3}}, .v = {11.5, 8.5, 10.5}, .esperado = {0, 0, 0}});
    add({.nombre = "test 5: two of three above", .reglas = {{5, 2, 3}}, .v = {11.5, 10, 11.2}, .esperado = {0, 0, 2048}});
    add({.nombre = "test 5: counted side is not the point's", .reglas = {{5, 2, 3}}, .v = {8.5, 8.5, 11.5},
         .esperado = {0, 2048, 2048}});
    add({.nombre = "test 6: four inside, both halves", .reglas = {{6, 4, 4}}, .v = {10.5, 9.5, 10.2, 9.9},
         .esperado = {0, 0, 0, 4096}});
    add({.nombre = "test 6: all in one half", .reglas = {{6, 4, 4}}, .v = {10.5, 10.6, 10.2, 10.9}, .esperado = {0, 0, 0, 0}});
    add({.nombre = "test 6: on the centre counts in both halves", .reglas = {{6, 4, 4}}, .v = Repite(10, 4),
         .esperado = {0, 0, 0, 4096}});
    add({.nombre = "test 6: current point outside", .reglas = {{6, 4, 4}}, .v = {10.5, 9.5, 10.2, 11.5}, .esperado = {0, 0, 0, 0}});
    add({.nombre = "test 7: alternating", .reglas = {{7, 4, 4}}, .v = {9, 10, 9, 10}, .esperado = {0, 0, 0, 8192}});
    add({.nombre = "test 7: an equal step breaks it", .reglas = {{7, 4, 4}}, .v = {9, 10, 10, 9}, .esperado = {0, 0, 0, 0}});
    add({.nombre = "test 7: a first equal step counts as falling", .reglas = {{7, 4, 4}}, .v = {10, 10, 11, 10},
         .esperado = {0, 0, 0, 8192}});
    add({.nombre = "test 7: m = 1 always fires", .reglas = {{7, 1, 1}}, .v = {9, 9, 9}, .esperado = {8192, 8192, 8192}});
    {
        std::vector<int32_t> e(10, 0);
        e[8] = e[9] = 32;
        add({.nombre = "test 8: 9 of 9 above and every further point", .reglas = {{8, 9, 9}}, .v = Repite(11, 10), .esperado = e});
    }
    add({.nombre = "test 9", .reglas = {{9, 3, 4}}, .v = {11, 9, 11, 11}, .esperado = {0, 0, 0, 64}});
    add({.nombre = "test 10", .reglas = {{10, 2, 2}}, .v = {11, 11}, .esperado = {0, 128}});
    add({.nombre = "test 11", .reglas = {{11, 1, 1}}, .v = {9}, .esperado = {256}});
    add({.nombre = "test 12 below the centre", .reglas = {{12, 2, 3}}, .v = {9, 11, 9}, .esperado = {0, 0, 512}});
    add({.nombre = "a point on the centre line counts for neither side", .reglas = {{8, 1, 1}}, .v = {10, 10.5, 9.5},
         .esperado = {0, 32, 32}});
    {
        std::vector<double> v = Repite(11, 14);
        v[4] = 14;
        std::vector<int32_t> sin(14, 0), con(14, 0);
        sin[4] = con[4] = 1;
        for (int i = 8; i < 14; ++i) sin[size_t(i)] = 32;
        con[13] = 32;   // only 9 points after the restart at point 5
        add({.nombre = "restart off", .reglas = {{1}, {8, 9, 9}}, .v = v, .esperado = sin});
        add({.nombre = "restart on", .reglas = {{1}, {8, 9, 9}}, .v = v, .esperado = con, .reinicia = true});
    }
    add({.nombre = "asymmetric range chart: upper limit and upper zone only, no stratification",
         .reglas = {{1}, {2}, {6, 3, 3}}, .v = {-0.5, 4.6, 4.0, 4.0, 0.3, 0.3, 2.0, 2.2, 2.1},
         .esperado = {0, 1, 0, 4, 0, 0, 0, 0, 0}, .lcl = 0, .cl = 2.1, .ucl = 4.5, .centro0 = 2.1});
    add({.nombre = "zero-width band takes the symmetric steps", .reglas = {{1}}, .v = {10, 11, 9}, .esperado = {0, 1, 2},
         .lcl = 10, .cl = 10, .ucl = 10});
    add({.nombre = "below 2 % asymmetry is symmetric", .reglas = {{1}}, .v = {7.0}, .esperado = {2}, .lcl = 7.1});
    add({.nombre = "from 2 % asymmetry the lower limit is not tested", .reglas = {{1}}, .v = {7.0}, .esperado = {0}, .lcl = 7.2});
    add({.nombre = "trend: limits and zone A follow the centre", .reglas = {{1}, {2}}, .v = {3.5, 4.5, 5.5, 7.5},
         .esperado = {0, 4, 4, 1}, .lcl = -3, .cl = 0, .ucl = 3, .centro0 = 0, .pendiente = 1});
    add({.nombre = "trend: sides taken from the moving centre", .reglas = {{8, 3, 3}},
         .v = {10.6, 10.9, 11.4, 11.9}, .esperado = {0, 0, 0, 32}, .pendiente = 0.5});
    add({.nombre = "trend: window points against their own centre", .reglas = {{8, 3, 3}}, .v = {1.5, 1.8, 2.5},
         .esperado = {0, 0, 0}, .lcl = -3, .cl = 0, .ucl = 3, .centro0 = 0, .pendiente = 1});
    add({.nombre = "trend: beyond 1 sigma of the moving centre", .reglas = {{5, 2, 2}}, .v = {-0.5, 0.5, 1.5},
         .esperado = {0, 2048, 2048}, .lcl = -3, .cl = 0, .ucl = 3, .centro0 = 0, .pendiente = 1});
    add({.nombre = "trend: stratification along the moving centre", .reglas = {{6, 3, 3}}, .v = {0.5, 2.5, 2.5},
         .esperado = {0, 0, 4096}, .lcl = -3, .cl = 0, .ucl = 3, .centro0 = 0, .pendiente = 1});
    const std::vector<double> esp = {12.5, 10.5, 9.5, 9.5}, sup = {12, 12, 9, 99}, inf = {8, 11, 8, 0};
    add({.nombre = "specification, both", .v = esp, .esperado = {32768, 65536, 32768, 0}, .limEspec = "E", .tipo = "B", .lse = sup, .lie = inf});
    add({.nombre = "specification, upper", .v = esp, .esperado = {32768, 0, 32768, 0}, .limEspec = "LE", .tipo = "S", .lse = sup, .lie = inf});
    add({.nombre = "specification, lower", .v = esp, .esperado = {0, 65536, 0, 0}, .limEspec = "E", .tipo = "I", .lse = sup, .lie = inf});
    add({.nombre = "specification, second series", .v = esp, .esperado = {0, 0, 0, 0}, .limEspec = "E", .tipo = "", .lse = sup, .lie = inf});
    add({.nombre = "specification limits not shown", .v = esp, .esperado = {0, 0, 0, 0}, .limEspec = "EN", .tipo = "B", .lse = sup, .lie = inf});
    add({.nombre = "second series in column 2 with class 4", .reglas = {{1}}, .v = {14, 10}, .esperado = {1, 0},
         .columna = 2, .clase = 4});
    add({.nombre = "empty series", .reglas = {{1}}, .v = {}, .esperado = {}});
    CorreTabla("VAR", casos);
}

TEST(ReglasCorrida, FamiliaATR) {
    std::vector<Caso> casos;
    auto add = [&](Caso c) { casos.push_back(std::move(c)); };
    add({.nombre = "test 1 against each point's limits", .reglas = {{1}}, .v = {5, 12, 3, 7, 10}, .esperado = {0, 1, 2, 2, 0},
         .lcs = {10, 11, 12, 13, 10}, .lci = {4, 4, 4, 8, 4}});
    add({.nombre = "tests 2, 4, 5 and 6 are not run", .reglas = {{2}, {4, 2, 3}, {5, 2, 3}, {6, 3, 3}},
         .v = {12.5, 12.5, 8.5, 10.1, 10.2, 9.9}, .esperado = {0, 0, 0, 0, 0, 0}});
    add({.nombre = "test 3", .reglas = {{3, 6, 6}}, .v = {8, 8.5, 9, 9.5, 10, 10.5}, .esperado = {0, 0, 0, 0, 0, 8}});
    add({.nombre = "test 7", .reglas = {{7, 4, 4}}, .v = {9, 10, 9, 10}, .esperado = {0, 0, 0, 8192}});
    add({.nombre = "test 8 around the centre", .reglas = {{8, 3, 3}}, .v = {11, 11, 11, 10}, .esperado = {0, 0, 32, 0}});
    add({.nombre = "sloped centre: window points against the current centre", .reglas = {{8, 3, 3}}, .v = {1.5, 1.8, 2.5},
         .esperado = {0, 0, 32}, .centro0 = 0, .pendiente = 1});
    add({.nombre = "specification in columns 4 and 5", .v = {12.5, 10.5}, .esperado = {32768, 65536}, .limEspec = "E",
         .tipo = "B", .lse = {12, 99}, .lie = {0, 11}});
    add({.nombre = "restart off", .reglas = {{1}, {8, 3, 3}}, .v = {11, 14, 11, 11, 11}, .esperado = {0, 1, 32, 32, 32}});
    add({.nombre = "restart on", .reglas = {{1}, {8, 3, 3}}, .v = {11, 14, 11, 11, 11}, .esperado = {0, 1, 0, 0, 32},
         .reinicia = true});
    add({.nombre = "class 1 tables for c and np", .reglas = {{1}}, .v = {14}, .esperado = {1}, .clase = 1});
    CorreTabla("ATR", casos);
}

TEST(ReglasCorrida, FamiliaEWMA) {
    std::vector<Caso> casos;
    auto add = [&](Caso c) { casos.push_back(std::move(c)); };
    add({.nombre = "strictly beyond the limits, no table needed", .v = {1, 9, 9.01, 0, -0.01}, .esperado = {0, 0, 1, 0, 2},
         .lcl = 0, .cl = 4.5, .ucl = 9});
    add({.nombre = "no other test, no restart, no specification", .reglas = {{8, 1, 1}, {3, 2, 2}},
         .v = {10, 11, 12, 20, 13}, .esperado = {0, 0, 0, 1, 0}, .lcl = 0, .cl = 8, .ucl = 15, .reinicia = true,
         .limEspec = "E", .tipo = "B", .lse = Repite(0, 5), .lie = Repite(99, 5)});
    add({.nombre = "second series, class ignored", .v = {3, -1}, .esperado = {1, 2}, .lcl = 0, .cl = 1, .ucl = 2,
         .columna = 2, .clase = 99});
    CorreTabla("EWMA", casos);
}

TEST(ReglasCorrida, OnlyTheTestedColumnIsWrittenAndBitsAreNotAddedTwice) {
    GrafParmRec gp;
    for (int clase = 1; clase <= 4; ++clase) gp.ReglaActiva[size_t(EntradaRegla(clase, 1))] = 1;
    struct Caso {
        const char* familia;
        int columna;
    } casos[] = {{"VAR", 2}, {"VAR", 5}, {"ATR", 1}, {"EWMA", 2}};
    for (const auto& c : casos) {
        Matriz<double> val(3, 5);
        for (int i = 0; i <= 3; ++i)
            for (int k = 0; k <= 5; ++k) val(i, k) = 100;   // beyond every limit below
        if (c.familia == QString("ATR"))
            for (int i = 0; i <= 3; ++i) val(i, 2) = val(i, 3) = 10;
        Matriz<int32_t> bits(3, 5);
        for (int i = 0; i <= 3; ++i)
            for (int k = 0; k <= 5; ++k) bits(i, k) = 64;
        for (int vez = 0; vez < 2; ++vez) EvaluaReglas(gp, c.familia, val, 0, 5, 10, 5, 0, bits, c.columna, 2, "");
        for (int i = 0; i <= 3; ++i)
            for (int k = 0; k <= 5; ++k)
                EXPECT_EQ(bits(i, k), i > 0 && k == c.columna ? 65 : 64) << c.familia << " " << c.columna << " " << i << " " << k;
    }
}

TEST(ReglasCorrida, OnlyTheValueOneSwitchesATestOnAndOnlyForItsClass) {
    Matriz<double> val(2, 5);
    val(1, 1) = val(2, 1) = 20;
    for (int16_t activa : {0, 2, -1}) {
        GrafParmRec gp;
        gp.ReglaActiva[size_t(EntradaRegla(2, 1))] = activa;
        Matriz<int32_t> bits(2, 5);
        EvaluaReglas(gp, "VAR", val, 7, 10, 13, 10, 0, bits, 1, 2, "");
        EXPECT_EQ(bits(1, 1), 0) << activa;
    }
    GrafParmRec gp;
    gp.ReglaActiva[size_t(EntradaRegla(1, 1))] = 1;
    Matriz<int32_t> bits(2, 5);
    EvaluaReglas(gp, "VAR", val, 7, 10, 13, 10, 0, bits, 1, 2, "");
    EXPECT_EQ(bits(2, 1), 0);
    EvaluaReglas(gp, "VAR", val, 7, 10, 13, 10, 0, bits, 1, 1, "");
    EXPECT_EQ(bits(2, 1), 1);
}

TEST(ReglasCorrida, OtherFamilyTextsChangeNothingAndBadShapesAreRefused) {
    GrafParmRec gp;
    gp.ReglaActiva.fill(1);
    Matriz<double> val(3, 5);
    for (int i = 1; i <= 3; ++i) val(i, 1) = 99;
    Matriz<int32_t> bits(3, 5);
    for (const char* f : {"var", "Var", "EWMA ", "XYZ", ""}) EvaluaReglas(gp, f, val, 7, 10, 13, 10, 0, bits, 1, 2, "B");
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(bits(i, 1), 0);
    auto codigo = [&](auto f) {
        try {
            f();
        } catch (const ErrorVB& e) {
            return e.Numero();
        }
        return 0L;
    };
    Matriz<int32_t> corto(2, 5);
    Matriz<double> estrecho(3, 3);
    EXPECT_EQ(codigo([&] { EvaluaReglas(gp, "VAR", val, 7, 10, 13, 10, 0, bits, 0, 2, ""); }), err::SubindiceFueraDeRango);
    EXPECT_EQ(codigo([&] { EvaluaReglas(gp, "VAR", val, 7, 10, 13, 10, 0, bits, 6, 2, ""); }), err::SubindiceFueraDeRango);
    EXPECT_EQ(codigo([&] { EvaluaReglas(gp, "VAR", val, 7, 10, 13, 10, 0, bits, 1, 5, ""); }), err::SubindiceFueraDeRango);
    EXPECT_EQ(codigo([&] { EvaluaReglas(gp, "VAR", val, 7, 10, 13, 10, 0, corto, 1, 2, ""); }), err::SubindiceFueraDeRango);
    EXPECT_EQ(codigo([&] { EvaluaReglas(gp, "ATR", estrecho, 7, 10, 13, 10, 0, bits, 1, 2, ""); }), err::SubindiceFueraDeRango);
    EXPECT_EQ(codigo([&] { EvaluaReglas(gp, "EWMA", val, 7, 10, 13, 10, 0, bits, 1, 99, ""); }), 0);
}

// ------------------------------------------------------------------------------------------
// The rules read literally, each window walked point by point, against the engine's running
// counts, over long random series with random tables.

namespace {

bool Entre(double x, double a, double b) { return a <= x && x <= b; }

std::vector<int32_t> Literal(const GrafParmRec& gp, bool atr, const Matriz<double>& V, double lcl, double cl,
                             double ucl, double c0, double sl, int col, int clase, const QString& tipo) {
    const long n = V.Puntos();
    std::vector<int32_t> bits(size_t(n + 1), 0);
    auto on = [&](int t) { return gp.ReglaActiva[size_t(EntradaRegla(clase, t))] == 1; };
    auto K = [&](int t) { return long(gp.ReglaK[size_t(EntradaRegla(clase, t))]); };
    auto M = [&](int t) { return long(gp.ReglaM[size_t(EntradaRegla(clase, t))]); };
    auto v = [&](long l) { return V(int(l), atr ? 1 : col); };
    const bool esp = gp.LimEspec.endsWith("E");
    const double hu = ucl - cl, hl = cl - lcl, s = hu / 3;
    const bool sym = Divide(hu - hl, ucl - lcl) < 0.02;
    long start = 1;
    for (long i = 1; i <= n; ++i) {
        int32_t b = 0;
        const double x = v(i), t = c0 + double(i) * sl, U = t + hu, L = t - hl;
        const long w = i - start + 1;
        auto dentro = [&](long l) { return l >= start && l >= 1; };
        if (esp) {
            if ((tipo == "B" || tipo == "S") && x > V(int(i), atr ? 4 : 3)) b |= 32768;
            if ((tipo == "B" || tipo == "I") && x < V(int(i), atr ? 5 : 4)) b |= 65536;
        }
        if (on(1)) {
            if (atr) {
                if (x > V(int(i), 2)) b |= 1;
                if (x < V(int(i), 3)) b |= 2;
            } else {
                if (x > U) b |= 1;
                if (sym && x < L) b |= 2;
            }
        }
        if (!atr && on(2)) {
            auto zonaA = [&](double y, double d) {
                return Entre(y, t + 2 * s - d * sl, U - d * sl) || (sym && Entre(y, L - d * sl, t - 2 * s - d * sl));
            };
            if (zonaA(x, 0)) {
                if (w == 2 && zonaA(v(i - 1), 1)) b |= 4;
                if (w > 2 && (zonaA(v(i - 1), 1) || zonaA(v(i - 2), 2))) b |= 4;
            }
        }
        if (on(3) && w >= K(3) && i >= 2) {
            bool marcado = false;
            if (v(i - 1) < x) {
                long c = 1;
                for (long j = i - M(3) + 1; j <= i - 1; ++j) c += dentro(j) && v(j) < v(j + 1);
                if (c >= K(3)) b |= 8, marcado = true;
            }
            if (!marcado && v(i - 1) > x) {
                long c = 1;
                for (long j = i - M(3) + 1; j <= i - 1; ++j) c += dentro(j) && v(j) > v(j + 1);
                if (c >= K(3)) b |= 16;
            }
        }
        if (!atr) {
            for (int p = 4; p <= 5; ++p) {
                if (!on(p) || w < K(p) || Entre(x, t - s, t + s)) continue;
                long up = 0, down = 0;
                for (long l = i - M(p) + 1; l <= i; ++l) {
                    if (!dentro(l)) continue;
                    up += v(l) > t + s - double(i - l) * sl;
                    down += v(l) < t - s - double(i - l) * sl;
                }
                if (p == 4 && up + down >= K(4) && up > 0 && down > 0) b |= 1024;
                if (p == 5 && (up >= K(5) || down >= K(5))) b |= 2048;
            }
            if (sym && on(6) && w >= K(6) && Entre(x, t - s, t + s)) {
                long in = 0, upper = 0, lower = 0;
                for (long l = i - M(6) + 1; l <= i; ++l) {
                    if (!dentro(l)) continue;
                    const double d = double(i - l) * sl;
                    in += Entre(v(l), t - s - d, t + s - d);
                    upper += Entre(v(l), t - d, t + s - d);
                    lower += Entre(v(l), t - s - d, t - d);
                }
                if (in >= K(6) && upper > 0 && lower > 0) b |= 4096;
            }
        }
        if (on(7) && w >= K(7)) {
            int dir = 0;
            bool sigue = true;
            for (long j = i - M(7) + 1; j <= i - 1 && sigue; ++j) {
                if (!dentro(j)) continue;
                if (dir == 0) dir = v(j) < v(j + 1) ? 1 : -1;
                else if (dir == 1) (v(j) > v(j + 1)) ? dir = -1 : sigue = false;
                else (v(j) < v(j + 1)) ? dir = 1 : sigue = false;
            }
            if (sigue) b |= 8192;
        }
        for (int p = 8; p <= 12; ++p) {
            if (!on(p) || w < K(p)) continue;
            long c = 0;
            auto centro = [&](long l) { return atr ? t : t - double(i - l) * sl; };
            if (x > t) {
                c = 1;
                for (long l = i - M(p) + 1; l <= i - 1; ++l) c += dentro(l) && v(l) > centro(l);
            } else if (x < t) {
                c = 1;
                for (long l = i - M(p) + 1; l <= i - 1; ++l) c += dentro(l) && v(l) < centro(l);
            }
            if (c >= K(p)) b |= 1 << (p - 3);
        }
        bits[size_t(i)] |= b;
        if (gp.ReiniciaAlarma && bits[size_t(i)] > 0) start = i + 1;
    }
    return bits;
}

}  // namespace

TEST(ReglasCorrida, RunningCountsAgreeWithTheRulesReadLiterally) {
    std::mt19937 rnd(2012);
    auto entero = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rnd); };
    const int n = 1500;
    for (int ronda = 0; ronda < 120; ++ronda) {
        const bool atr = ronda % 3 == 2;
        const int clase = entero(1, 4);
        GrafParmRec gp;
        for (int t = 1; t <= 12; ++t) {
            const size_t e = size_t(EntradaRegla(clase, t));
            gp.ReglaActiva[e] = int16_t(entero(0, 4) > 0 ? 1 : 0);
            gp.ReglaM[e] = int16_t(entero(0, 9) == 0 ? entero(-2, 1) : entero(1, ronda % 5 == 0 ? 200 : 16));   // long windows too
            gp.ReglaK[e] = int16_t(entero(1, std::max<int>(2, gp.ReglaM[e] + 1)));
        }
        gp.ReiniciaAlarma = entero(0, 1);
        gp.LimEspec = entero(0, 1) ? "E" : "N";
        const double pendiente = entero(0, 2) == 0 ? 0.25 : 0;
        const double lcl = entero(0, 1) ? 7 : 8;   // symmetric or asymmetric
        const int columna = atr ? 1 : entero(1, 2);
        const QString tipo = QStringList{"B", "S", "I", ""}[entero(0, 3)];
        // Values on a quarter grid around the (sloped) centre: runs up and down, alternations,
        // stretches on one side, and plain scatter, often landing exactly on a boundary.
        Matriz<double> V(n, 5);
        int modo = 0, resto = 0;
        double y = 0;
        for (int i = 1; i <= n; ++i) {
            if (resto-- <= 0) {
                modo = entero(0, 3);
                resto = entero(2, 20);
                y = 0.25 * entero(-12, 12);
            }
            if (modo == 0) y = 0.25 * entero(-14, 14);
            else if (modo == 1) y += 0.25 * entero(-1, 3) * (entero(0, 1) ? 1 : -1);
            else if (modo == 2) y = -y + 0.25 * entero(-1, 1);
            else y = 0.25 * entero(1, 8) * (resto % 7 == 0 ? -1 : 1);
            y = std::clamp(y, -4.0, 4.0);
            const double c = 10 + i * pendiente;
            V(i, columna) = c + y;
            if (atr) {
                V(i, 2) = c + 0.25 * entero(8, 14);
                V(i, 3) = c - 0.25 * entero(8, 14);
            }
            V(i, atr ? 4 : 3) = c + 0.25 * entero(6, 16);
            V(i, atr ? 5 : 4) = c - 0.25 * entero(6, 16);
        }
        Matriz<int32_t> bits(n, 5);
        EvaluaReglas(gp, atr ? "ATR" : "VAR", V, lcl, 10, 13, 10, pendiente, bits, columna, clase, tipo);
        const auto esperado = Literal(gp, atr, V, lcl, 10, 13, 10, pendiente, columna, clase, tipo);
        long distintos = 0, marcados = 0;
        for (int i = 1; i <= n; ++i) {
            distintos += bits(i, columna) != esperado[size_t(i)];
            marcados += esperado[size_t(i)] != 0;
            if (bits(i, columna) != esperado[size_t(i)] && distintos <= 3)
                ADD_FAILURE() << "round " << ronda << " point " << i << ": " << bits(i, columna) << " vs " << esperado[size_t(i)];
        }
        EXPECT_EQ(distintos, 0) << "round " << ronda;
        EXPECT_GT(marcados, 0) << "round " << ronda;
    }
}

namespace {

// A random series on a quarter grid around a centre sloped or not, with per-point
// specification limits (columns 3 and 4) and attribute limits (2 and 3 for "ATR").
Matriz<double> Serie(std::mt19937& rnd, int n, double pendiente, bool atr) {
    auto entero = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rnd); };
    Matriz<double> V(n, 5);
    for (int i = 1; i <= n; ++i) {
        const double c = 10 + i * pendiente;
        for (int col : {1, 2, 5}) V(i, col) = c + 0.25 * entero(-16, 16);
        if (atr) {
            V(i, 2) = c + 0.25 * entero(8, 14);
            V(i, 3) = c - 0.25 * entero(8, 14);
        }
        V(i, atr ? 4 : 3) = c + 0.25 * entero(6, 16);
        V(i, atr ? 5 : 4) = c - 0.25 * entero(6, 16);
    }
    return V;
}

}  // namespace

// Only the limits and the specification limits tested: each point is judged alone, with the
// bits of the full engine (forced here by a test that cannot fire: k above its window) and of
// the rules read literally.
TEST(ReglasCorrida, LimitTestsAloneAgreeWithTheFullEngine) {
    std::mt19937 rnd(37);
    for (int ronda = 0; ronda < 48; ++ronda) {
        const bool atr = ronda % 4 == 3;
        const int clase = 1 + ronda % 4, n = 700;
        GrafParmRec gp;
        gp.ReglaActiva[size_t(EntradaRegla(clase, 1))] = ronda % 8 != 5;   // the specification check alone too
        gp.ReiniciaAlarma = ronda % 2;
        gp.LimEspec = ronda % 3 || ronda % 8 == 5 ? "E" : "N";
        const double pendiente = ronda % 5 == 0 ? 0.25 : 0, lcl = ronda % 6 < 3 ? 7 : 8;
        const QString tipo = QStringList{"B", "S", "I", ""}[ronda % 4];
        const Matriz<double> V = Serie(rnd, n, pendiente, atr);
        const int columna = atr ? 1 : 1 + ronda % 2;
        Matriz<int32_t> solo(n, 5), completo(n, 5);
        EvaluaReglas(gp, atr ? "ATR" : "VAR", V, lcl, 10, 13, 10, pendiente, solo, columna, clase, tipo);
        GrafParmRec conVentana = gp;
        const int t = atr ? 8 : 4 + ronda % 3;   // a test the family reads
        conVentana.ReglaActiva[size_t(EntradaRegla(clase, t))] = 1;
        const int m = ronda % 2 ? 8 : 120;   // by words and by running counts
        conVentana.ReglaM[size_t(EntradaRegla(clase, t))] = int16_t(m);
        conVentana.ReglaK[size_t(EntradaRegla(clase, t))] = int16_t(m + 1);
        EvaluaReglas(conVentana, atr ? "ATR" : "VAR", V, lcl, 10, 13, 10, pendiente, completo, columna, clase, tipo);
        const auto literal = Literal(gp, atr, V, lcl, 10, 13, 10, pendiente, columna, clase, tipo);
        long marcados = 0;
        for (int i = 1; i <= n; ++i) {
            ASSERT_EQ(solo(i, columna), completo(i, columna)) << "round " << ronda << " point " << i;
            ASSERT_EQ(solo(i, columna), literal[size_t(i)]) << "round " << ronda << " point " << i;
            marcados += solo(i, columna) != 0;
        }
        EXPECT_GT(marcados, 0) << "round " << ronda;
    }
}

// Several series of one array at once give the bits of one series after another, whichever
// engine judges them, and hand every stretch of points over once its bits are final.
TEST(ReglasCorrida, SeveralSeriesAtOnceMatchOneAfterAnother) {
    std::mt19937 rnd(2037);
    auto entero = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rnd); };
    for (int ronda = 0; ronda < 24; ++ronda) {
        const bool atr = ronda % 6 == 5, soloLimites = ronda % 2 == 0;
        const int n = 2500 + ronda;   // several stretches, the last one short
        GrafParmRec gp;
        for (int clase = 1; clase <= 4; ++clase) {
            gp.ReglaActiva[size_t(EntradaRegla(clase, 1))] = 1;
            if (soloLimites) continue;
            for (int t = 2; t <= 12; ++t) {
                const size_t e = size_t(EntradaRegla(clase, t));
                gp.ReglaActiva[e] = int16_t(entero(0, 2) == 0);
                gp.ReglaM[e] = int16_t(entero(2, 12));
                gp.ReglaK[e] = int16_t(entero(2, gp.ReglaM[e]));
            }
        }
        gp.ReiniciaAlarma = ronda % 4 < 2;
        gp.LimEspec = ronda % 3 ? "E" : "";
        const double pendiente = ronda % 5 == 1 ? 0.25 : 0;
        const Matriz<double> V = Serie(rnd, n, pendiente, atr);
        std::vector<SerieReglas> series{{7, 10, 13, 10, pendiente, 1, 2, "B"}};
        if (!atr) series.push_back({8, 10, 13, 10, 0, 2, 4, QString()}), series.push_back({6, 9, 12, 9, 0, 5, 3, "S"});
        Matriz<int32_t> juntas(n, 5), separadas(n, 5);
        for (const SerieReglas& s : series)
            EvaluaReglas(gp, atr ? "ATR" : "VAR", V, s.lcl, s.cl, s.ucl, s.centro0, s.pendiente, separadas, s.columna,
                         s.clase, s.tipoLimite);
        long siguiente = 1;
        EvaluaReglas(gp, atr ? "ATR" : "VAR", V, juntas, series, [&](long desde, long hasta) {
            ASSERT_EQ(desde, siguiente);
            ASSERT_LE(hasta, n);
            for (long i = desde; i <= hasta; ++i)
                for (int col : {1, 2, 5}) ASSERT_EQ(juntas(int(i), col), separadas(int(i), col)) << "point " << i;
            siguiente = hasta + 1;
        });
        EXPECT_EQ(siguiente, n + 1) << "round " << ronda;
        for (int i = 1; i <= n; ++i)
            for (int col = 0; col <= 5; ++col) ASSERT_EQ(juntas(i, col), separadas(i, col)) << "round " << ronda;
    }
    // A series refused: those before it are judged, as one after another.
    GrafParmRec gp;
    gp.ReglaActiva[size_t(EntradaRegla(2, 1))] = 1;
    Matriz<double> V(3, 5);
    V(2, 1) = 20;
    Matriz<int32_t> bits(3, 5);
    EXPECT_THROW(EvaluaReglas(gp, "VAR", V, bits, {{7, 10, 13, 10, 0, 1, 2, ""}, {7, 10, 13, 10, 0, 6, 2, ""}}), ErrorVB);
    EXPECT_EQ(bits(2, 1), alarma::SobreLimite);
}
