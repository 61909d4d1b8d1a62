// The MIL-STD-105 plan on the shipped table file, its count, verdict and OC curve drawn on a
// recording picture; the plan settings' bounds and the sample window; a missing or short
// table file.
#include "core/EntornoPrueba.h"
#include "core/LienzoPrueba.h"
#include "PaginaGuardada.h"

#include "analysis/sampling/Mues105Proc.h"
#include "core/stats/TablasEstadisticas.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace kstr;

namespace {

PasoCampo Paso(const QVariantList& v) {
    return [v](const std::function<void(const QVariant&)>& f) {
        for (const QVariant& x : v) f(x);
    };
}

struct Plan : ::testing::Test {
    test::EntornoPrueba t;
    GrafParmRec g;
    Plan105 Calcula(int32_t lote, const QString& nivel, float aql) {
        g.Lote105 = lote, g.Nivel105 = nivel, g.NCA105 = aql;
        return CalculaPlan105(g, t.e);
    }
};

TEST_F(Plan, CodeLetterSampleSizeAndAcceptanceNumber) {
    struct Caso { int32_t lote; const char* nivel; float aql; char letra; int n; double c; float tabla; } casos[] = {
        {5000, "II", 0.65f, 'L', 200, 3, 0.65f},
        {500, "II", 0.65f, 'H', 50, 1, 0.65f},      // the class's largest batch belongs to it
        {501, "II", 0.65f, 'J', 80, 1, 0.65f},      // one more: the next class
        {2, "III", 1.0f, 'B', 2, 0, 1.0f},          // n 3 cut to the batch
        {1, "II", 1.0f, 'A', 2, 0, 1.0f},           // a batch below 2 becomes 2
        {5000, "II", 0.7f, 'L', 200, 5, 1.0f},      // the next standard AQL
        {5000, "II", 1000, 'L', 200, 2112, 1000},
        {5000, "II", 0.001f, 'L', 200, 0, 0.01f},   // 0.01 before the search
        {999999999, "S1", 2.5f, 'D', 8, 0, 2.5f},   // last class, S1
        {5000, "1", 0.65f, 'L', 200, 3, 0.65f},     // a level that is no code: II
        {5000, "SII", 0.65f, 'L', 200, 3, 0.65f},
        {5000, "", 0.65f, 'L', 200, 3, 0.65f},
        {5000, "S4", 0.65f, 'G', 32, 0, 0.65f},     // below the arrow of letter G: 0
    };
    for (const Caso& k : casos) {
        const Plan105 p = Calcula(k.lote, k.nivel, k.aql);
        const QString que = QString("%1 %2 %3").arg(k.lote).arg(k.nivel).arg(double(k.aql));
        EXPECT_EQ(LetraCodigo(p.Letra), QChar(k.letra)) << que.toStdString();
        EXPECT_EQ(p.n, k.n) << que.toStdString();
        EXPECT_EQ(p.c, k.c) << que.toStdString();
        EXPECT_EQ(p.AQL, k.tabla) << que.toStdString();
        EXPECT_EQ(g.NCA105, k.tabla) << "the table's AQL goes back into the settings";
        EXPECT_TRUE(g.Nivel105 == "II" || g.Nivel105 == k.nivel);
    }
    EXPECT_TRUE(t.ui.Mostrados.empty());
}

TEST_F(Plan, OperatingCharacteristicOfTheLPlan) {
    const Plan105 p = Calcula(5000, "II", 0.65f);
    const ResultadoMues105 r = EvaluaMues105(p, {});
    struct Fila { const char *p, *pa, *rechazo; } filas[] = {
        {"0.325 %", "99.6 %", "0.4 %"}, {"0.650 %", "95.7 %", "4.3 %"}, {"1.300 %", "73.7 %", "26.3 %"},
        {"2.600 %", "23.4 %", "76.6 %"}, {"5.200 %", "0.7 %", "99.3 %"},
    };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(FormatoVB(r.Tabla[i].first / 100, "##0.000 %"), filas[i].p);
        EXPECT_EQ(FormatoVB(r.Tabla[i].second, "##0.0 %"), filas[i].pa) << filas[i].p;
        EXPECT_EQ(FormatoVB(1 - r.Tabla[i].second, "##0.0 %"), filas[i].rechazo) << filas[i].p;
    }
    ASSERT_EQ(r.Curva.size(), 281u);
    EXPECT_DOUBLE_EQ(r.Curva.front().second, 1.0);
    EXPECT_NEAR(r.Curva.back().first, 5.2, 1e-6);
    for (size_t i = 1; i < r.Curva.size(); ++i) EXPECT_LE(r.Curva[i].second, r.Curva[i - 1].second + 1e-12);
}

