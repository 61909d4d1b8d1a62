// The MIL-STD-414 plan on the shipped table files: plan by batch size, level and AQL, the
// sample's statistics, the estimates and verdict by limit kind, the OC curve, and a missing
// or short table file.
#include "core/EntornoPrueba.h"
#include "core/LienzoPrueba.h"
#include "PaginaGuardada.h"

#include "analysis/sampling/Mues414Proc.h"
#include "core/stats/TablasEstadisticas.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace kstr;

namespace {

// Turns a list of values into the callable that hands them over one by one. The list is captured
// by value, so the callable stays valid after the temporary passed to it is gone.
PasoCampo Paso(const QVariantList& v) {
    return [v](const std::function<void(const QVariant&)>& f) {
        for (const QVariant& x : v) f(x);
    };
}

// Each test gets its own temporary plant with the shipped tables and its own settings, so a test
// that damages a table file or changes the settings does not affect the next.
struct PlanMues414 : ::testing::Test {
    test::EntornoPrueba t;
    GrafParmRec g;
    // Sets all three settings on each call because the calculation writes the AQL it used back
    // into them: after a case with 0.05 the settings hold 0.065.
    Plan414 Calcula(int32_t lote, const QString& nivel, float aql) {
        g.Lote414 = lote, g.Nivel414 = nivel, g.NCA414 = aql;
        return CalculaPlan414(g, t.e);
    }
    // The estimates come from the plant's table through this callable. It captures the fixture, so
    // it must not outlive the test.
    Estimador414 Estima() const {
        return [this](double q, int letra) { return Stat_Tabla414(q, letra, t.e); };
    }
};

TEST_F(PlanMues414, CodeLetterSampleSizeAndM) {
    const QString letras = "BCDEFGHIJKLMNOPQ";
    // The cases sit on the edges: both sides of a batch class limit, an AQL below and above the
    // tabulated range, a sample larger than the batch, an arrow in the table and an unknown level.
    struct Caso { int32_t lote; const char* nivel; float aql; char letra; int n; double m; float tabla; } casos[] = {
        {5000, "IV", 1.0f, 'M', 50, 2.49, 1.0f},
        {8000, "IV", 1.0f, 'M', 50, 2.49, 1.0f},     // the class's largest batch belongs to it
        {8001, "IV", 1.0f, 'N', 75, 2.29, 1.0f},     // one more: the next class
        {500, "III", 0.05f, 'G', 15, 0.186, 0.065f}, // 0.05 becomes 0.065
        {500, "III", 20.0f, 'G', 15, 25.61, 15.0f},  // above 15 bounded to 15
        {3, "V", 10.0f, 'C', 3, 29.45, 10.0f},       // n 4 cut to the batch
        {40, "I", 0.65f, 'B', 5, 1.33, 0.65f},       // an arrow: D's plan below it
        {2000000, "x", 2.5f, 'P', 150, 4.43, 2.5f},  // unknown level: III
    };
    for (const Caso& c : casos) {
        const Plan414 p = Calcula(c.lote, c.nivel, c.aql);
        // The plan holds the letter as a position counted from 1: M is at index 11 of the string,
        // so the plan must say 12.
        EXPECT_EQ(p.Letra, letras.indexOf(QChar(c.letra)) + 1) << c.lote << " " << c.nivel;
        EXPECT_EQ(p.n, c.n) << c.lote << " " << c.nivel;
        EXPECT_DOUBLE_EQ(p.M, c.m) << c.lote << " " << c.nivel;
        EXPECT_EQ(p.AQL, c.tabla) << c.lote;
        // The adjusted AQL must reach the settings as well as the plan, so the two agree on the
        // value used.
        EXPECT_EQ(g.NCA414, c.tabla) << c.lote;
    }
    // Bounding the AQL, cutting n to the batch and falling back to level III all happen without a
    // message.
    EXPECT_TRUE(t.ui.Mostrados.empty());
}

TEST_F(PlanMues414, SampleOfTheFirstNValues) {
    // The null is skipped without taking a place, the text "3" counts as a number, and 100 comes
    // after the third value and is ignored. That leaves 1, 3 and 5: mean 3, and S = sqrt((4 + 0 +
    // 4) / 2) = 2, with n - 1 as divisor.
    const Muestra414 m = MuestraVariables(Paso({1.0, QVariant(), "3", 5.0, 100.0}), 3);
    EXPECT_EQ(m.Cuenta, 3);
    EXPECT_DOUBLE_EQ(m.Media, 3);
    EXPECT_DOUBLE_EQ(m.S, 2);
    // With too few values the count tells the caller: 2 found where 5 were asked for.
    const Muestra414 corta = MuestraVariables(Paso({1.0, QVariant(), 2.0}), 5);
    EXPECT_EQ(corta.Cuenta, 2);
    // Equal values give a tiny positive deviation instead of 0, so a distance to a limit can still
    // be divided by S.
    EXPECT_EQ(MuestraVariables(Paso({4.0, 4.0, 4.0}), 3).S, 1e-12);
}

TEST_F(PlanMues414, EstimatesAndVerdictByLimitKind) {
    Plan414 p = Calcula(5000, "IV", 1.0f);   // n 50, M 2.49
    Muestra414 m;
    m.Cuenta = 50, m.Media = 10, m.S = 1;
    struct Caso { const char* tipo; double L, U, M; double pU, pL; bool rechazo; } casos[] = {
        {"S", 0, 10, 2.49, 50, 0, true},     // mean on U: QU 0, pU 50
        {"S", 0, 10, 50, 50, 0, false},      // ... accepted only with M of 50
        {"I", 10, 20, 2.49, 0, 50, true},
        {"N", 9, 11, 2.49, 0, 0, false},     // no limit: p 0
        {"S", 0, 30, 2.49, 0.01, 0, false},  // Q beyond the polynomial
    };
    for (const Caso& c : casos) {
        // Only M changes between rows. An estimate of 50 passes when M is 50, so the batch is
        // rejected only when p is greater than M, not when they are equal.
        p.M = c.M;
        const ResultadoMues414 r = EvaluaMues414(p, m, c.tipo, c.L, c.U, Estima(), t.e);
        EXPECT_NEAR(r.pU, c.pU, 1e-9) << c.tipo << " " << c.U;
        EXPECT_NEAR(r.pL, c.pL, 1e-9) << c.tipo << " " << c.U;
        EXPECT_DOUBLE_EQ(r.p, r.pU + r.pL);
        EXPECT_EQ(r.Rechazado, c.rechazo) << c.tipo << " " << c.U;
    }
    p.M = 2.49;
    // With both limits, QU = (12 - 10) / 1 and QL = (10 - 8) / 1, each 2. Each side estimates
    // about 2 percent, which alone would pass an M of 2.49; their sum of about 4 does not, so this
    // shows that the verdict uses the total.
    const ResultadoMues414 b = EvaluaMues414(p, m, "B", 8, 12, Estima(), t.e);
    EXPECT_DOUBLE_EQ(b.QU, 2);
    EXPECT_DOUBLE_EQ(b.QL, 2);
    EXPECT_DOUBLE_EQ(b.pU, b.pL);
    EXPECT_NEAR(b.pU, 2.0, 0.2);   // n = 50 at Q = 2
    EXPECT_TRUE(b.Rechazado);
}

TEST_F(PlanMues414, OCCurveFallsAndHalvesAtM) {
    const Plan414 p = Calcula(5000, "IV", 1.0f);
    Muestra414 m;
    m.Cuenta = 50, m.Media = 0, m.S = 1;
    const ResultadoMues414 r = EvaluaMues414(p, m, "S", 0, 3, Estima(), t.e);
    // An assertion that stops the test, because the search for the nearest point and the last
    // element below need a curve with points.
    ASSERT_GT(r.Curva.size(), 100u);
    for (size_t i = 1; i < r.Curva.size(); ++i) {
        // Each point pairs a percent defective with its probability of acceptance. The curve runs
        // from bad batches to good ones, so the percentage may stay level but not rise, while the
        // acceptance must strictly increase.
        EXPECT_LE(r.Curva[i].first, r.Curva[i - 1].first + 1e-9) << i;
        EXPECT_GT(r.Curva[i].second, r.Curva[i - 1].second) << i;
        EXPECT_LT(r.Curva[i].first, 8.0);
    }
    // Acceptance one half where p is M.
    auto cerca = std::min_element(r.Curva.begin(), r.Curva.end(), [](auto a, auto b) {
        return std::abs(a.second - 0.5) < std::abs(b.second - 0.5);
    });
    // The point with acceptance closest to 0.5 must lie within 0.05 of M, here between 2.44 and
    // 2.54 percent.
    EXPECT_NEAR(cerca->first, p.M, 0.05);
    EXPECT_GT(r.Curva.back().second, 0.99);
}

TEST_F(PlanMues414, MissingOrShortTableIsToldAndLeavesTheSettings) {
    // Read before the loop, because the cases overwrite the file and finally remove it.
    const QByteArray entero = t.planta.Lee("ZUL/KT414B3.ZUL");
    struct Caso { const char* que; QByteArray datos; } casos[] = {
        {"short", entero.left(40 * kLargo414B3)},    // no M record of letter M
        {"only classes", entero.left(10 * kLargo414B3)},
        {"missing", QByteArray()},
    };
    for (const Caso& k : casos) {
        // Empty data stands for a missing file, so the file is removed rather than written with no
        // bytes.
        if (k.datos.isEmpty()) QFile::remove(t.e.DirParam + "KT414B3.ZUL");
        else t.planta.Escribe("ZUL/KT414B3.ZUL", k.datos);
        t.ui.Limpia();
        // 0.7 lies between the tabulated 0.65 and 1.0, so an AQL written back before the failure
        // would show as a change.
        g.Lote414 = 5000, g.Nivel414 = "IV", g.NCA414 = 0.7f;
        // The failure must both throw and be told to the user exactly once; the messages are
        // cleared before each case so that the count is its own.
        EXPECT_THROW(CalculaPlan414(g, t.e), ErrorInformado) << k.que;
        EXPECT_TRUE(t.ui.Mostro("KT414B3.ZUL")) << k.que;
        EXPECT_EQ(t.ui.Textos().size(), 1) << k.que;
        EXPECT_EQ(g.NCA414, 0.7f) << k.que;
    }
}

TEST_F(PlanMues414, Z19PlanColumnsAndBounds) {
    // The lower bound of a range belongs to its column: 0.109 is still column 1 and 0.11 is
    // already column 2. From 7.0 on, column 11 is used.
    struct Col { float aql; int columna; } cols[] = {
        {0.109f, 1}, {0.11f, 2}, {0.164f, 2}, {0.165f, 3}, {6.99f, 10}, {7.0f, 11}, {10.0f, 11},
    };
    for (const Col& c : cols) EXPECT_EQ(ColumnaZ19(c.aql), c.columna) << c.aql;
    struct Caso { int32_t lote; const char* nivel; float aql; int32_t loteFinal; int letra, n; double m; float tabla; } casos[] = {
        {2, "II", 1.0f, 3, 1, 3, 1.53, 1.0f},   // batch 2 drawn as 3; B's arrow at 1.0: C's plan, n cut to 3
        {5000, "II", 0.05f, 5000, 11, 75, 0.330, 0.10f},   // 0.05 bounded to 0.1; class 3201-10000 at II: L
        {5000, "x", 1.0f, 5000, 11, 75, 2.29, 1.0f},        // unknown level: II
    };
    for (const Caso& c : casos) {
        g.LoteZ19 = c.lote, g.NivelZ19 = c.nivel, g.NCAZ19 = c.aql;
        const Plan414 p = CalculaPlanZ19(g, t.e);
        // A batch raised to the minimum is written back to the settings, as 2 becoming 3 shows.
        EXPECT_EQ(g.LoteZ19, c.loteFinal) << c.lote;
        EXPECT_EQ(p.Letra, c.letra) << c.lote;
        EXPECT_EQ(p.n, c.n) << c.lote;
        EXPECT_DOUBLE_EQ(p.M, c.m) << c.lote;
    }
    // Kind "S" with the mean above U reads the row of Q = 0.
    g.LoteZ19 = 5000, g.NivelZ19 = "II", g.NCAZ19 = 1.0f;
    const Plan414 p = CalculaPlanZ19(g, t.e);
    Muestra414 m;
    m.Cuenta = 75, m.Media = 12, m.S = 1;
    // The same evaluation serves both standards; only the table behind the callable changes. Here
    // Q = (10 - 12) / 1 = -2, which gives the 50 percent of Q = 0 and not a larger estimate.
    const ResultadoMues414 r = EvaluaMues414(
        p, m, "S", 0, 10, [this](double q, int letra) { return Stat_TablaZ19B5(q, letra, t.e); }, t.e);
    EXPECT_DOUBLE_EQ(r.pU, 50);
    EXPECT_TRUE(r.Rechazado);
}

TEST_F(PlanMues414, PageShowsPlanEstimatesAndVerdict) {
    for (bool monitor : {false, true}) {
        test::LienzoPrueba l;
        // Each label is named after its item number, so a text found on the page tells which item
        // was drawn.
        for (int i = 0; i <= 36; ++i) l.lang.Pon(1, i, 31, QString("T31.%1").arg(i));
        const Plan414 p = Calcula(5000, "IV", 1.0f);
        Muestra414 m;
        m.Cuenta = 50, m.Media = 10, m.S = 1;
        const ResultadoMues414 r = EvaluaMues414(p, m, "S", 0, 10, Estima(), t.e);
        DibujoMues414 d;
        d.Monitor = monitor;
        d.Formato = "##0.00";
        DibujaMues414(l.s, r, d);
        // The two layouts take their labels from different items of the same table; only item 17
        // is common to both.
        const QStringList esperados =
            monitor ? QStringList{"T31.20", "T31.24", "T31.31", "T31.32", "T31.34", "T31.35", "T31.17"}
                    : QStringList{"T31.3", "T31.7", "T31.14", "T31.15", "T31.18", "T31.19", "T31.17"};
        for (const QString& x : esperados) EXPECT_TRUE(l.Texto(x)) << x.toStdString() << " " << monitor;
        for (const char* x : {"5000", "IV", "1.000", "50", "2.490", "10.00", "0.00", "1.00", "50.000"})
            EXPECT_TRUE(l.Texto(x)) << x << " " << monitor;
        // The batch is rejected, so this label must be absent from the layout being drawn.
        EXPECT_FALSE(l.Texto(monitor ? "T31.33" : "T31.16"));
        EXPECT_FALSE(l.De(Trazo::Tipo::Polilinea).empty());
    }
}

// The page on a window's picture, drawn and then laid down from its kept parts, is the page
// a recording surface draws, full and compact, and follows a new sample's estimates.
TEST_F(PlanMues414, PageKeptOnAPictureIsThePageDrawn) {
    for (bool monitor : {false, true}) {
        test::LienzoPrueba l;
        for (int i = 0; i <= 36; ++i) l.lang.Pon(1, i, 31, QString("T31.%1").arg(i));
        l.graf.Degradado = 30;
        const Plan414 p = Calcula(5000, "IV", 1.0f);
        // The helper calls this four times for each sample and swaps the surface in between, so
        // the drawing must depend on k alone. The mean of 9.2 moves QU from 2 to 2.8, which makes
        // the two pages differ as the helper requires.
        test::PaginasSeGuardanBien(l, 2, [&](int k) {
            Muestra414 m;
            m.Cuenta = 50, m.Media = k ? 9.2 : 10, m.S = 1;
            const ResultadoMues414 r = EvaluaMues414(p, m, "B", 0, 12, Estima(), t.e);
            DibujoMues414 d;
            d.Monitor = monitor;
            DibujaMues414(l.s, r, d);
        });
    }
}

TEST_F(PlanMues414, AShortageWritesOnlyItsTwoLines) {
    test::LienzoPrueba l;
    l.lang.Pon(1, 1, 31, "Requeridos:");
    l.lang.Pon(1, 2, 31, "Faltan:");
    // 50 values are needed and 12 were found, so 38 are missing. Both lines go out as one text,
    // and nothing else may be drawn.
    FaltanMues414(l.s, 1, 50, 12);
    EXPECT_EQ(l.TextosPlanos(), QStringList{"Requeridos:50\nFaltan:38"});
}

}  // namespace
