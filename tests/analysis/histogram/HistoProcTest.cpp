// The histogram page computed and drawn on a recording picture: indices by basis, classes,
// one-sided limits, shape, the normality test and the texts the page prints.
#include "core/EntornoPrueba.h"
#include "core/LienzoPrueba.h"

#include "analysis/histogram/HistoProc.h"
#include "core/stats/Estimadores.h"
#include "core/stats/FactoresCarta.h"
#include "core/stats/Divide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

using namespace kstr;

namespace {

PasoValores Paso(const std::vector<double>& v) {
    return [&v](const std::function<void(double)>& f) {
        for (double x : v) f(x);
    };
}

struct Histograma : ::testing::Test {
    test::EntornoPrueba t;
    test::LienzoPrueba l;
    ColCarac col;
    GrafParmRec gp;

    Histograma() {
        col.Clave = "DIAM";
        col.Anali = "V";
        col.Limit = "B";
        col.TSubG = 1;
        col.FmtDato = "##0.000";
        col.FmtEstad = "##0.0000";
        for (auto [item, texto] : std::initializer_list<std::pair<int, const char*>>{
                 {2, "LIE"}, {3, "LSE"}, {8, "NOM"}, {9, "Cp (T/"}, {10, "Cpk (Z/"}, {52, "Sin subgrupo"}})
            l.lang.Pon(1, item, 28, texto);
        for (int i = 90; i <= 93; ++i) l.lang.Pon(1, i, 27, QString("[27.%1]").arg(i));
    }
    ResultadoHisto Calcula(const std::vector<double>& v, double lie, double nom, double lse) {
        ParamHisto p;
        p.Col = &col;
        p.LIE = lie, p.NOM = nom, p.LSE = lse;
        p.Gp = &gp;
        p.Tablas = t.e;
        return CalculaHisto(Paso(v), p);
    }
    void Dibuja(const ResultadoHisto& r, bool monitor = false) {
        DibujoHisto d;
        d.Col = &col;
        d.Monitor = monitor;
        DibujaHisto(l.s, r, d);
    }
};

const std::vector<double> kDiez{5.0, 5.2, 5.1, 5.3, 5.2, 5.4, 5.3, 5.5, 5.4, 5.6};

TEST_F(Histograma, IndicesByBasisShapeAndTheirTexts) {
    struct Caso { const char* base; const char* i1; const char* i2; } casos[] = {
        {"CP", "1.813", "1.692"}, {"PP", "1.369", "1.278"}, {"1/CP", "0.552", "0.591"}, {"1/PP", "0.730", "0.782"},
    };
    for (const Caso& c : casos) {
        gp.IndiceHab = c.base;
        const ResultadoHisto r = Calcula(kDiez, 4.5, 5.0, 6.0);
        EXPECT_EQ(r.Indice1, c.i1) << c.base;
        EXPECT_EQ(r.Indice2, c.i2) << c.base;
        EXPECT_EQ(FormatoVB(r.Asimetria, "##0.00"), "0.00");
        EXPECT_EQ(FormatoVB(r.Curtosis, "##0.00"), "-0.80");
        l.obj->RegistroPropio.clear();
        Dibuja(r);
        EXPECT_TRUE(l.Texto(c.i1) && l.Texto(c.i2)) << c.base;
        EXPECT_TRUE(l.Texto("0.00") && l.Texto("-0.80"));
    }
    // Moving ranges: s = mean moving range / 1.128 over n - 1 ranges.
    gp.IndiceHab = "CP";
    const ResultadoHisto r = Calcula(kDiez, 4.5, 5.0, 6.0);
    EXPECT_NEAR(r.Sigma, 1.4 / 9 / 1.128, 1e-12);
    EXPECT_EQ(r.g, 10);
    EXPECT_FALSE(r.Incompleto);
    // The index rows name k and 2k.
    Dibuja(r);
    EXPECT_TRUE(l.Texto("Cp (T/6s)"));
    EXPECT_TRUE(l.Texto("Cpk (Z/3)"));
}

TEST_F(Histograma, ClassesFromTheIntervalsAndEveryValueCounted) {
    struct Caso { int intervalos, clases; } casos[] = {{10, 15}, {6, 11}, {5, 7}, {4, 7}, {3, 7}, {2, 7}};
    for (const Caso& c : casos) {
        gp.Intervalos = int16_t(c.intervalos);
        const ResultadoHisto r = Calcula(kDiez, 4.5, 5.0, 6.0);
        ASSERT_EQ(int(r.Frecuencias.size()), c.clases) << c.intervalos;
        EXPECT_EQ(std::accumulate(r.Frecuencias.begin(), r.Frecuencias.end(), 0.0), 10);
        l.obj->RegistroPropio.clear();
        Dibuja(r);
        // Bars are framed boxes inside the plot; one per non-empty class.
        int barras = 0;
        for (const Trazo& b : l.De(Trazo::Tipo::CajaLlena))
            if (b.x1 >= 59 && b.x2 <= 620 && b.y2 >= 298 && b.y2 <= 300) ++barras;
        EXPECT_EQ(barras, std::count_if(r.Frecuencias.begin(), r.Frecuencias.end(), [](double f) { return f > 0; }));
    }
}

TEST_F(Histograma, AutomaticScaleSpansTheLimitsAndIsStoredAsTheManualOne) {
    gp.Intervalos = 10;
    ResultadoHisto r = Calcula(kDiez, 4.5, 5.0, 6.0);
    // A process well inside the limits: the range is exactly LIE..LSE.
    EXPECT_DOUBLE_EQ(r.F, 4.5);
    EXPECT_DOUBLE_EQ(r.G, 6.0);
    EXPECT_DOUBLE_EQ(gp.EscalaInf, 4.5);
    EXPECT_DOUBLE_EQ(gp.EscalaSup, 6.0);
    // Value exactly on LSE is inside; one beyond goes to the outermost class.
    std::vector<double> v = kDiez;
    v.push_back(6.0);
    v.push_back(100.0);
    r = Calcula(v, 4.5, 5.0, 6.0);
    EXPECT_EQ(r.Sobre, 1);
    EXPECT_EQ(r.Frecuencias.back(), 1);
    // Manual: the stored ends.
    gp.EscalaAuto = "N";
    gp.EscalaInf = 0, gp.EscalaSup = 10;
    r = Calcula(kDiez, 4.5, 5.0, 6.0);
    EXPECT_DOUBLE_EQ(r.F, 0);
    EXPECT_DOUBLE_EQ(r.G, 10);
    EXPECT_DOUBLE_EQ(r.E, 1);
}

TEST_F(Histograma, EqualValuesShowDashesAndFlatKurtosis) {
    const std::vector<double> v(12, 5.0);
    for (const char* base : {"CP", "PP"}) {
        gp.IndiceHab = base;
        const ResultadoHisto r = Calcula(v, 4.5, 5.0, 6.0);
        EXPECT_EQ(r.Indice1, "-");
        EXPECT_EQ(r.Indice2, "-");
        EXPECT_EQ(FormatoVB(r.Curtosis, "##0.00"), "-3.00");
        EXPECT_EQ(FormatoVB(r.Asimetria, "##0.00"), "0.00");
        EXPECT_FALSE(r.SigmaValida);
        // Undefined without spread: the page shows "-" for the shape figures, not -3.00.
        EXPECT_FALSE(r.FormaValida);
        for (double x : {r.Asimetria, r.Curtosis, r.A2}) EXPECT_EQ(TextoForma(r, x, "##0.00"), "-");
        Dibuja(r);
        EXPECT_FALSE(l.Texto("-3.00"));
    }
    const ResultadoHisto con = Calcula({4.9, 5.0, 5.1, 5.0, 4.95, 5.05}, 4.5, 5.0, 6.0);
    EXPECT_TRUE(con.FormaValida);
    EXPECT_EQ(TextoForma(con, con.Curtosis, "##0.00"), FormatoVB(con.Curtosis, "##0.00"));
    gp.IndiceHab = "1/PP";
    const ResultadoHisto r = Calcula(v, 4.5, 5.0, 6.0);
    EXPECT_EQ(r.Indice1, "0.000");
    EXPECT_EQ(r.Indice2, "0.000");
}

TEST_F(Histograma, OneSidedLimits) {
    std::vector<double> v;
    for (int i = 0; i < 4; ++i)
        for (double x : {7.0, 7.5, 8.0, 8.5, 9.0}) v.push_back(x);
    col.Limit = "S";
    col.TSubG = 5;
    for (auto [base, cpk] : {std::pair{"CP", "0.775"}, std::pair{"PP", "0.919"}}) {
        gp.IndiceHab = base;
        const ResultadoHisto r = Calcula(v, 0, 8, 10);
        EXPECT_EQ(r.Indice2, cpk) << base;
        EXPECT_DOUBLE_EQ(r.LIE, 6);
        EXPECT_DOUBLE_EQ(r.T, 4);
        l.obj->RegistroPropio.clear();
        Dibuja(r);
        EXPECT_TRUE(l.Texto("LSE"));
        EXPECT_TRUE(l.Texto("NOM"));
        EXPECT_FALSE(l.Texto("LIE"));
        EXPECT_TRUE(l.Texto(cpk));
        // The mirrored limit is neither drawn nor printed.
        for (const Trazo& x : l.Textos()) EXPECT_FALSE(x.texto.startsWith("LIE")) << x.texto.toStdString();
    }
    // Lower limit on the nominal: the nominal moves next to it.
    col.Limit = "I";
    col.TSubG = 1;
    ResultadoHisto r = Calcula({5.1, 5.2, 5.3}, 5, 5, 0);
    EXPECT_DOUBLE_EQ(r.NOM, 5.000001);
    EXPECT_NEAR(r.T, 2e-6, 1e-12);
    // Attribute counts: a mirrored lower limit below 0 becomes 0 and T the upper limit.
    col.Anali = "A";
    col.Limit = "S";
    r = Calcula({0, 1, 2, 1}, 0, 0.5, 3);
    EXPECT_DOUBLE_EQ(r.LIE, 0);
    EXPECT_DOUBLE_EQ(r.T, 3);
    r = Calcula({0, 1, 2, 1}, 0, 2, 3);
    EXPECT_DOUBLE_EQ(r.LIE, 1);
    // Automatic scale of "I": min(LIE, x - 3s) .. max(NOM, x + 3s).
    col.Anali = "V";
    col.Limit = "I";
    gp.IndiceHab = "PP";
    r = Calcula({9, 10, 11}, 2, 20, 0);
    EXPECT_DOUBLE_EQ(r.F, 2);
    EXPECT_DOUBLE_EQ(r.G, 20);
}

TEST_F(Histograma, NoCompleteSubgroupIsToldOnScreenAndPaper) {
    // The page names the key and why: no value, no complete subgroup (a single value of
    // individuals makes a page of one class).
    struct C { int tsubg; std::vector<double> v; const char* texto; };
    for (const C& c : {C{5, {1, 2, 3}, "DIAM: [27.92]"}, C{5, {}, "DIAM: [27.90]"}, C{1, {}, "DIAM: [27.90]"}}) {
        col.TSubG = int16_t(c.tsubg);
        const ResultadoHisto r = Calcula(c.v, 0, 2, 4);
        if (r.Estado != EstadoHisto::SinSubgrupo) {
            ADD_FAILURE() << c.texto << " n = " << c.v.size() << " drew a page";
            continue;
        }
        for (bool papel : {false, true}) {
            l.obj->RegistroPropio.clear();
            l.s.Imprimiendo = papel;
            Dibuja(r);
            ASSERT_EQ(l.Textos().size(), 1u);
            EXPECT_EQ(l.Textos()[0].texto, c.texto) << c.tsubg << " " << c.v.size();
        }
    }
    l.s.Imprimiendo = false;
    // Upper limit not above the lower: nothing at all.
    col.TSubG = 1;
    const ResultadoHisto sin = Calcula({1, 2, 3}, 4, 2, 4);
    EXPECT_EQ(sin.Estado, EstadoHisto::SinTolerancia);
    l.obj->RegistroPropio.clear();
    Dibuja(sin);
    EXPECT_TRUE(l.R().empty());
    // 52 values in subgroups of 5: ten complete, the rest in every other statistic.
    col.TSubG = 5;
    std::vector<double> v(52);
    for (size_t i = 0; i < v.size(); ++i) v[i] = 10 + double(i % 7) * 0.1;
    const ResultadoHisto r52 = Calcula(v, 9, 10, 11);
    EXPECT_TRUE(r52.Incompleto);
    EXPECT_EQ(r52.g, 10);
    EXPECT_EQ(r52.n, 52);
}

TEST_F(Histograma, PearsonPrintsTheMeasuredShape) {
    // Strongly skewed: beyond the tables (skewness above 2).
    std::vector<double> v(30, 1.0);
    v.push_back(10);
    v.push_back(12);
    gp.DistNormal = "N";
    const ResultadoHisto r = Calcula(v, 0, 2, 20);
    EXPECT_GT(r.Asimetria, 2);
    EXPECT_TRUE(r.Pearson);
    EXPECT_LT(r.Lp, r.M);
    EXPECT_LT(r.M, r.Up);
    Dibuja(r);
    EXPECT_TRUE(l.Texto(FormatoVB(r.Asimetria, "##0.00")));
    EXPECT_TRUE(l.Texto(FormatoVB(r.Curtosis, "##0.00")));
    EXPECT_TRUE(l.Texto("Lp: " + FormatoNum(r.Lp, col.FmtEstad)));
    // Negative skewness reads the tables at its size, swapped.
    std::vector<double> w;
    for (double x : v) w.push_back(-x);
    const ResultadoHisto q = Calcula(w, -20, -2, 0);
    EXPECT_NEAR(q.Asimetria, -r.Asimetria, 1e-9);
    EXPECT_NEAR(q.Up - q.Media, r.Media - r.Lp, 1e-9);
    EXPECT_NEAR(q.M - q.Media, -(r.M - r.Media), 1e-9);
}

TEST_F(Histograma, NormalityTestUsesTheKeptValuesOwnMeanAndDeviation) {
    std::mt19937 azar(5);
    std::normal_distribution<double> d(10, 0.1);
    for (size_t total : {size_t(500), size_t(10000)}) {
        std::vector<double> v(total);
        for (double& x : v) x = d(azar);
        gp.IndiceHab = "CP";   // whatever the basis
        const ResultadoHisto r = Calcula(v, 9.5, 10, 10.5);
        std::vector<double> k(v.begin(), v.begin() + std::ptrdiff_t(std::min<size_t>(total, kValoresNormalidad)));
        const double media = std::accumulate(k.begin(), k.end(), 0.0) / double(k.size());
        double sc = 0;
        for (double x : k) sc += (x - media) * (x - media);
        std::sort(k.begin(), k.end());
        EXPECT_NEAR(r.A2, Stat_AndersonDarling(k, media, std::sqrt(sc / double(k.size() - 1)), t.e), 1e-6) << total;
        EXPECT_EQ(r.n, long(total));
    }
}

TEST_F(Histograma, SumsRangesAndClassesAsOneValueAtATime) {
    // The statistics taken value by value in their order, compared to the last digit.
    std::mt19937 azar(17);
    std::normal_distribution<double> d(50, 2);
    gp.Intervalos = 10;
    for (int n : {9, 10, 2047, 2049, 4101, 10001})
        for (int m : {1, 2, 3, 5, 7})
            for (const char* base : {"CP", "PP"}) {
                std::vector<double> v(static_cast<size_t>(n));
                for (double& x : v) x = std::round(d(azar) * 100) / 100;   // ties among them
                col.TSubG = int16_t(m);
                gp.IndiceHab = base;
                const ResultadoHisto r = Calcula(v, 45, 50, 55);
                const double x0 = v[0];
                double s1 = 0, s2 = 0, s3 = 0, s4 = 0, suma = 0, cuadrados = 0, rangos = 0, mn = 0, mx = 0;
                long sobre = 0, bajo = 0, g = 0;
                for (size_t i = 0; i < v.size(); ++i) {
                    const double x = v[i], e = x - x0, e2 = e * e;
                    s1 += e, s2 += e2, s3 += e2 * e, s4 += e2 * e2, suma += x, cuadrados += x * x;
                    sobre += x > 55, bajo += x < 45;
                    if (m == 1) {
                        if (i > 0) rangos += std::abs(x - v[i - 1]);
                        ++g;
                    } else {
                        mn = i % size_t(m) ? std::min(mn, x) : x, mx = i % size_t(m) ? std::max(mx, x) : x;
                        if (i % size_t(m) == size_t(m) - 1) rangos += mx - mn, ++g;
                    }
                }
                const double nn = n;
                SCOPED_TRACE(testing::Message() << n << " values, subgroups of " << m << ", " << base);
                EXPECT_EQ(r.g, g);
                EXPECT_EQ(r.Sobre, sobre);
                EXPECT_EQ(r.Bajo, bajo);
                EXPECT_EQ(r.Media, suma / nn);
                const double sigma = gp.IndiceHab == "CP"
                    ? Divide(Divide(rangos, m == 1 ? double(g - 1) : double(g)), Stat_d2f(m))
                    : std::sqrt(Divide(cuadrados - Divide(suma * suma, nn), nn - 1));
                EXPECT_EQ(r.Sigma, sigma);
                const double a1 = s1 / nn, a2 = s2 / nn, a3 = s3 / nn, a4 = s4 / nn;
                const double mu2 = std::max(0.0, a2 - a1 * a1);
                EXPECT_EQ(r.Asimetria, Divide(a3 - 3 * a1 * a2 + 2 * a1 * a1 * a1, std::pow(mu2, 1.5)));
                EXPECT_EQ(r.Curtosis, std::max(-3.0, Divide(a4 - 4 * a1 * a3 + 6 * a1 * a1 * a2 - 3 * a1 * a1 * a1 * a1, mu2 * mu2) - 3));
                std::vector<double> clases(r.Frecuencias.size(), 0);
                for (double x : v) clases[ClaseHisto(x, r.N, r.C, r.E)] += 1;
                EXPECT_EQ(r.Frecuencias, clases);
            }
}

TEST(ConteoClases, CountsAsTheClassOfEachValue) {
    struct Caso { int n; double c, e; } casos[] = {
        {8, 10.0, 0.035}, {1, 0.0, 1.0}, {600, 3.0, 0.01}, {3, -2.5, 0.1}, {24576, 0.0, 1e-3}, {5, 1e9, 1e-6}, {5, 1e-9, 1e-12},
        {4, 0.0, 1e-300}, {4, 0.0, 1e300}, {6, 5.0, 0.0}, {6, 5.0, -0.25}, {6, 0.0, 4e-320},
    };
    std::mt19937 azar(3);
    for (const Caso& k : casos) {
        std::vector<double> v;
        // Both sides of every class edge, a value on each, random values across and beyond
        // the classes, and the extremes.
        for (int j = -k.n - 2; j <= k.n + 2; ++j) {
            const double borde = k.c + (j + 0.5) * k.e;
            double x = borde;
            for (int paso = 0; paso < 4; ++paso) x = std::nextafter(x, -HUGE_VAL);
            for (int paso = 0; paso < 9; ++paso, x = std::nextafter(x, HUGE_VAL)) v.push_back(x);
            v.push_back(k.c + j * k.e);
        }
        std::uniform_real_distribution<double> d(-1.5 * (k.n + 1), 1.5 * (k.n + 1));
        for (int i = 0; i < 3000; ++i) v.push_back(k.c + d(azar) * k.e);
        for (double x : {HUGE_VAL, -HUGE_VAL, 1e308, -1e308, 0.0, -0.0, k.c}) v.push_back(x);
        std::vector<long> esperado(size_t(2 * k.n + 1), 0);
        for (double x : v) ++esperado[ClaseHisto(x, k.n, k.c, k.e)];
        ConteoClases conteo(k.n, k.c, k.e);
        for (double x : v) conteo.Cuenta(x);
        EXPECT_EQ(conteo.Cuentas(), esperado) << k.n << " " << k.c << " " << k.e;
    }
}

TEST_F(Histograma, CompactLayoutOnlyOnTheScreenWithTheNormalCurve) {
    gp.IndiceHab = "CP";
    const ResultadoHisto r = Calcula(kDiez, 4.5, 5.0, 6.0);
    Dibuja(r, true);
    EXPECT_TRUE(l.Texto("Cp ="));
    EXPECT_TRUE(l.Texto("-3s : +3s"));
    l.obj->RegistroPropio.clear();
    l.s.Imprimiendo = true;
    Dibuja(r, true);
    EXPECT_FALSE(l.Texto("Cp ="));
    EXPECT_TRUE(l.Texto("Cp (T/6s)"));
}

}  // namespace