TEST(PlanOC, AcceptanceProbabilityStaysWithinZeroAndOne) {
    struct Caso { int n; double c; double p; float aql; double pa; } casos[] = {
        {20, 0, 5, 0.65f, std::pow(0.95, 20)},   // c = 0: (1 - q)^n
        {200, 3, 150, 10, 0},                     // q above 1 is held at 1
        {2, 30, 8000, 1000, 0.0},                 // defects per hundred units: Poisson, mean 160
        {2, 30, 1000, 1000, 0.9865},              // Poisson, mean 20
        {2000, 233, 10, 10, -1},                  // coefficients beyond a double
        {200, 3, 0, 0.65f, 1},
    };
    for (const Caso& k : casos) {
        const double pa = PaPlan105(k.n, k.c, k.p, k.aql);
        EXPECT_GE(pa, 0) << k.n << " " << k.p;
        EXPECT_LE(pa, 1) << k.n << " " << k.p;
        if (k.pa >= 0) {
            EXPECT_NEAR(pa, k.pa, 5e-4) << k.n << " " << k.p;
        }
    }
}

TEST(Conteo, DefectivesByKind) {
    struct Caso { const char* anali; QVariantList v; long cuenta; double d; long negativos; } casos[] = {
        {"D", {"R", "r2", "OK", QVariant()}, 3, 2, 0},
        {"D", {"Rayado", "", "bien", "A"}, 4, 1, 0},
        {"A", {2.0, QVariant(), 0.0, "3 piezas", "x"}, 4, 5, 0},
        {"A", {-2.0, 1.0, -1.0}, 3, 1, 2},        // negative counts add nothing
    };
    for (const Caso& k : casos) {
        const Conteo105 c = CuentaDefectivos(Paso(k.v), k.anali);
        EXPECT_EQ(c.Cuenta, k.cuenta) << k.anali;
        EXPECT_EQ(c.d, k.d) << k.anali;
        EXPECT_EQ(c.Negativos, k.negativos) << k.anali;
    }
}

TEST(Veredicto, DefectivesAboveTheAcceptanceNumberReject) {
    struct Caso { double c, d; bool rechazado; } casos[] = {{0, 1, true}, {0, 0, false}, {3, 3, false}, {3, 4, true}};
    for (const Caso& k : casos) {
        Plan105 p;
        p.n = 50, p.c = k.c, p.AQL = 1;
        Conteo105 c;
        c.d = k.d;
        EXPECT_EQ(EvaluaMues105(p, c).Rechazado, k.rechazado) << k.c << " " << k.d;
    }
}

