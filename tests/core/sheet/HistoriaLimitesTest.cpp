// The limits in force at a date, their extremes over a period, and fixing new control limits
// into the catalog from a chart.
#include "core/CatalogoHoja.h"

#include "core/sheet/ColumnaCarac.h"
#include "core/sheet/HistoriaLimites.h"

using namespace kstr;
using test::CatalogoHoja;

namespace {

struct Historia : ::testing::Test {
    using F = QDateTime;
    static F D(int y, int m, int d, int hh = 0, int mm = 0) { return CatalogoHoja::D(y, m, d, hh, mm); }
    CatalogoHoja t;
};

}  // namespace

TEST_F(Historia, TheEntryInForceIsTheNewestNotLaterThanTheDate) {
    t.Esp("***", "P1", "EJE", D(2024, 3, 1), 1, 2, 3, 4, 5, 6);
    t.Esp("***", "P1", "EJE", D(2024, 6, 1), 11, 12, 13, 14, 15, 16);
    // Rows of the machine itself for another characteristic, and of product "***" for this
    // one, stay out: the first query with rows wins.
    t.Esp("M1", "P1", "OTRA", D(2024, 1, 1), 7, 7, 7, 7, 7, 7);
    t.Esp("M1", "***", "EJE", D(2024, 1, 1), 8, 8, 8, 8, 8, 8);
    t.Claves({"EJE", "OTRA", "NADA"});
    LeeTablaSpecs(t.h, "M1", "P1", false, t.e);
    const auto& ts = t.h.TablaSpecs;
    ASSERT_EQ(ts.Columna[1].size(), 3u);   // two rows and the closing entry
    struct Caso {
        QDateTime fecha;
        double v[6];
    } casos[] = {
        {D(2024, 5, 15), {1, 2, 3, 4, 5, 6}},
        {D(2024, 6, 1), {11, 12, 13, 14, 15, 16}},
        {D(2024, 5, 31, 23, 59), {1, 2, 3, 4, 5, 6}},
        {D(2024, 2, 1), {0, 0.5, 1, 0, 0.5, 1}},
        {D(1800, 1, 1), {0, 0.5, 1, 0, 0.5, 1}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fecha.toString().toStdString());
        EXPECT_EQ(LInfE(ts, 1, c.fecha), c.v[0]);
        EXPECT_EQ(LMedE(ts, 1, c.fecha), c.v[1]);
        EXPECT_EQ(LSupE(ts, 1, c.fecha), c.v[2]);
        EXPECT_EQ(LInfN(ts, 1, c.fecha), c.v[3]);
        EXPECT_EQ(LMedN(ts, 1, c.fecha), c.v[4]);
        EXPECT_EQ(LSupN(ts, 1, c.fecha), c.v[5]);
    }
    EXPECT_EQ(LSupN(ts, 2, D(2025, 1, 1)), 7);
    // A column without history, or out of range, answers the defaults at every date.
    for (int col : {3, 0, 9, -1}) {
        EXPECT_EQ(LInfE(ts, col, D(2024, 5, 15)), 0);
        EXPECT_EQ(LMedN(ts, col, D(2024, 5, 15)), 0.5);
        EXPECT_EQ(LSupE(ts, col, D(2024, 5, 15)), 1);
    }
    EXPECT_TRUE(ts.Columna[3].empty());
}

TEST_F(Historia, AnOldestRowOf1900GetsNoSecondClosingEntryAndMissingHistoryIsWarned) {
    t.Esp("***", "***", "EJE", D(1900, 1, 1), 5, 6, 7);
    t.Esp("***", "***", "EJE", D(2024, 1, 1), 1, 2, 3);
    t.Claves({"EJE", "SIN1", "SIN2"});
    LeeTablaSpecs(t.h, "M1", "P1", false, t.e);
    EXPECT_TRUE(t.ui.Mostrados.empty());
    ASSERT_EQ(t.h.TablaSpecs.Columna[1].size(), 2u);
    EXPECT_EQ(LSupE(t.h.TablaSpecs, 1, D(1950, 1, 1)), 7);
    LeeTablaSpecs(t.h, "M1", "P1", true, t.e);
    EXPECT_EQ(t.ui.Textos(), QStringList({"Module1. LeeTablaSpecs. No Specs History for \n\nSIN1 SIN2 "}));
}

