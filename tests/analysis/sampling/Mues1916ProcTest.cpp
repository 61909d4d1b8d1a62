// The MIL-STD-1916 plans on the shipped table file: plan by batch size, verification level
// and stage; the attributes verdict and OC curve; the variables criteria by limit kind; the
// two pages; a missing or short table file and a class without code letter.
#include "core/EntornoPrueba.h"
#include "core/LienzoPrueba.h"
#include "PaginaGuardada.h"

#include "analysis/sampling/Mues1916Proc.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace kstr;

namespace {

PasoCampo Paso(const QVariantList& v) {
    return [v](const std::function<void(const QVariant&)>& f) {
        for (const QVariant& x : v) f(x);
    };
}

struct PlanMues1916 : ::testing::Test {
    test::EntornoPrueba t;
    GrafParmRec g;
    Plan1916 Calcula(int32_t lote, int nivel, const QString& etapa, bool variables) {
        g.Lote1916 = lote, g.NivelVerif1916 = int16_t(nivel), g.Etapa1916 = etapa;
        return CalculaPlan1916(g, variables, t.e);
    }
    Muestra414 Muestra(double media, double s, long n) {
        Muestra414 m;
        m.Cuenta = n, m.Media = media, m.S = s;
        return m;
    }
};

TEST_F(PlanMues1916, CodeLetterColumnAndSampleSizes) {
    struct Caso {
        int32_t lote; int nivel; const char* etapa;
        int letra, columna, nAtr, nVar; double k, F; const char* etapaFinal;
    } casos[] = {
        {100, 4, "N", 1, 4, 80, 21, 2.481, 0.184, "N"},
        {170, 1, "N", 1, 1, 5, 4, 1.203, 0.317, "N"},       // the class's largest batch belongs to it
        {171, 1, "N", 2, 1, 6, 5, 1.310, 0.300, "N"},       // one more: the next class
        {1000, 4, "A", 2, 5, 256, 33, 2.547, 0.180, "A"},   // tightened: n of column V, k and F of IV
        {100000, 7, "A", 5, 8, 8192, 86, 3.602, 0.132, "A"},// level VII tightened: column T
        {50, 1, "R", 1, 0, 3, 3, 1.203, 0.317, "R"},        // level I reduced: column R
        {100, 4, "T", 1, 5, 100, 29, 2.481, 0.184, "A"},    // "T" is tightened; n 192 cut to the batch
        {100, 4, "X", 1, 4, 80, 21, 2.481, 0.184, "N"},     // an unknown stage is normal
        {2, 7, "N", 1, 7, 2, 2, 3.364, 0.141, "N"},         // both sample sizes cut to the batch
    };
    for (const Caso& c : casos) {
        const Plan1916 p = Calcula(c.lote, c.nivel, c.etapa, true);
        EXPECT_EQ(p.Letra, c.letra) << c.lote << " " << c.etapa;
        EXPECT_EQ(p.Columna, c.columna) << c.lote << " " << c.etapa;
        EXPECT_EQ(p.nAtributos, c.nAtr) << c.lote << " " << c.etapa;
        EXPECT_EQ(p.n, c.nVar) << c.lote << " " << c.etapa;
        EXPECT_DOUBLE_EQ(p.k, c.k) << c.lote << " " << c.etapa;
        EXPECT_DOUBLE_EQ(p.F, c.F) << c.lote << " " << c.etapa;
        EXPECT_EQ(g.Etapa1916, c.etapaFinal) << c.lote;
        EXPECT_EQ(Calcula(c.lote, c.nivel, c.etapa, false).n, c.nAtr) << c.lote << " " << c.etapa;
    }
    EXPECT_TRUE(t.ui.Mostrados.empty());
}

TEST_F(PlanMues1916, PAxisRangeFollowsTheLevelWhateverTheStage) {
    for (const char* etapa : {"N", "A", "R"}) {
        EXPECT_DOUBLE_EQ(Calcula(500, 1, etapa, false).w, 30) << etapa;
        EXPECT_DOUBLE_EQ(Calcula(500, 7, etapa, false).w, 0.15) << etapa;
    }
    EXPECT_DOUBLE_EQ(Rango1916(4), 2.5);
}

TEST_F(PlanMues1916, AttributesOneDefectiveRejects) {
    const Plan1916 p = Calcula(100, 4, "N", false);   // n 80
    Conteo105 c;
    c.Cuenta = 80;
    ResultadoMues1916Atr r = EvaluaMues1916Atr(p, c);
    EXPECT_FALSE(r.Rechazado);
    c.d = 1;
    r = EvaluaMues1916Atr(p, c);
    EXPECT_TRUE(r.Rechazado);
    ASSERT_EQ(r.Curva.size(), 281u);
    EXPECT_DOUBLE_EQ(r.Curva.front().second, 1);
    EXPECT_DOUBLE_EQ(r.Curva.back().first, 2.5);
    EXPECT_NEAR(r.Curva.back().second, std::pow(0.975, 80), 1e-12);
    EXPECT_DOUBLE_EQ(r.Tabla[0].first, 0.3125);
    EXPECT_DOUBLE_EQ(r.Tabla[4].first, 5);
    EXPECT_NEAR(r.Tabla[4].second, std::pow(0.95, 80), 1e-12);
    // A batch below the sample size: n, and the n of the curve, are the batch size.
    const ResultadoMues1916Atr b = EvaluaMues1916Atr(Calcula(10, 4, "N", false), c);
    EXPECT_EQ(b.Plan.n, 10);
    EXPECT_NEAR(b.Curva.back().second, std::pow(0.975, 10), 1e-12);
}

TEST_F(PlanMues1916, ValuesBeyondTheLimitsByKind) {
    const PasoCampo v = Paso({9.0, QVariant(), 11.0, 10.0, "12", 8.0});
    struct Caso { const char* tipo; int n; long fuera; } casos[] = {
        {"S", 5, 2}, {"I", 5, 2}, {"B", 5, 4}, {"B", 3, 2}, {"N", 5, 0},
    };
    for (const Caso& c : casos) EXPECT_EQ(CuentaFuera(v, c.n, c.tipo, 9.5, 10.5), c.fuera) << c.tipo << " " << c.n;
}

TEST_F(PlanMues1916, VariablesCriteriaAndVerdict) {
    const Plan1916 p = Calcula(100, 4, "N", true);   // n 21, k 2.481, F 0.184
    struct Caso {
        const char* tipo; double media, s, L, U; long fuera;
        bool c1, c2, c3, rechazado;
    } casos[] = {
        {"S", 10, 1, 0, 13, 0, true, true, false, false},      // QU 3 >= k
        {"S", 10, 1, 0, 12, 0, true, false, false, true},      // QU 2 < k
        {"S", 10, 1, 0, 13, 1, false, true, false, true},      // one value beyond U rejects
        {"I", 10, 1, 7, 0, 0, true, true, false, false},
        {"B", 10, 1, 4, 16, 0, true, true, true, false},       // ratio 1/12 <= F
        {"B", 10, 1, 7.4, 12.6, 0, true, true, false, true},   // Q 2.6 passes k, the ratio 1/5.2 fails F
        {"B", 10, 1, 4, 16, 2, false, true, true, true},
        {"N", 10, 1, 0, 0, 0, true, false, false, true},       // no limits: always rejected
    };
    for (const Caso& c : casos) {
        const ResultadoMues1916Var r = EvaluaMues1916Var(p, Muestra(c.media, c.s, 21), c.fuera, c.tipo, c.L, c.U);
        EXPECT_EQ(r.Criterio1, c.c1) << c.tipo << " " << c.U;
        EXPECT_EQ(r.Criterio2, c.c2) << c.tipo << " " << c.U;
        EXPECT_EQ(r.Criterio3, c.c3) << c.tipo << " " << c.U;
        EXPECT_EQ(r.Rechazado, c.rechazado) << c.tipo << " " << c.U;
        EXPECT_EQ(r.Curva.size(), 281u);
    }
    // U = L with "B": the ratio is 0 and criterion (3) holds.
    const ResultadoMues1916Var r = EvaluaMues1916Var(p, Muestra(10, 1e-12, 21), 0, "B", 10, 10);
    EXPECT_DOUBLE_EQ(r.Razon, 0);
    EXPECT_TRUE(r.Criterio3);
    // The OC curve is the attributes plan's of the same letter and column.
    EXPECT_NEAR(r.Curva.back().second, std::pow(0.975, 80), 1e-12);
}

TEST_F(PlanMues1916, MissingShortOrLetterlessTableIsToldAndLeavesTheSettings) {
    const QByteArray entero = t.planta.Lee("ZUL/KT1916.ZUL");
    QByteArray sinLetra = entero;
    sinLetra.replace(11 + 5 * 4 - 1, 5, "    0");   // class 1, level IV
    struct Caso { const char* que; QByteArray datos; bool variables; } casos[] = {
        {"short for the variables", entero.left(20 * kLargo1916), true},
        {"only classes", entero.left(11 * kLargo1916), false},
        {"no code letter", sinLetra, false},
        {"missing", QByteArray(), false},
    };
    for (const Caso& k : casos) {
        if (k.datos.isEmpty()) QFile::remove(t.e.DirParam + "KT1916.ZUL");
        else t.planta.Escribe("ZUL/KT1916.ZUL", k.datos);
        t.ui.Limpia();
        g.Lote1916 = 100, g.NivelVerif1916 = 4, g.Etapa1916 = "T";
        EXPECT_THROW(CalculaPlan1916(g, k.variables, t.e), ErrorInformado) << k.que;
        EXPECT_TRUE(t.ui.Mostro("KT1916.ZUL")) << k.que;
        EXPECT_EQ(t.ui.Textos().size(), 1) << k.que;
        EXPECT_EQ(g.Etapa1916, "T") << k.que;
    }
}

TEST_F(PlanMues1916, AttributesPageShowsPlanVerdictAndTable) {
    for (bool monitor : {false, true}) {
        test::LienzoPrueba l;
        for (int i = 0; i <= 43; ++i) l.lang.Pon(1, i, 55, QString("T55.%1").arg(i));
        for (int i = 0; i <= 29; ++i) l.lang.Pon(1, i, 30, QString("T30.%1").arg(i));
        Conteo105 c;
        c.Cuenta = 192, c.d = 1;
        const ResultadoMues1916Atr r = EvaluaMues1916Atr(Calcula(1000, 4, "A", false), c);
        DibujoMues1916 d;
        d.Monitor = monitor;
        DibujaMues1916Atr(l.s, r, d);
        for (const char* x : {"T55.3", "T55.8", "T55.17", "T30.9", "1000", "4", "256", "0", "1", "2.50"})
            EXPECT_TRUE(l.Texto(x)) << x << " " << monitor;
        EXPECT_TRUE(l.Texto(monitor ? "T55.33" : "T55.30")) << monitor;
        EXPECT_EQ(l.Texto("T30.12") != nullptr, !monitor);
        EXPECT_EQ(l.Texto("0.313 %") != nullptr, !monitor);   // first OC row: 0.125 w
        EXPECT_FALSE(l.Texto("T55.18"));
        EXPECT_FALSE(l.De(Trazo::Tipo::Polilinea).empty());
    }
}

// Both pages on a window's picture, drawn and then laid down from their kept parts, are the
// pages a recording surface draws, full and compact, and follow a new sample.
TEST_F(PlanMues1916, PagesKeptOnAPictureAreThePagesDrawn) {
    for (bool monitor : {false, true}) {
        test::LienzoPrueba l;
        for (int i = 0; i <= 43; ++i) l.lang.Pon(1, i, 55, QString("T55.%1").arg(i));
        for (int i = 0; i <= 36; ++i) l.lang.Pon(1, i, 31, QString("T31.%1").arg(i));
        for (int i = 0; i <= 29; ++i) l.lang.Pon(1, i, 30, QString("T30.%1").arg(i));
        l.graf.Degradado = -40;
        DibujoMues1916 d;
        d.Monitor = monitor;
        const Plan1916 atr = Calcula(1000, 4, "A", false), var = Calcula(100, 4, "N", true);
        test::PaginasSeGuardanBien(l, 2, [&](int k) {
            Conteo105 c;
            c.Cuenta = 192, c.d = k;
            DibujaMues1916Atr(l.s, EvaluaMues1916Atr(atr, c), d);
        });
        test::PaginasSeGuardanBien(l, 2, [&](int k) {
            DibujaMues1916Var(l.s, EvaluaMues1916Var(var, Muestra(k ? 10.01 : 10, 0.01, 21), 0, "B", 9.9, 10.1), d);
        });
    }
}

TEST_F(PlanMues1916, VariablesPageShowsCriteriaAndVerdict) {
    test::LienzoPrueba l;
    for (int i = 0; i <= 43; ++i) l.lang.Pon(1, i, 55, QString("T55.%1").arg(i));
    for (int i = 0; i <= 36; ++i) l.lang.Pon(1, i, 31, QString("T31.%1").arg(i));
    const ResultadoMues1916Var r =
        EvaluaMues1916Var(Calcula(100, 4, "N", true), Muestra(10, 1e-12, 21), 0, "B", 10, 10);
    DibujoMues1916 d;
    d.Formato = "##0.00";
    DibujaMues1916Var(l.s, r, d);
    // U = L: the ratio 0 passes (3), the index 0 fails (2), and the batch is rejected.
    for (const char* x : {"T55.35", "T55.43", "T55.17", "T31.17", "T31.18", "2.481", "0.184", "10.00", "0  T55.16",
                          "0.000  T55.16", "0.000  T55.15"})
        EXPECT_TRUE(l.Texto(x)) << x;
    EXPECT_FALSE(l.Texto("T55.18"));

    test::LienzoPrueba f;
    f.lang.Pon(1, 1, 55, "Requeridos:");
    f.lang.Pon(1, 2, 55, "Faltan:");
    FaltanMues1916(f.s, 1, 21, 5);
    EXPECT_EQ(f.TextosPlanos(), QStringList{"Requeridos:21\nFaltan:16"});
}

}  // namespace