TEST(AjustesPlan, BoundsOfEachPlan) {
    GrafParmRec g;
    g.Lote105 = 0, g.Nivel105 = "iii", g.NCA105 = 5000;
    AjustaPlan105(g);
    EXPECT_EQ(g.Lote105, 2);
    EXPECT_EQ(g.Nivel105, "II");
    EXPECT_EQ(g.NCA105, 1000.0f);
    g.Lote414 = 1, g.Nivel414 = "VI", g.NCA414 = 0.01f;
    AjustaPlan414(g);
    EXPECT_EQ(g.Lote414, 3);
    EXPECT_EQ(g.Nivel414, "III");
    EXPECT_EQ(g.NCA414, 0.04f);
    g.LoteZ19 = 2, g.NivelZ19 = "S4", g.NCAZ19 = 12;
    AjustaPlanZ19(g, false);
    EXPECT_EQ(g.LoteZ19, 2);
    AjustaPlanZ19(g, true);
    EXPECT_EQ(g.LoteZ19, 3);
    EXPECT_EQ(g.NivelZ19, "S4");
    EXPECT_EQ(g.NCAZ19, 10.0f);
    g.Lote1916 = -5, g.NivelVerif1916 = 9, g.Etapa1916 = "T";
    AjustaPlan1916(g, false);
    EXPECT_EQ(g.Lote1916, 2);
    EXPECT_EQ(g.NivelVerif1916, 7);
    EXPECT_EQ(g.Etapa1916, "A");
    g.Etapa1916 = "X", g.NivelVerif1916 = 0;
    AjustaPlan1916(g, false);
    EXPECT_EQ(g.Etapa1916, "X");
    EXPECT_EQ(g.NivelVerif1916, 1);
    AjustaPlan1916(g, true);
    EXPECT_EQ(g.Etapa1916, "N");
}

TEST(AjustesPlan, SampleWindowHoldsKSubgroupsEndingAtTheGridRow) {
    struct Caso { long n; int subgrupo; int32_t k; } casos[] = {{13, 5, 3}, {200, 1, 200}, {200, 5, 40}, {2, 0, 2}};
    for (const Caso& c : casos) {
        SeleDataRec sd;
        VentanaMuestra(sd, c.n, c.subgrupo);
        EXPECT_EQ(sd.ModoIni, 5);
        EXPECT_EQ(sd.SubgruposAtras, c.k) << c.n << " " << c.subgrupo;
        EXPECT_EQ(sd.ModoFin, 3);
    }
}

TEST_F(Plan, MissingOrShortTableIsToldAndLeavesTheSettings) {
    const QByteArray entero = t.planta.Lee("ZUL/KT105A2N.ZUL");
    struct Caso { const char* que; QByteArray datos; } casos[] = {
        {"short", entero.left(17 * kLargo105)},    // no record of letter L
        {"only classes", entero.left(10 * kLargo105)},
        {"missing", QByteArray()},
    };
    for (const Caso& k : casos) {
        if (k.datos.isEmpty()) QFile::remove(t.e.DirParam + "KT105A2N.ZUL");
        else t.planta.Escribe("ZUL/KT105A2N.ZUL", k.datos);
        t.ui.Limpia();
        g.Lote105 = 5000, g.Nivel105 = "x", g.NCA105 = 0.7f;
        EXPECT_THROW(CalculaPlan105(g, t.e), ErrorInformado) << k.que;
        EXPECT_TRUE(t.ui.Mostro("KT105A2N.ZUL")) << k.que;
        EXPECT_EQ(t.ui.Textos().size(), 1) << k.que;
        EXPECT_EQ(g.Nivel105, "x") << k.que;
        EXPECT_EQ(g.NCA105, 0.7f) << k.que;
    }
}

// The page on a window's picture, drawn and then laid down from its kept parts, is the page
// a recording surface draws, full and compact, and follows a new count.
TEST_F(Plan, PageKeptOnAPictureIsThePageDrawn) {
    for (bool monitor : {false, true}) {
        test::LienzoPrueba l;
        for (int i = 0; i <= 29; ++i) l.lang.Pon(1, i, 30, QString("T30.%1").arg(i));
        l.graf.Degradado = 30;
        const Plan105 p = Calcula(5000, "II", 0.65f);
        test::PaginasSeGuardanBien(l, 2, [&](int k) {
            Conteo105 c;
            c.Cuenta = 200, c.d = k ? 2 : 4;
            DibujoMues105 d;
            d.Monitor = monitor;
            DibujaMues105(l.s, EvaluaMues105(p, c), d);
        });
    }
}

