// The computation of the attribute charts and of the max-min chart on rows built in memory:
// period groups, defectives and units by column kind, limits by chart and stage, the limits
// of a group taken at its last row, counts and scale, and the logbook report of a point.
#include "charts/GAtrProc.h"
#include "charts/MinMaxProc.h"
#include "core/stats/ReglasCorrida.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace kstr;

namespace {

// Holds the rows and settings of one chart, and computes again from their present state at each
// call, so a test may change `col`, `gp` or `specs` between two calls on the same rows. The column
// kind must be set before rows are added, since `Fila` decides from it whether a row has a value.
struct Caso {
    ColCarac col, tam;
    TablaSpecsRec specs;
    GrafParmRec gp;
    std::vector<FilaPeriodo> filas;

    explicit Caso(const QString& anali = "A", const QString& etapa = "H") {
        // The trailing blanks are deliberate test data: the report test expects the bare key in
        // its text and matches a log tag written without them.
        col.Clave = "RAYAS   ";
        col.Anali = anali;
        col.Etapa = etapa;
        col.Limit = "N";
        tam.Clave = "PIEZAS";
        tam.Anali = "V";
        // Histories are looked up by absolute column number, 1 for the counted column and 2 for
        // the size column, so slot 0 stays empty.
        specs.Columna.resize(3);
        for (int c : {1, 2})
            specs.Columna[size_t(c)].push_back(HistEsp{QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 0, 0.5, 1, 0, 0.5, 1});
        gp.Alarmas = "N";
        gp.PuntosGrafica = 0;
    }
    // A row of day `dia` of May 2024 at `hora`; an invalid value is a null.
    FilaPeriodo& Fila(int dia, const QVariant& valor, const QVariant& tamano = QVariant(), int hora = 8) {
        FilaPeriodo f;
        // Row numbers start at 1, while the group bounds from `AgrupaPeriodos` are indices from 0.
        f.N = int32_t(filas.size() + 1);
        f.Fecha = QDateTime(QDate(2024, 5, dia), QTime(hora, 0));
        f.Turno = "1";
        f.Operador = "ANA";
        f.Valor = valor;
        f.Tamano = tamano;
        // Text leaves `Numero` empty, so a verdict row never passes for a number.
        if (valor.isValid() && valor.typeId() != QMetaType::QString) f.Numero = valor.toDouble();
        // In a verdict column any non-null entry is a value; in the other kinds only a number is.
        // A null row is still added, so the tests can check how it is passed over.
        f.ConValor = col.Anali.trimmed() == "D" ? valor.isValid() : f.Numero.has_value();
        // The key is the date without the hour, which makes each group one day.
        f.Llave = f.Fecha.date().toString("yyyy/MM/dd");
        filas.push_back(f);
        // The reference points into the vector and may dangle after the next `Fila`, so use it at
        // once, as the report test does to set `Bitacora`.
        return filas.back();
    }
    ResultadoAtr Calcula(TipoAtr t) {
        ParamAtr p;
        p.Tipo = t;
        // The parameters point at this object's own members, which outlive the call.
        p.Col = &col;
        p.Specs = &specs;
        p.ColAbs = 1;
        p.ColTamano = 2;
        return CalculaAtr(filas, p, gp);
    }
    ResultadoMinMax MinMax() {
        ParamMinMax p;
        p.Col = &col;
        p.Specs = &specs;
        p.ColAbs = 1;
        return CalculaMinMax(filas, p, gp);
    }
};

}  // namespace

TEST(GAtrProc, CChartOfTwoDaysTakesItsLimitsFromTheMeanCount) {
    Caso c;
    // Day 2 adds up to 1 + 3 = 4 and day 3 to 16, so the mean count is 10 and the limits are 10 ±
    // 3·√10, that is 10 ± 9.487.
    c.Fila(2, 1.0), c.Fila(2, 3.0), c.Fila(3, 16.0);
    const ResultadoAtr r = c.Calcula(TipoAtr::C);
    ASSERT_EQ(r.g, 2);
    EXPECT_DOUBLE_EQ(r.LineaCentral, 10);
    // Points are numbered from 1 in the result's vectors.
    for (int i : {1, 2}) {
        EXPECT_NEAR(r.Lsc[size_t(i)], 19.487, 5e-4);
        EXPECT_NEAR(r.Lic[size_t(i)], 0.513, 5e-4);
    }
    EXPECT_NEAR(r.LimiteSup, 19.487, 5e-4);
    EXPECT_NEAR(r.LimiteInf, 0.513, 5e-4);
    // The column holds the highest, mean and lowest of the plotted counts, in that order.
    const std::array<double, 3> c1 = r.Columna1();
    EXPECT_EQ(c1[0], 16);
    EXPECT_EQ(c1[1], 10);
    EXPECT_EQ(c1[2], 4);
    EXPECT_EQ(r.Val[1], 4);
    EXPECT_EQ(r.Val[2], 16);
    EXPECT_EQ(r.PuntosEje, 2);
}