TEST_F(Historia, ExtremesOverAPeriodTakeEveryEntryInForceDuringIt) {
    t.Esp("***", "***", "EJE", D(2024, 1, 1), 2, 0, 10);
    t.Esp("***", "***", "EJE", D(2024, 3, 1), 1, 0, 10);
    t.Esp("***", "***", "EJE", D(2024, 5, 1), 3, 0, 12);
    t.Esp("***", "***", "EJE", D(2024, 7, 1), -5, 0, 14);
    t.Claves({"EJE", "SIN"});
    LeeTablaSpecs(t.h, "M1", "P1", false, t.e);
    EXPECT_EQ(LInfEMin(t.h, 1, D(2024, 2, 15), D(2024, 6, 15), &t.ui, &t.lang), 1);
    EXPECT_EQ(LInfEMin(t.h, 1, D(2024, 5, 15), D(2024, 6, 15), &t.ui, &t.lang), 3);
    EXPECT_EQ(LSupEMax(t.h, 1, D(2024, 4, 1), D(2024, 6, 30), &t.ui, &t.lang), 12);
    EXPECT_EQ(LSupEMax(t.h, 1, D(2024, 3, 15), D(2024, 4, 30), &t.ui, &t.lang), 10);
    EXPECT_EQ(LSupEMax(t.h, 1, D(2024, 4, 1), D(2024, 7, 1), &t.ui, &t.lang), 14);
    EXPECT_TRUE(t.ui.Mostrados.empty());
    // Without history: the warning names the column and the period; the defaults.
    EXPECT_EQ(LSupEMax(t.h, 2, D(2024, 4, 1), D(2024, 6, 30), &t.ui, &t.lang), 1);
    EXPECT_EQ(LInfEMin(t.h, 2, D(2024, 4, 1), D(2024, 6, 30), nullptr, nullptr), 0);
    EXPECT_EQ(t.ui.Textos(),
              QStringList({"Module1. LSupEMax.\n[27.40] SIN\n[27.41]\n2024-04-01 00:00:00 - 2024-06-30 00:00:00"}));
    EXPECT_EQ(LSupEMax(t.h, 7, D(2024, 4, 1), D(2024, 6, 30), &t.ui, &t.lang), 1);
    EXPECT_EQ(t.ui.Textos().size(), 1);
}

// ---- fixing control limits ----

namespace {

struct Fijar : Historia {
    void SetUp() override {
        t.Cxp("***", "P1", "EJE", {{"CXPDECIM", 1}, {"CXPETAPA", "H"}});
        t.Claves({"EJE"});
    }
    void Abre() {
        LeeTablaSpecs(t.h, "M1", "P1", false, t.e);
        CargaCarac(t.h, 1, "P1", "M1", t.e);
        t.ui.Limpia();
    }
    QStringList Esp() {
        ado::Recordset rs;
        rs.Open("SELECT ESPMAQUI, ESPPRODU, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, ESPLINFN, ESPLMEDN, ESPLSUPN FROM ESP "
                "WHERE ESPCARAC = 'EJE' ORDER BY ESPFECHA",
                t.conf);
        QStringList r;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList v;
            for (int i = 0; i < rs.FieldCount(); ++i)
                v << (i == 2 ? rs.Value(i).toDateTime().toString("yyyy-MM-dd") : rs.Value(i).toString());
            r << v.join("|");
        }
        return r;
    }
    QString Cxp() {
        ado::Recordset rs;
        rs.Open("SELECT CXPLINFN, CXPMEDIA, CXPLSUPN, CXPETAPA FROM CXP WHERE CXPCARAC = 'EJE'", t.conf);
        return rs.Eof() ? QString("none")
                        : QStringList({rs.Value(0).toString(), rs.Value(1).toString(), rs.Value(2).toString(),
                                       rs.Value(3).toString()})
                              .join("|");
    }
};

}  // namespace