TEST_F(Plan, PageShowsPlanVerdictAndTable) {
    test::LienzoPrueba l;
    for (int i = 0; i <= 29; ++i) l.lang.Pon(1, i, 30, QString("T30.%1").arg(i));
    const Plan105 p = Calcula(5000, "II", 0.65f);
    Conteo105 c;
    c.Cuenta = 200, c.d = 4;
    const ResultadoMues105 r = EvaluaMues105(p, c);
    DibujoMues105 d;
    DibujaMues105(l.s, r, d);
    for (const char* t : {"5000", "II", "0.650", "200", "3", "4", "T30.17", "99.6 %", "0.4 %", "0.325 %", "5.200 %",
                          "0.7 %", "T30.12", "T30.16", "T30.10", "T30.11", "T30.9", "5.20", "0.00"})
        EXPECT_TRUE(l.Texto(t)) << t;
    EXPECT_FALSE(l.Texto("T30.18"));
    // The verdict row in palette colour 4, framed.
    EXPECT_EQ(l.Texto("T30.17")->color, l.paleta.Color[4]);
    const auto curvas = l.De(Trazo::Tipo::Polilinea);
    ASSERT_EQ(curvas.size(), 1u);
    EXPECT_EQ(curvas[0].vertices.size(), 282u);
    EXPECT_EQ(curvas[0].vertices.front(), QPointF(50, 106));

    // Compact page: no OC table, the compact labels and verdict.
    l.obj->RegistroPropio.clear();
    c.d = 3;
    d.Monitor = true;
    DibujaMues105(l.s, EvaluaMues105(p, c), d);
    EXPECT_TRUE(l.Texto("T30.28"));
    EXPECT_TRUE(l.Texto("T30.22"));
    EXPECT_FALSE(l.Texto("99.6 %"));
    EXPECT_FALSE(l.Texto("T30.12"));
    const auto compacta = l.De(Trazo::Tipo::Polilinea);
    ASSERT_EQ(compacta.size(), 1u);
    EXPECT_EQ(compacta[0].vertices.front(), QPointF(50, 32));
}

}  // namespace

TEST(AjustesPlan, TheSampleIsCutByRowAndKeepsTheNewestValues) {
    // Rows 1..8; 2 and 3 share the second of row 4 (the window's first), row 6 has no value.
    const QDateTime t = QDateTime(QDate(2024, 5, 2), QTime(8, 0));
    std::vector<FilaMuestra> filas;
    for (int n = 1; n <= 8; ++n) {
        FilaMuestra f;
        f.N = n;
        f.Fecha = n >= 2 && n <= 4 ? t : t.addSecs(60 * n);
        if (n != 6) f.Valor = double(10 * n);
        filas.push_back(f);
    }
    struct Caso {
        int32_t ini, fin;
        long ultimos;
        std::vector<int32_t> n;
    } casos[] = {
        {4, 8, 0, {4, 5, 7, 8}},   // the rows of the same second before the window are out
        {4, 8, 3, {5, 7, 8}},      // the newest three values, not the first three
        {4, 8, 9, {4, 5, 7, 8}},   // fewer values than asked: all of them
        {0, 0, 2, {7, 8}},         // both ends open
        {2, 5, 0, {2, 3, 4, 5}},
        {9, 12, 0, {}},
    };
    for (const Caso& c : casos) {
        const std::vector<FilaMuestra> m = MuestraVentana(filas, c.ini, c.fin, c.ultimos);
        std::vector<int32_t> n;
        for (const FilaMuestra& f : m) n.push_back(f.N);
        EXPECT_EQ(n, c.n) << c.ini << ".." << c.fin << " / " << c.ultimos;
        std::vector<double> valores;
        PasoDeMuestra(m)([&](const QVariant& v) { valores.push_back(v.toDouble()); });
        ASSERT_EQ(valores.size(), n.size());
        for (size_t i = 0; i < n.size(); ++i) EXPECT_EQ(valores[i], 10.0 * n[i]);
        SeleDataRec sd;
        sd.FechaIni = sd.FechaFin = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        NombraMuestra(sd, m);
        if (m.empty()) {
            EXPECT_EQ(sd.FechaIni, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        } else {
            EXPECT_EQ(sd.FechaIni, m.front().Fecha);
            EXPECT_EQ(sd.FechaFin, m.back().Fecha);
        }
    }
}