TEST(GAtrProc, UChartRatiosAndANegativeLowerLimitHeldAtZero) {
    Caso c;
    // Day 3 pools its two rows before dividing: (6 + 0) / (3 + 1) = 1.5. The centre is 8 defects
    // over 8 units, and each day has 4 units, so the half width is 3·√(1/4) = 1.5.
    c.Fila(2, 2.0, 4.0), c.Fila(3, 6.0, 3.0), c.Fila(3, 0.0, 1.0);
    const ResultadoAtr r = c.Calcula(TipoAtr::U);
    ASSERT_EQ(r.g, 2);
    EXPECT_DOUBLE_EQ(r.Val[1], 0.5);
    EXPECT_DOUBLE_EQ(r.Val[2], 1.5);
    EXPECT_DOUBLE_EQ(r.LineaCentral, 1.0);
    for (int i : {1, 2}) {
        EXPECT_DOUBLE_EQ(r.Lsc[size_t(i)], 2.5);
        EXPECT_DOUBLE_EQ(r.Lic[size_t(i)], 0) << "1 - 1.5 is held at 0";
    }
    EXPECT_EQ(r.VMin, 0);
    EXPECT_EQ(r.Sobre + r.Bajo, 0);
}

TEST(GAtrProc, VerdictColumnCountsUnitsAndTheVerdictsThatBeginWithR) {
    Caso c("D");
    // Blanks around a verdict are ignored, so " R " counts along with "RX": 2 defectives in 4
    // units, plotted as 50 percent, 2 units or a ratio of 0.5.
    c.Fila(2, "A"), c.Fila(2, " R "), c.Fila(2, QVariant()), c.Fila(2, "r"), c.Fila(2, "RX");
    for (TipoAtr t : {TipoAtr::P, TipoAtr::NP, TipoAtr::U}) {
        const ResultadoAtr r = c.Calcula(t);
        ASSERT_EQ(r.g, 1);
        EXPECT_EQ(r.d[1], 2) << "\"r\" does not begin with R";
        EXPECT_EQ(r.m[1], 4) << "the null row is passed over";
        EXPECT_EQ(r.Val[1], t == TipoAtr::P ? 50 : t == TipoAtr::NP ? 2 : 0.5);
    }
    EXPECT_DOUBLE_EQ(c.Calcula(TipoAtr::P).LineaCentral, 0.5) << "the p chart keeps fractions";
}

// Units come from the size column for np, p and u; a c chart and a verdict column count each
// sample once. A sample without size adds its defectives but no units, and a group of 0 units
// has the ratio 0.
TEST(GAtrProc, UnitsBySizeColumnOrBySample) {
    struct {
        TipoAtr t;
        double m1, r1;
    } casos[] = {{TipoAtr::NP, 5, 0.6}, {TipoAtr::P, 5, 0.6}, {TipoAtr::U, 5, 0.6}, {TipoAtr::C, 2, 1.5}};
    for (const auto& k : casos) {
        Caso c;
        // Day 2 has 3 defectives. Over the 5 units of its one known size the ratio is 0.6; the c
        // chart divides by the 2 samples instead and gets 1.5.
        c.Fila(2, 1.0, 5.0), c.Fila(2, 2.0, QVariant());
        // A size of 0 must not cause a division: the ratio is 0, except on the c chart, where the
        // single sample gives 4 / 1.
        c.Fila(3, 4.0, 0.0);
        const ResultadoAtr r = c.Calcula(k.t);
        ASSERT_EQ(r.g, 2);
        EXPECT_EQ(r.d[1], 3);
        EXPECT_EQ(r.m[1], k.m1) << int(k.t);
        EXPECT_DOUBLE_EQ(r.r[1], k.r1) << int(k.t);
        EXPECT_EQ(r.r[2], k.t == TipoAtr::C ? 4 : 0) << int(k.t);
    }
}

