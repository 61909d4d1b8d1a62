// The normal probability plot computed and drawn on a recording picture: too few values, the
// critical value of r by the points plotted, the verdict, the quartiles.
#include "core/EntornoPrueba.h"
#include "core/LienzoPrueba.h"

#include "analysis/normal/EstNormProc.h"

#include <gtest/gtest.h>

#include <random>

using namespace kstr;

namespace {

PasoValores Paso(const std::vector<double>& v) {
    return [&v](const std::function<void(double)>& f) {
        for (double x : v) f(x);
    };
}

struct Normalidad : ::testing::Test {
    test::EntornoPrueba t;
    test::LienzoPrueba l;
    ColCarac col;
    GrafParmRec gp;

    Normalidad() {
        col.Clave = "DIAM";
        col.Anali = "V";
        col.Limit = "B";
        col.TSubG = 1;
        col.FmtEstad = "##0.0000";
        for (auto [item, texto] : std::initializer_list<std::pair<int, const char*>>{
                 {16, "A-D"}, {33, "Normal"}, {34, "No normal"}, {52, "Sin subgrupo"}, {55, "Correlación"}, {62, "r crítico"}})
            l.lang.Pon(1, item, 28, texto);
        for (int i = 90; i <= 93; ++i) l.lang.Pon(1, i, 27, QString("[27.%1]").arg(i));
    }
    ResultadoNormal Calcula(const std::vector<double>& v) { return CalculaEstNorm(Paso(v), col, gp, t.e); }
    void Dibuja(const ResultadoNormal& r) {
        l.obj->RegistroPropio.clear();
        DibujoHisto d;
        d.Col = &col;
        DibujaEstNorm(l.s, r, d, t.e);
    }
    static std::vector<double> Gauss(int n, unsigned semilla) {
        std::mt19937 g(semilla);
        std::normal_distribution<double> d(10, 1);
        std::vector<double> v;
        for (int i = 0; i < n; ++i) v.push_back(d(g));
        return v;
    }
};

TEST_F(Normalidad, FourValuesInCompleteSubgroupsShowOnlyWhy) {
    for (bool papel : {false, true}) {
        l.s.Imprimiendo = papel;
        ResultadoNormal r = Calcula({1, 2, 3, 4});
        EXPECT_TRUE(r.SinDatos);
        Dibuja(r);
        ASSERT_EQ(l.Textos().size(), 1u);
        EXPECT_EQ(l.Textos()[0].texto, "DIAM: [27.93]");
        // No value at all, and values but no complete subgroup.
        for (auto [tsubg, v, texto] : {std::tuple{1, std::vector<double>{}, "DIAM: [27.90]"},
                                       std::tuple{5, std::vector<double>{1, 2, 3}, "DIAM: [27.92]"}}) {
            col.TSubG = int16_t(tsubg);
            r = Calcula(v);
            EXPECT_TRUE(r.SinDatos);
            Dibuja(r);
            ASSERT_EQ(l.Textos().size(), 1u);
            EXPECT_EQ(l.Textos()[0].texto, texto);
        }
        col.TSubG = 1;
        r = Calcula({1, 2, 3, 4, 5});
        EXPECT_FALSE(r.SinDatos);
        Dibuja(r);
        EXPECT_GT(l.Textos().size(), 20u);
    }
    // Subgroups of 3: seven values make two complete subgroups, six values in them.
    col.TSubG = 3;
    EXPECT_FALSE(Calcula({1, 2, 3, 4, 5, 6, 7}).SinDatos);
    EXPECT_TRUE(Calcula({1, 2, 3, 4, 5}).SinDatos);
}

TEST_F(Normalidad, CriticalValueByPointsAndTheVerdict) {
    struct Caso { int c; double r; } casos[] = {{4, 0}, {5, 0.9033}, {9, 0.9033}, {10, 0.9347}, {14, 0.9347},
                                                {15, 0.9506}, {24, 0.96}, {29, 0.9662}, {74, 0.9835}, {75, 0.9865}};
    for (const Caso& c : casos) EXPECT_DOUBLE_EQ(CriticoR(c.c), c.r) << c.c;

    // 100 normal values, 10 intervals: 15 classes and at most 14 points (the last class has the
    // share 1); 12 intervals give 10 to 14 points here, with the critical value 0.9347.
    gp.Intervalos = 10;
    const ResultadoNormal r10 = Calcula(Gauss(100, 7));
    ASSERT_EQ(r10.H.Frecuencias.size(), 15u);
    EXPECT_LE(r10.c, 14);
    gp.Intervalos = 12;
    const ResultadoNormal r = Calcula(Gauss(100, 7));
    EXPECT_GE(r.c, 10);
    EXPECT_LE(r.c, 14);
    EXPECT_LE(int(r.Puntos.size()), 14);
    EXPECT_GT(r.r, 0.9347);
    Dibuja(r);
    EXPECT_TRUE(l.Texto("0.9347"));
    EXPECT_TRUE(l.Texto("Normal"));
    EXPECT_TRUE(l.Texto("r = " + FormatoVB(r.r, "#0.0000")));
    // Every plotted point is a marker in the plot.
    EXPECT_EQ(l.De(Trazo::Tipo::Circulo).size(), r.Puntos.size());

    // A skewed sample: r below its critical value, text 34.
    std::vector<double> sesgo;
    for (int i = 0; i < 100; ++i) sesgo.push_back(i < 70 ? 1.0 + (i % 7) * 0.01 : 50.0 + i);
    const ResultadoNormal s = Calcula(sesgo);
    ASSERT_GE(s.c, 5);
    EXPECT_LT(s.r, s.Critico);
    Dibuja(s);
    EXPECT_TRUE(l.Texto("No normal (r, A-D)"));
    EXPECT_FALSE(l.Texto("Normal"));

    // Seven classes and two distinct values: fewer than 5 points; r alone, without critical
    // value nor verdict.
    gp.Intervalos = 3;
    const ResultadoNormal u = Calcula({1, 1, 1, 1, 2, 2});
    EXPECT_LT(u.c, 5);
    EXPECT_EQ(u.Critico, 0);
    Dibuja(u);
    EXPECT_TRUE(l.Texto("Correlación"));
    for (const char* x : {"r crítico", "Normal", "No normal"}) EXPECT_FALSE(l.Texto(x)) << x;
}

TEST_F(Normalidad, NormalOnlyWhenBothTheCorrelationAndAndersonDarlingAccept) {
    // A uniform sample of a year of days: its classes still line up (r accepts) but
    // Anderson-Darling rejects it at 5 %.
    std::vector<double> uniforme;
    for (int i = 0; i < 365; ++i) uniforme.push_back(10 + double((i * 149) % 365) / 365.0);
    std::vector<double> sesgo;
    for (int i = 0; i < 100; ++i) sesgo.push_back(i < 70 ? 1.0 + (i % 7) * 0.01 : 50.0 + i);
    struct Caso {
        const char* nombre;
        std::vector<double> v;
        int intervalos;
        bool rechazaR, rechazaAD;
        const char* veredicto;
    };
    const Caso casos[] = {
        {"normal", Gauss(200, 11), 12, false, false, "Normal"},
        {"uniforme", uniforme, 30, false, true, "No normal (A-D)"},
        {"sesgada", sesgo, 12, true, true, "No normal (r, A-D)"},
    };
    for (const Caso& c : casos) {
        gp.Intervalos = int16_t(c.intervalos);
        const ResultadoNormal r = Calcula(c.v);
        ASSERT_GT(r.Critico, 0) << c.nombre << " c " << r.c;
        EXPECT_EQ(r.RechazaR, c.rechazaR) << c.nombre << " r " << r.r << " crit " << r.Critico;
        EXPECT_EQ(r.RechazaAD, c.rechazaAD) << c.nombre << " A-D " << r.H.A2;
        EXPECT_EQ(r.RechazaAD, r.H.A2 > 0.752) << c.nombre;
        EXPECT_EQ(r.EsNormal(), !c.rechazaR && !c.rechazaAD) << c.nombre;
        Dibuja(r);
        EXPECT_TRUE(l.Texto(c.veredicto)) << c.nombre;
        // Never the normal verdict beside a rejecting test.
        if (!r.EsNormal()) {
            EXPECT_FALSE(l.Texto("Normal")) << c.nombre;
        }
    }
}

TEST_F(Normalidad, Quartiles) {
    struct Caso { int n; double q1, q2, q3; } casos[] = {{9, 2.5, 5, 7.5}, {8, 2.5, 4.5, 6.5}, {10000, 2001, 4002, 6003}};
    for (const Caso& c : casos) {
        std::vector<double> v;
        for (int i = c.n; i >= 1; --i) v.push_back(i);   // the kept values are sorted
        if (c.n == 10000) std::reverse(v.begin(), v.end());   // arrival order: the first 8003 are 1..8003
        const ResultadoNormal r = Calcula(v);
        EXPECT_DOUBLE_EQ(r.Cuartil[1], c.q1) << c.n;
        EXPECT_DOUBLE_EQ(r.Cuartil[2], c.q2) << c.n;
        EXPECT_DOUBLE_EQ(r.Cuartil[3], c.q3) << c.n;
        EXPECT_DOUBLE_EQ(r.Cuartil[0], 1) << c.n;
    }
}

TEST_F(Normalidad, RangeIsMeanPlusMinusKSigmaAndStoredUnlessManual) {
    gp.IndiceHab = "PP";
    gp.Sigmas = 2;
    ResultadoNormal r = Calcula({1, 2, 3, 4, 5});
    EXPECT_NEAR(r.H.F, 3 - 2 * r.H.Sigma, 1e-12);
    EXPECT_NEAR(gp.EscalaSup, 3 + 2 * r.H.Sigma, 1e-12);
    // No spread: 0.99 .. 1.01 of the mean.
    r = Calcula({5, 5, 5, 5, 5});
    EXPECT_DOUBLE_EQ(r.H.F, 4.95);
    EXPECT_DOUBLE_EQ(r.H.G, 5.05);
    gp.EscalaAuto = "N";
    gp.EscalaInf = 0, gp.EscalaSup = 10;
    r = Calcula({1, 2, 3, 4, 5});
    EXPECT_DOUBLE_EQ(r.H.F, 0);
    EXPECT_DOUBLE_EQ(r.H.G, 10);
}

TEST_F(Normalidad, ProbabilityAxisLabels) {
    EscalaACN(l.s, 429, 94, 237);
    const QStringList t = l.TextosPlanos();
    EXPECT_EQ(t, (QStringList{"0.135 %", "2.280 %", "15.870 %", "50.000 %", "84.130 %", "97.730 %", "99.865 %"}));
}

}  // namespace