TEST_F(Fijar, ConfirmedLimitsGoToTheCatalogAndTheHistoryCarriesTheSpecificationOn) {
    t.Esp("***", "P1", "EJE", D(2024, 1, 1), 9, 10, 11, 0, 1, 2);
    Abre();
    t.ui.Responde(Respuesta::Yes);
    FijarLimites(t.h, 1, D(2024, 5, 1), 9.12345, 10.0126, 10.99951, t.e);
    ASSERT_EQ(t.ui.Mostrados.size(), 2u);
    EXPECT_EQ(t.ui.Mostrados[0].texto, "[12.8]\n\n[0.18]: ***\n[0.19]: P1\n\n[27.13]\t11\n[27.14]\t\t10.013\n[27.15]\t9.123\n\n"
                                       "[27.38] 2024-05-01 00:00:00");
    EXPECT_EQ(t.ui.Mostrados[0].estilo, mb::YesNo | mb::Question);
    EXPECT_EQ(t.ui.Mostrados[1].tipo, InteraccionGuion::Tipo::Temporal);
    EXPECT_EQ(t.ui.Mostrados[1].texto, "[12.23]");
    EXPECT_EQ(Cxp(), "9.123|10.013|11|C");
    EXPECT_EQ(Esp(), QStringList({"***|P1|2024-01-01|9|10|11|0|1|2", "***|P1|2024-05-01|9|10|11|9.123|10.013|11"}));
    const ColCarac& k = t.h.Columnas[1];
    EXPECT_EQ(k.Etapa, "C");
    EXPECT_EQ(k.LimSupN, 11);
    EXPECT_GT(k.LimSupR, 0);
    EXPECT_EQ(LSupN(t.h.TablaSpecs, 1, D(2024, 5, 2)), 11);   // reloaded
}

TEST_F(Fijar, WithoutEarlierHistoryTheColumnsOwnSpecificationLimitsAreKept) {
    Abre();
    ColCarac& k = t.h.Columnas[1];
    k.LimInfE = 4.5, k.LimMedE = 5, k.LimSupE = 5.5;
    t.ui.Responde(Respuesta::Yes);
    FijarLimites(t.h, 1, D(2024, 5, 1), 1, 2, 3, t.e);
    EXPECT_EQ(Esp(), QStringList({"***|P1|2024-05-01|4.5|5|5.5|1|2|3"}));
}

TEST_F(Fijar, ARowDeletedSinceTheSheetOpenedIsNotFoundYetTheHistoryGrows) {
    Abre();
    t.conf.Execute("DELETE FROM CXP WHERE CXPCARAC = 'EJE'");
    t.ui.Responde(Respuesta::Yes);
    FijarLimites(t.h, 1, D(2024, 5, 1), 1, 2, 3, t.e);
    ASSERT_GE(t.ui.Textos().size(), 2);
    EXPECT_EQ(t.ui.Textos()[1], "Module1. FijarLimites.\nSelect * from CXP where CXPMAQUI='***' and CXPPRODU='P1' and "
                                "CXPCARAC='EJE'\nNot Found.");
    EXPECT_EQ(Esp().size(), 1);
    EXPECT_EQ(t.h.Columnas[1].Etapa, "H");
    EXPECT_EQ(t.h.TablaSpecs.Columna[1].size(), 2u);
}

TEST_F(Fijar, NoAnswerOrNoCatalogRowChangesNothing) {
    Abre();
    t.ui.Responde(Respuesta::No);
    FijarLimites(t.h, 1, D(2024, 5, 1), 1, 2, 3, t.e);
    EXPECT_EQ(t.ui.Mostrados.size(), 1u);
    EXPECT_EQ(Cxp(), "|||H");
    EXPECT_TRUE(Esp().isEmpty());

    t.ui.Limpia();
    t.h.Columnas[1].Origen.clear();
    FijarLimites(t.h, 1, D(2024, 5, 1), 1, 2, 3, t.e);
    EXPECT_EQ(t.ui.Textos(), QStringList({"Module1. FijarLimites.\n\n[0.42]\n\n[0.18] : M1\n[0.19] : P1\n[0.21] : EJE"}));
    EXPECT_TRUE(Esp().isEmpty());
}

TEST(Redondeo, HalvesGoAwayFromZero) {
    EXPECT_EQ(RedondeaDecimales(2.5, 0), 3);
    EXPECT_EQ(RedondeaDecimales(-2.5, 0), -3);
    EXPECT_EQ(RedondeaDecimales(1.23456, 3), 1.235);
    EXPECT_EQ(RedondeaDecimales(-1.2344, 3), -1.234);
}