TEST(GAtrProc, NpAndPLimitsByTheirFormulas) {
    Caso c;
    c.Fila(2, 20.0, 200.0), c.Fila(3, 60.0, 200.0);
    const ResultadoAtr np = c.Calcula(TipoAtr::NP);
    const double rm = (0.1 + 0.3) / 2;
    EXPECT_DOUBLE_EQ(np.LineaCentral, 40);
    // The half width is 3·√(40·0.8), about 16.97, so the upper limit is near 56.97 units.
    EXPECT_NEAR(np.Lsc[1], 40 + 3 * std::sqrt(40 * (1 - rm)), 1e-12);
    const ResultadoAtr p = c.Calcula(TipoAtr::P);
    EXPECT_DOUBLE_EQ(p.LineaCentral, rm);
    // With a mean ratio of 0.2 and 200 units the half width is about 0.085. The point limits are
    // in percent, near 28.5 and 11.5, while the centre line and `LimiteSup` remain fractions.
    const double h = 3 * std::sqrt(rm * (1 - rm)) / std::sqrt(200.0);
    EXPECT_NEAR(p.Lsc[1], 100 * (rm + h), 1e-9);
    EXPECT_NEAR(p.Lic[1], 100 * (rm - h), 1e-9);
    EXPECT_NEAR(p.LimiteSup, rm + h, 1e-12) << "bFijar gets fractions";
    EXPECT_DOUBLE_EQ(p.Val[2], 30);
}

TEST(GAtrProc, PAndUCentreLinesAreAllDefectsOverAllUnits) {
    // Days of (defects, units): a large day and a small one must not weigh alike.
    struct Caso2 {
        std::vector<std::pair<double, double>> dias;
    };
    const Caso2 casos[] = {
        {{{2, 1000}, {5, 10}}},               // ratio mean 0.251, pooled 7 / 1010
        {{{20, 200}, {60, 200}}},             // equal sizes: both 0.2
        {{{0, 50}, {3, 5}, {1, 45}}},
        {{{1, 1}}},                           // one group
        {{{0, 100}, {0, 20}}},                // no defects
    };
    for (const Caso2& k : casos) {
        Caso c;
        double sd = 0, sm = 0;
        for (size_t i = 0; i < k.dias.size(); ++i) {
            // Each pair gets its own date, starting at day 2, so that no two pairs fall into one
            // group.
            c.Fila(int(i) + 2, k.dias[i].first, k.dias[i].second);
            sd += k.dias[i].first, sm += k.dias[i].second;
        }
        const double pooled = sd / sm;
        for (TipoAtr t : {TipoAtr::P, TipoAtr::U}) {
            const ResultadoAtr r = c.Calcula(t);
            EXPECT_NEAR(r.LineaCentral, pooled, 1e-12) << int(t) << " " << sd << "/" << sm;
            EXPECT_NEAR(r.RMedia, pooled, 1e-12);
            // Each day's limits stand on that centre, their width by the day's own units.
            for (size_t i = 0; i < k.dias.size(); ++i) {
                const double m = k.dias[i].second;
                const double h = t == TipoAtr::P ? 3 * std::sqrt(pooled * (1 - pooled) / m) : 3 * std::sqrt(pooled / m);
                const double f = t == TipoAtr::P ? 100 : 1;
                EXPECT_NEAR(r.Lsc[i + 1], f * (pooled + h), 1e-9) << int(t) << " day " << i;
                // The floor matters for small days: in the first case the day of 10 units has a
                // half width near 0.079 around a centre of about 0.007.
                EXPECT_NEAR(r.Lic[i + 1], std::max(0.0, f * (pooled - h)), 1e-9) << int(t) << " day " << i;
            }
        }
        // np and c keep the mean count.
        EXPECT_NEAR(c.Calcula(TipoAtr::NP).LineaCentral, sd / double(k.dias.size()), 1e-12);
        EXPECT_NEAR(c.Calcula(TipoAtr::C).LineaCentral, sd / double(k.dias.size()), 1e-12);
    }
}

TEST(GAtrProc, PChartWithACatalogCentreAbove100PercentComputesNoPoint) {
    Caso c("A", "C");
    // In stage C the centre comes from this field, as a fraction. At 1.2 the product 1.2·(1 - 1.2)
    // is negative and has no real root for the limits, so the point stays at 0 instead of 10
    // percent.
    c.col.LimMedN = 1.2;
    c.Fila(2, 1.0, 10.0);
    const ResultadoAtr r = c.Calcula(TipoAtr::P);
    EXPECT_TRUE(r.CentroSobre100);
    EXPECT_EQ(r.Val[1], 0);
    // Exactly 1.0 is still accepted; only a centre above it is refused.
    c.col.LimMedN = 1.0;
    EXPECT_FALSE(c.Calcula(TipoAtr::P).CentroSobre100);
    c.col.LimMedN = 1.2;
    EXPECT_FALSE(c.Calcula(TipoAtr::U).CentroSobre100) << "only the p chart is a fraction";
}

// A group's catalog limits and specification are those in force at its last row with a
// value: a change dated within day 3 counts for day 3's group, not for day 2's.
TEST(GAtrProc, StageCLimitsOfAGroupAreThoseInForceAtItsLastRow) {
    Caso c("A", "C");
    c.col.LimMedN = 0.2;
    c.col.Limit = "B";
    c.gp.LimEspec = "E";
    // The specification of a ratio is the column's limit over this one: 1 / 1 gives 100 percent on
    // day 2, and 0.6 / 1 gives 60 on day 3.
    c.specs.Columna[2].front().LimInfE = 1;   // the size column's lower limit
    // The history runs from newest to oldest, so the change goes in front of the 1900 entry. Its
    // values are the lower, middle and upper specification, then the same three for control.
    c.specs.Columna[1].insert(c.specs.Columna[1].begin(),
                              HistEsp{QDateTime(QDate(2024, 5, 3), QTime(9, 0)), 0.02, 0.5, 0.6, 0.05, 0.2, 0.4});
    // The change is at 9:00, between day 3's valued rows of 8:00 and 10:00. Limits taken at the
    // group's first row would still be the old ones.
    c.Fila(2, 1.0, 10.0), c.Fila(3, 1.0, 10.0, 8);
    c.Fila(3, QVariant(), 10.0, 23);   // a later row without a value does not count
    c.Fila(3, 2.0, 10.0, 10);
    // Day 4 has no value at all and so opens no group, which leaves two points.
    c.Fila(4, QVariant(), 10.0, 1);
    const ResultadoAtr r = c.Calcula(TipoAtr::P);
    ASSERT_EQ(r.g, 2);
    EXPECT_DOUBLE_EQ(r.Lsc[1], 100) << "day 2: the first row of the history";
    EXPECT_DOUBLE_EQ(r.Lic[1], 0);
    EXPECT_DOUBLE_EQ(r.Lsc[2], 40) << "day 3 ends after the change";
    EXPECT_DOUBLE_EQ(r.Lic[2], 5);
    EXPECT_DOUBLE_EQ(r.Lse[1], 100) << "1 / 1 of the size column";
    EXPECT_DOUBLE_EQ(r.Lse[2], 60);
    EXPECT_DOUBLE_EQ(r.Lie[2], 2);
    EXPECT_DOUBLE_EQ(r.LineaCentral, 0.2);
}

TEST(GAtrProc, PointsBeyondTheirLimitsAreCountedAndCarryTheRuleBits) {
    Caso c;
    for (int d = 1; d <= 9; ++d) c.Fila(d, 2.0);
    // The mean count is (9·2 + 30) / 10 = 4.8 and the upper limit 4.8 + 3·√4.8, about 11.4, so
    // only this point lies outside.
    c.Fila(10, 30.0);
    c.gp.Alarmas = "S";
    c.gp.ReglaActiva[size_t(EntradaRegla(1, 1))] = 1;
    const ResultadoAtr r = c.Calcula(TipoAtr::C);
    ASSERT_EQ(r.g, 10);
    EXPECT_EQ(r.Sobre, 1);
    EXPECT_EQ(r.Bajo, 0);
    EXPECT_EQ(r.Bits[10] & alarma::SobreLimite, alarma::SobreLimite);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(r.Bits[size_t(i)], 0);
    // The rule entry stays active and the point stays beyond its limit, yet no bit is set.
    c.gp.Alarmas = "N";
    EXPECT_EQ(c.Calcula(TipoAtr::C).Bits[10], 0) << "no run rules without the alarm option";
}