// The history read in one query for all columns is the history read column by column: the
// first fallback with rows, newest first and the row added last first within a date, one
// closing entry, the same warning; columns past the first query's batch too.
TEST_F(Historia, OneQueryForAllColumnsGivesTheHistoryOfTheQueryByColumn) {
    QStringList claves{"EJE", "OTRA", "SIN", "EJE", "A'B", "eje", "VIEJA"};
    for (int k = claves.size(); k <= kColumnasPorConsulta + 3; ++k) claves << QString("K%1").arg(k);
    const QString ultima = claves.back();
    t.Esp("M1", "P1", "EJE", D(2024, 3, 1), 1, 2, 3, 4, 5, 6);
    t.Esp("M1", "P1", "EJE", D(2024, 3, 1), 7, 8, 9, 10, 11, 12);   // same date, added last
    t.Esp("M1", "P1", "EJE", D(2023, 1, 1), 13, 14, 15, 16, 17, 18);
    t.Esp("***", "***", "EJE", D(2025, 1, 1), 0, 0, 0, 0, 0, 0);
    t.Esp("M1", "***", "OTRA", D(2024, 1, 1), 1, 1, 1, 1, 1, 1);
    t.Esp("***", "P1", "OTRA", D(2022, 1, 1), 2, 2, 2, 2, 2, 2);
    t.Esp("M2", "P1", "SIN", D(2022, 1, 1), 3, 3, 3, 3, 3, 3);
    t.Esp("M1", "p1", "SIN", D(2022, 1, 1), 3, 3, 3, 3, 3, 3);
    t.Esp("***", "***", "A'B", D(2021, 1, 1), 4, 4, 4, 4, 4, 4);
    t.Esp("***", "***", "eje", D(2021, 1, 1), 5, 5, 5, 5, 5, 5);
    t.Esp("***", "***", "VIEJA", D(1900, 1, 1), 6, 6, 6, 6, 6, 6);
    t.Esp("***", "***", "VIEJA", D(2020, 1, 1), 7, 7, 7, 7, 7, 7);
    t.Esp("M1", "***", ultima, D(2020, 1, 1), 8, 8, 8, 8, 8, 8);
    t.Claves(claves);
    LeeTablaSpecs(t.h, " M1", "P1 ", true, t.e);
    const TablaSpecsRec uno = t.h.TablaSpecs;
    const QStringList aviso = t.ui.Textos();
    t.ui.Limpia();
    t.h.TablaSpecs = {};
    LeeTablaSpecsDeUnaVez(t.h, " M1", "P1 ", true, t.e);
    EXPECT_EQ(t.ui.Textos(), aviso);
    const TablaSpecsRec& junta = t.h.TablaSpecs;
    ASSERT_EQ(junta.Columna.size(), uno.Columna.size());
    for (size_t i = 0; i < uno.Columna.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(junta.Columna[i].size(), uno.Columna[i].size());
        for (size_t j = 0; j < uno.Columna[i].size(); ++j) {
            const HistEsp &a = uno.Columna[i][j], &b = junta.Columna[i][j];
            EXPECT_EQ(a.Fecha, b.Fecha);
            EXPECT_EQ(std::vector<double>({a.LimInfE, a.LimMedE, a.LimSupE, a.LimInfN, a.LimMedN, a.LimSupN}),
                      std::vector<double>({b.LimInfE, b.LimMedE, b.LimSupE, b.LimInfN, b.LimMedN, b.LimSupN}));
        }
    }
    // The cases the fixture means to reach.
    const std::pair<size_t, size_t> largos[] = {{1, 4}, {2, 2}, {3, 0}, {4, 4}, {5, 2}, {6, 2}, {7, 2}, {size_t(claves.size()), 2}};
    for (const auto& [i, n] : largos) EXPECT_EQ(junta.Columna[i].size(), n) << i;
    EXPECT_EQ(junta.Columna[1][0].LimInfE, 7);
    EXPECT_EQ(junta.Columna[6][0].LimInfE, 5);
    EXPECT_EQ(aviso.size(), 1);
}