// Rows without a value are passed over; they stay in the group of the rows before them, and
// the first group also holds the rows before its first value.
TEST(GAtrProc, GroupsOpenAtTheFirstValueOfANewKey) {
    Caso c;
    // The empty row of day 3 does not split day 2, whose values stand on both sides of it. `Desde`
    // and `Hasta` span all rows of a group, `Primera` and `Ultima` only go from its first to its
    // last value.
    c.Fila(1, QVariant()), c.Fila(2, 1.0), c.Fila(3, QVariant()), c.Fila(2, 2.0), c.Fila(4, 5.0), c.Fila(4, QVariant());
    const std::vector<GrupoPeriodo> g = AgrupaPeriodos(c.filas);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].Desde, 0u);
    EXPECT_EQ(g[0].Primera, 1u);
    EXPECT_EQ(g[0].Ultima, 3u);
    EXPECT_EQ(g[0].Hasta, 3u);
    EXPECT_EQ(g[1].Desde, 4u);
    EXPECT_EQ(g[1].Hasta, 5u);
    EXPECT_TRUE(AgrupaPeriodos({}).empty());
}

TEST(GAtrProc, PeriodHeadingsAndTitles) {
    // A letter without a heading, or an empty one, gives 0.
    const std::pair<const char*, int> periodos[] = {{"M", 30}, {"W", 31}, {"D", 32}, {"T", 33},
                                                    {"H", 34}, {"I", 35}, {"S", 0},  {"", 0}};
    for (auto [l, i] : periodos) EXPECT_EQ(TituloPeriodo(l), i) << l;
    const std::pair<const char*, int> tipos[] = {{"ATC", 2}, {"ATN", 3}, {"ATP", 4}, {"ATU", 5}};
    for (auto [t, i] : tipos) EXPECT_EQ(TituloAtr(TipoAtrDe(t)), i) << t;
}

TEST(GAtrProc, AlarmReportListsEveryRowOfTheGroupWithItsSizeAndTheRules) {
    Caso c;
    c.gp.ReglaK[size_t(EntradaRegla(2, 1))] = 1;
    c.gp.ReglaM[size_t(EntradaRegla(2, 1))] = 1;
    // The report's specification line is this limit over the size column's upper one, 2 / 8 =
    // 0.25, written as 25 on a p chart.
    c.col.LimSupE = 2;
    c.tam.LimSupE = 8;
    c.col.Avi01 = "limites.pdf";
    c.Fila(2, 1.0, 10.0);
    // The report drops the key's tag from the note and prints the remainder under the row.
    c.Fila(3, 3.0, 10.0).Bitacora = "@RAYAS (golpe) revisar molde";
    // A row without a value belongs to the group and is listed too, with its value left blank and
    // its size shown.
    c.Fila(3, QVariant(), 10.0);
    c.Fila(4, 0.0, 10.0);
    EntradaAlarmaAtr e;
    // Points count from 1, so this is day 3, made up of rows 2 and 3.
    e.Punto = 2;
    e.Bits = alarma::SobreLimite | alarma::SobreEspec;
    e.Tipo = TipoAtr::P;
    e.Col = &c.col;
    e.ColTam = &c.tam;
    e.ClaveTamano = "PIEZAS";
    e.Gp = &c.gp;
    // The item comes first in the call but last in the printed text: [45.23] is item 23 of table
    // 45.
    e.Texto = [](int item, int tabla) { return QString("[%1.%2]").arg(tabla).arg(item); };
    e.Fecha = [](const QDateTime& d) { return d.toString("dd/MM/yyyy"); };
    const InformeAlarma r = ArmaAlarmaAtr(c.filas, AgrupaPeriodos(c.filas), e);
    ASSERT_TRUE(r.Completo);
    const QString esperado = "RAYAS\r\n[40.17]\tPIEZAS\r\n\r\n"
                             "      2\t03/05/2024\t     1\tANA\t3\t10\r\n\t(golpe) revisar molde\r\n"
                             "      3\t03/05/2024\t     1\tANA\t\t10\r\n";
    EXPECT_EQ(r.Mensaje, esperado) << r.Mensaje.toStdString();
    EXPECT_EQ(r.Alarma, "<RGB(191,0,0)>[12.18]:\r\n  1 [45.3] 1 [45.4]\r\n  [45.23]: 25\r\n") << r.Alarma.toStdString();
    EXPECT_EQ(r.nReg, 2) << "the entry goes to the group's first row";
    EXPECT_EQ(r.Titulo, "[27.32] 2");
    EXPECT_TRUE(r.Reaccion.Limites);
    EXPECT_FALSE(r.Reaccion.Adhesion);
    EXPECT_EQ(r.Reaccion.Documento, "limites.pdf");
    // A value of 0 counts as a value, so day 4 forms the third and last group.
    e.Punto = 4;
    EXPECT_FALSE(ArmaAlarmaAtr(c.filas, AgrupaPeriodos(c.filas), e).Completo) << "no such point";
}

TEST(MinMaxProc, TwoDaysWithTheirOwnRangeLimits) {
    Caso c("V");
    for (double v : {10.0, 12.0, 14.0}) c.Fila(2, v);
    for (double v : {11.0, 13.0}) c.Fila(3, v);
    // Both days average 12, but their limits differ by range and size: three values with range 4
    // give about 1.023·4, two values with range 2 about 1.88·2.
    const ResultadoMinMax r = c.MinMax();
    ASSERT_EQ(r.g, 2);
    EXPECT_DOUBLE_EQ(r.LineaCentral, 12);
    EXPECT_NEAR(r.Lsc[1] - 12, 4.092, 5e-4);
    EXPECT_NEAR(12 - r.Lic[1], 4.092, 5e-4);
    EXPECT_NEAR(r.Lsc[2] - 12, 3.761, 5e-4);
    EXPECT_NEAR(12 - r.Lic[2], 3.761, 5e-4);
    // Each array is the highest, mean and lowest over the days. The daily maxima 14 and 13 give
    // 14, 13.5, 13.
    const std::array<double, 3> maximos{14, 13.5, 13}, medias{12, 12, 12}, minimos{11, 10.5, 10};
    EXPECT_EQ(r.Maximos, maximos);
    EXPECT_EQ(r.Medias, medias);
    EXPECT_EQ(r.Minimos, minimos);
    EXPECT_EQ(r.Sobre + r.Bajo, 0);
}

TEST(MinMaxProc, SingleValuesNegativeValuesAndTheSpecificationInTheRange) {
    Caso c("V");
    c.col.Limit = "B";
    // The first three numbers are the specification, which must stretch the scale to -9 and 3
    // although the data lie between -5 and -2. The last is the upper control limit that stage C
    // uses below.
    c.specs.Columna[1].front() = HistEsp{QDateTime(QDate(1900, 1, 1), QTime(0, 0)), -9, 0, 3, 0, 0, 1};
    c.Fila(2, -5.0), c.Fila(3, -4.0), c.Fila(3, -2.0);
    const ResultadoMinMax r = c.MinMax();
    ASSERT_EQ(r.g, 2);
    // The two indices differ in meaning: `Lsc[1]` is the first group's limit, `Medias[1]` the mean
    // of the group means, (-5 - 3) / 2 = -4. One value has range 0 and adds no width.
    EXPECT_DOUBLE_EQ(r.Lsc[1], r.Medias[1]) << "a group of one value has both limits on the mean";
    EXPECT_GE(r.Lic[1], 0) << "a negative lower limit becomes 0";
    EXPECT_GE(r.Lic[2], 0);
    EXPECT_GE(r.VMax, 3) << "specification limits widen the range, drawn or not";
    EXPECT_LE(r.VMin, -9);
    // In stage C the same rows take their centre from the column and their upper limit from the
    // history, not from the ranges.
    c.col.Etapa = "C";
    c.col.LimMedN = 0.5;
    const ResultadoMinMax k = c.MinMax();
    EXPECT_DOUBLE_EQ(k.LineaCentral, 0.5);
    EXPECT_DOUBLE_EQ(k.Lsc[2], 1);
}
