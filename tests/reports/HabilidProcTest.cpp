// The capability report's figures: the shared capability cases, logbook withdrawals, limits in
// force, the all-machines block, the compliance totals and the day placement of the week.
#include "core/EntornoPrueba.h"
#include "core/sheet/MarcasBitacora.h"
#include "reports/CasosHabilidad.h"
#include "reports/HabilidProc.h"

#include <gtest/gtest.h>

#include <QTimeZone>
#include <cmath>

using namespace kstr;

namespace {

// Days of the week report run from this hour, so day 1 ends just before 06:00 on Thursday.
const QDateTime kInicio(QDate(2026, 12, 23), QTime(6, 0));   // a Wednesday

// The defaults give a measured column (V) with limits on both sides (B) and subgroups of one.
ColCarac Carac(const QString& clave, const QString& limite = "B", int subgrupo = 1, const QString& anali = "V") {
    ColCarac c;
    c.Clave = clave;
    c.Limit = limite;
    c.TSubG = int16_t(subgrupo);
    c.Anali = anali;
    c.Criti = 2;
    return c;
}

// One history entry a column, in force since 1900.
TablaSpecsRec Historia(int columnas, double lie, double lse, double lin = -1e9, double lsn = 1e9) {
    // The control limits default to a billion either way, so values stay within control unless a
    // test sets them. The middle limits are halfway between the outer ones.
    TablaSpecsRec t;
    // Entries are indexed by column number from 1, so one more is needed and entry 0 stays empty.
    t.Columna.resize(size_t(columnas) + 1);
    for (int c = 1; c <= columnas; ++c)
        t.Columna[size_t(c)] = {{QDateTime(QDate(1900, 1, 1), QTime(0, 0)), lie, (lie + lse) / 2, lse, lin,
                                 (lin + lsn) / 2, lsn}};
    return t;
}

// Numbers the columns from 1 to match Historia. The position given to Agrega counts from 0
// instead, so position 0 is column 1.
std::vector<ColumnaHabilid> Columnas(std::initializer_list<ColCarac> cs) {
    std::vector<ColumnaHabilid> r;
    int i = 0;
    for (const ColCarac& c : cs) r.push_back({++i, c});
    return r;
}

// Feeds one column's values an hour apart from the start.
void Alimenta(HojaHabilid& h, size_t j, const std::vector<double>& v, const QString& bitacora = QString()) {
    // The order of the values matters where the spread comes from moving ranges, so they are fed
    // with rising times.
    for (size_t i = 0; i < v.size(); ++i) h.Agrega(j, kInicio.addSecs(qint64(i) * 3600), bitacora, v[i]);
}

}  // namespace

TEST(HabilidProc, SharedCapabilityCases) {
    test::EntornoPrueba t;
    for (const test::CasoHabilidad& c : test::CasosHabilidad()) {
        const TablaSpecsRec specs = Historia(1, c.lie, c.lse);
        // Both kinds of report must give the same capability figures for the same values.
        for (TipoHabilid tipo : {TipoHabilid::Cps, TipoHabilid::Cumple}) {
            HojaHabilid h(Columnas({Carac("DIAM", c.limite, c.subgrupo)}), tipo, specs, kInicio);
            Alimenta(h, 0, c.valores);
            const BaseHabilid b = BaseHabilid::De(c.base);
            const FiguraHabilid f = h.Figuras(b, t.e).at(0);
            SCOPED_TRACE(c.nombre);
            EXPECT_EQ(f.n, c.n);
            EXPECT_NEAR(f.Media, c.media, 1e-9);
            EXPECT_NEAR(f.S, c.s, 1e-9);
            // A mean of zero gives a variation of 0 instead of a division by zero.
            EXPECT_NEAR(f.CV, 100 * (c.media != 0 ? c.s / c.media : 0), 1e-9);
            EXPECT_EQ(f.Calculable, c.calculable);
            const bool dos = QString(c.limite) == "B";
            // The cases hold the index as shown, so it goes through IndiceMostrado, which applies
            // the reciprocal and returns nothing when the index can't be computed.
            const std::optional<double> cp = IndiceMostrado(f.Cp, f.Calculable, b);
            const std::optional<double> cpk = IndiceMostrado(f.Cpk, f.Calculable, b);
            if (!c.calculable) {
                EXPECT_FALSE(cp);
                EXPECT_FALSE(cpk);
                EXPECT_EQ(f.Abajo, 0);
                EXPECT_EQ(f.Arriba, 0);
                EXPECT_EQ(f.E, 0);
                continue;
            }
            // Cp needs both limits, so it is checked for B alone. Cpk can be had from one limit
            // and is left out just for N.
            if (dos) {
                // value_or(-1) turns a missing index into a failed comparison instead of reading
                // an empty optional.
                EXPECT_NEAR(cp.value_or(-1), c.cp, 1e-9);
            }
            if (QString(c.limite) != "N") {
                EXPECT_NEAR(cpk.value_or(-1), c.cpk, 1e-9);
            }
            // The expected shares are percentages and get a wider tolerance than the other
            // figures.
            EXPECT_NEAR(f.Abajo, c.abajo, 6e-3);
            EXPECT_NEAR(f.Arriba, c.arriba, 6e-3);
        }
    }
}

TEST(HabilidProc, BasisTextsAndTheReciprocalOfHalf) {
    // The text is trimmed and its case ignored; an unknown or empty one falls back to CP. PP sets
    // Global, and the 1/ form sets Reciproca.
    struct {
        const char* item;
        const char* texto;
        bool global, reciproca;
    } casos[] = {{"CP", "CP", false, false}, {"pp", "PP", true, false}, {"1/CP", "1/CP", false, true},
                 {" 1/PP ", "1/PP", true, true}, {"XX", "CP", false, false}, {"", "CP", false, false}};
    for (const auto& c : casos) {
        const BaseHabilid b = BaseHabilid::De(c.item);
        EXPECT_EQ(b.Texto, c.texto) << c.item;
        EXPECT_EQ(b.Global, c.global) << c.item;
        EXPECT_EQ(b.Reciproca, c.reciproca) << c.item;
    }
    const BaseHabilid inv = BaseHabilid::De("1/CP");
    EXPECT_DOUBLE_EQ(*IndiceMostrado(0.5, true, inv), 2);
    // The reciprocal of an index this close to zero would be 10,000,000, so nothing is shown.
    EXPECT_FALSE(IndiceMostrado(1e-7, true, inv));
    EXPECT_DOUBLE_EQ(*IndiceMostrado(0.5, true, BaseHabilid::De("CP")), 0.5);
    EXPECT_FALSE(IndiceMostrado(0.5, false, BaseHabilid::De("CP")));
}

TEST(HabilidProc, MinimumCountText) {
    // A text that is no number gives 0, which sets no minimum.
    struct {
        const char* texto;
        double minimo;
    } casos[] = {{"5", 5}, {"1", 1}, {"0", 0}, {"", 0}, {"abc", 0}, {" 3 ", 3}};
    for (const auto& c : casos) EXPECT_EQ(MinimoHabilid(c.texto), c.minimo) << c.texto;
}

TEST(HabilidProc, LogbookTextsWithdrawValuesByKind) {
    test::EntornoPrueba t;
    const TablaSpecsRec specs = Historia(2, 0, 100);
    // A mark counts when it reads @, the exact key, one space and <RA>. @DIAM2, a missing space or
    // lower case therefore doesn't withdraw a value of DIAM.
    struct {
        const char* bitacora;
        bool diam, largo;   // withdrawn from DIAM, from LARGO in "Cp's"
        bool conME;         // withdrawn from DIAM where " <ME>" counts too
    } casos[] = {
        {"", false, false, false},
        {"@DIAM <RA>", true, false, true},
        {"ajuste @DIAM <RA> 13", true, false, true},
        {"@LARGO <RA>", false, true, false},
        {"@LARGO <RA> @DIAM <RA>", true, true, true},
        {"@DIAM <ME>", false, false, true},
        {"@DIAM2 <RA>", false, false, false},
        {"@DIAM<RA>", false, false, false},
        {"@diam <RA>", false, false, false},
        {"*DIAM", false, false, false},
        {"@DIAM <ME> @DIAM <RA>", true, false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.bitacora);
        // With true as the last argument <ME> withdraws as well; the report kinds below don't
        // withdraw for it.
        EXPECT_EQ(RetiraDeEstadistica(c.bitacora, "DIAM", true), c.conME);
        for (TipoHabilid tipo : {TipoHabilid::Cps, TipoHabilid::Cumple, TipoHabilid::Semanal}) {
            HojaHabilid h(Columnas({Carac("DIAM"), Carac("LARGO")}), tipo, specs, kInicio);
            h.Agrega(0, kInicio, "", 10.0);
            h.Agrega(1, kInicio, "", 10.0);
            // The first value of each column has an empty logbook and stays. The second, 20, shows
            // the effect: one value with mean 10 if withdrawn, two with mean 15 if kept.
            h.Agrega(0, kInicio.addSecs(60), c.bitacora, 20.0);
            h.Agrega(1, kInicio.addSecs(60), c.bitacora, 20.0);
            const auto f = h.Figuras(BaseHabilid::De("PP"), t.e);
            const bool semanal = tipo == TipoHabilid::Semanal;   // counts every value
            EXPECT_EQ(f[0].n, c.diam && !semanal ? 1 : 2);
            EXPECT_EQ(f[1].n, c.largo && !semanal ? 1 : 2);
            EXPECT_EQ(f[0].Media, c.diam && !semanal ? 10 : 15);
            // The total covers the values counted over all columns, so withdrawn ones are missing
            // from it too.
            EXPECT_EQ(h.Total(), f[0].n + f[1].n);
        }
    }
}

TEST(HabilidProc, NullsAreSkippedAndTextValuesReadAsNumbers) {
    test::EntornoPrueba t;
    HojaHabilid h(Columnas({Carac("DIAM")}), TipoHabilid::Cps, Historia(1, 0, 100), kInicio);
    // A null is left out altogether; counted as 0 it would pull the mean down to 6.5.
    h.Agrega(0, kInicio, "", QVariant());
    h.Agrega(0, kInicio, "", QString("12.5"));
    h.Agrega(0, kInicio, "", 7);
    EXPECT_EQ(h.Total(), 2);
    EXPECT_DOUBLE_EQ(h.Figuras(BaseHabilid::De("PP"), t.e)[0].Media, 9.75);
}

TEST(HabilidProc, LimitsInForceAtTheLastCountedValue) {
    test::EntornoPrueba t;
    TablaSpecsRec specs;
    specs.Columna.resize(2);
    const QDateTime cambio = kInicio.addDays(2);
    // Entries run from newest to oldest, each with its starting date, then the lower, middle and
    // upper specification limits and the three control limits.
    specs.Columna[1] = {{cambio, 9, 11, 13, 9.5, 11, 12.5}, {kInicio.addDays(-30), 8, 11, 14, 8.5, 11, 13.5},
                        {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 0, 0.5, 1, 0, 0.5, 1}};
    for (TipoHabilid tipo : {TipoHabilid::Cps, TipoHabilid::Cumple}) {
        HojaHabilid h(Columnas({Carac("DIAM")}), tipo, specs, kInicio);
        h.Agrega(0, kInicio, "", 10.0);
        h.Agrega(0, kInicio.addDays(1), "", 13.5);   // within the old limits, above the new ones
        h.Agrega(0, kInicio.addDays(3), "", 11.0);
        // The last counted value is therefore that of day 3, after the change on day 2, which puts
        // the newest entry in force.
        h.Agrega(0, kInicio.addDays(4), "@DIAM <RA>", 20.0);   // withdrawn: not the last counted value
        const FiguraHabilid f = h.Figuras(BaseHabilid::De("PP"), t.e)[0];
        EXPECT_EQ(f.Lim.LIE, 9);
        EXPECT_EQ(f.Lim.LME, 11);
        EXPECT_EQ(f.Lim.LSE, 13);
        EXPECT_EQ(f.Lim.LIN, 9.5);
        EXPECT_EQ(f.Lim.LSN, 12.5);
        // The index uses the limits shown, 13 - 9 = 4, even though the first two values were taken
        // under the older entry.
        EXPECT_NEAR(f.Cp, 4 / (6 * f.S), 1e-12);
        if (tipo == TipoHabilid::Cumple) {
            // 13.5 was tested against the limits of its own date: within specification and
            // within control then.
            EXPECT_EQ(f.FueraEsp, 0);
            EXPECT_EQ(f.FueraCtl, 0);
        }
    }
    // A column without counted values shows its record's limits.
    ColCarac c = Carac("DIAM");
    // With no counted value there is no date to look up in the history, so the limits come from
    // the column record itself.
    c.LimInfE = 1, c.LimMedE = 2, c.LimSupE = 3;
    HojaHabilid vacia(Columnas({c}), TipoHabilid::Cps, specs, kInicio);
    const FiguraHabilid f = vacia.Figuras(BaseHabilid::De("CP"), t.e)[0];
    EXPECT_EQ(f.n, 0);
    EXPECT_EQ(f.Lim.LIE, 1);
    EXPECT_EQ(f.Lim.LSE, 3);
    EXPECT_EQ(f.CV, 0);
    EXPECT_FALSE(f.Calculable);
}

TEST(HabilidProc, ChosenColumnsByListKindAndCriticalLevel) {
    EstadoHoja h;
    // Adds a column to the sheet; the sheet's order gives the column number expected below.
    auto pon = [&](const QString& clave, const QString& anali, int criti, int posic) {
        ColCarac c = Carac(clave, "B", 1, anali);
        c.Criti = int16_t(criti);
        c.Posic = int16_t(posic);
        h.Columnas.push_back(c);
    };
    pon("DIAM", "V", 2, 1);
    pon("LOTE", "L", 2, 2);
    pon("COLOR", "D", 3, 3);
    pon("RAYA", "A", 1, 4);      // minor: excluded by default
    pon("PESO", "V", 2, 5);      // not in the list
    pon("ANCHO", "V", 2, 6);
    // The four flags are indexed by critical level 0 to 3, so this call admits levels 2 and 3.
    // LOTE drops out by its kind, L.
    const auto r = ColumnasHabilid(h, "?DIAM ?LOTE ?COLOR ?RAYA ?ANCHO ", {false, false, true, true});
    QStringList claves;
    // Col is the number in the sheet, not the place in the result: COLOR is second here but keeps
    // 3.
    for (const auto& c : r) claves << c.Carac.Clave + ":" + QString::number(c.Col);
    EXPECT_EQ(claves, (QStringList{"DIAM:1", "COLOR:3", "ANCHO:6"}));
    // Turning on level 1 lets RAYA in.
    EXPECT_EQ(ColumnasHabilid(h, "?DIAM ?RAYA ", {false, true, true, true}).size(), 2u);
    // The key must match whole: DIA doesn't pick DIAM.
    EXPECT_TRUE(ColumnasHabilid(h, "?DIA ", {false, true, true, true}).empty());
}

TEST(HabilidProc, AllMachinesBlockWeightsByCount) {
    test::EntornoPrueba t;
    const TablaSpecsRec specs = Historia(1, 0, 40);
    const BaseHabilid b = BaseHabilid::De("PP");
    // Each machine has its own limits and its own figures; the block is built from those figures
    // and not from the values.
    auto maquina = [&](const std::vector<double>& v, double lie, double lse) {
        HojaHabilid h(Columnas({Carac("DIAM")}), TipoHabilid::Cumple, Historia(1, lie, lse), kInicio);
        Alimenta(h, 0, v);
        return h.Figuras(b, t.e);
    };
    ProductoHabilid p;
    p.Agrega(maquina({10, 12, 11}, 0, 40));             // mean 11, s 1
    EXPECT_TRUE(p.Bloque(t.e).empty());                 // one machine with data: no block
    p.Agrega(maquina({20, 22, 21, 23, 24, 50}, 2, 44));   // mean 140/6, one above USL
    ASSERT_EQ(p.Maquinas(), 2);
    const auto bloque = p.Bloque(t.e);
    ASSERT_EQ(bloque.size(), 1u);
    const FiguraHabilid& f = bloque[0];
    const auto segunda = maquina({20, 22, 21, 23, 24, 50}, 2, 44)[0];
    EXPECT_EQ(f.n, 9);
    EXPECT_NEAR(f.Media, (3 * 11 + 6 * segunda.Media) / 9, 1e-12);
    // The block's s is the mean of the machines' own s weighted by count, not that of the nine
    // values pooled, so the distance between the machine means doesn't enter it.
    EXPECT_NEAR(f.S, (3 * 1 + 6 * segunda.S) / 9, 1e-12);
    // The limits are weighted the same way: 12 / 9 = 1.33 below and 384 / 9 = 42.67 above.
    EXPECT_NEAR(f.Lim.LIE, (3 * 0 + 6 * 2) / 9.0, 1e-12);
    EXPECT_NEAR(f.Lim.LSE, (3 * 40 + 6 * 44) / 9.0, 1e-12);
    // The count adds up the machines' own results: 50 was tested against its machine's limit of
    // 44.
    EXPECT_EQ(f.FueraEsp, 1);
    EXPECT_EQ(f.Minimo, 10);
    EXPECT_EQ(f.Maximo, 50);
    // Cp is worked out again from the weighted limits and s, not averaged over the machines.
    EXPECT_NEAR(f.Cp, (f.Lim.LSE - f.Lim.LIE) / (6 * f.S), 1e-12);
    EXPECT_TRUE(f.Calculable);

    // Constant machines: the block has s = 0 and its indices are not computable.
    ProductoHabilid c;
    c.Agrega(maquina({5, 5}, 0, 10));
    c.Agrega(maquina({7}, 0, 10));
    const FiguraHabilid k = c.Bloque(t.e).at(0);
    EXPECT_EQ(k.n, 3);
    // Two values of 5 and one of 7: (2 * 5 + 7) / 3.
    EXPECT_NEAR(k.Media, 17.0 / 3, 1e-12);
    EXPECT_FALSE(k.Calculable);
    EXPECT_EQ(k.Abajo + k.Arriba, 0);
}

TEST(HabilidProc, ComplianceCountsAndTotals) {
    test::EntornoPrueba t;
    // Specification 0..10, control 2..8. Values at a limit are inside.
    const TablaSpecsRec specs = Historia(3, 0, 10, 2, 8);
    HojaHabilid h(Columnas({Carac("A"), Carac("B"), Carac("COLOR", "N", 1, "D")}), TipoHabilid::Cumple, specs,
                  kInicio);
    // Five values of 5 and five of 10; the tens lie on the specification limit and so count as
    // inside.
    for (int i = 0; i < 10; ++i) h.Agrega(0, kInicio, "", i % 2 ? 10.0 : 5.0);   // all within spec
    // Three values of 11 are outside both pairs of limits, three of 9 outside control alone, and
    // the other 24 lie between 4 and 6. That gives 27 / 30 = 90 % within specification and 24 / 30
    // = 80 % within control.
    for (int i = 0; i < 30; ++i) h.Agrega(1, kInicio, "", i < 3 ? 11.0 : i < 6 ? 9.0 : 4.0 + i % 3);
    for (const char* v : {"R", "r-raya", "A", "B"}) h.Agrega(2, kInicio, "", QString(v));
    const auto f = h.Figuras(BaseHabilid::De("PP"), t.e);
    EXPECT_EQ(f[0].FueraEsp, 0);
    EXPECT_EQ(f[0].FueraCtl, 5);   // 10 is above UCL 8 but within USL
    EXPECT_DOUBLE_EQ(f[0].PEsp, 100);
    EXPECT_DOUBLE_EQ(f[0].PCtl, 50);
    EXPECT_EQ(f[1].FueraEsp, 3);
    EXPECT_EQ(f[1].FueraCtl, 6);
    EXPECT_DOUBLE_EQ(f[1].PEsp, 90);
    EXPECT_DOUBLE_EQ(f[1].PCtl, 80);
    EXPECT_EQ(f[2].FueraEsp, 2);   // texts beginning with R, either case
    EXPECT_EQ(f[2].FueraCtl, 0);
    // E is the share expected inside the limits, what the two tails leave of 100.
    EXPECT_NEAR(f[1].E, 100 - f[1].Abajo - f[1].Arriba, 1e-9);

    // The second argument is the smallest count a column needs to have a row: 10 + 30 + 4 values
    // here.
    const TotalCumple todo = TotalDeCumple(f, 1);
    EXPECT_EQ(todo.N, 44);
    const TotalCumple dos = TotalDeCumple({f[0], f[1]}, 1);
    EXPECT_EQ(dos.N, 40);
    // (100 * 10 + 90 * 30) / 40 = 92.5, each column weighing by its count.
    EXPECT_NEAR(dos.TEsp, 92.5, 1e-12);
    EXPECT_NEAR(dos.TCtl, (50.0 * 10 + 80 * 30) / 40, 1e-12);
    EXPECT_NEAR(dos.TE, (f[0].E * 10 + f[1].E * 30) / 40, 1e-9);
    EXPECT_NEAR(dos.Tk, (f[0].Cpk * 10 + f[1].Cpk * 30) / 40, 1e-9);
    // The text column enters T_ctl and T_spec, not T_E and T_k.
    EXPECT_NEAR(todo.TEsp, (100.0 * 10 + 90 * 30 + 50 * 4) / 44, 1e-12);
    // The text column's four values stay out of the divisor as well, which remains 40 for T_E and
    // T_k.
    EXPECT_NEAR(todo.TE, dos.TE, 1e-12);
    // A column below the minimum has no row and enters with 0.
    const TotalCumple minimo = TotalDeCumple({f[0], f[1]}, 20);
    EXPECT_EQ(minimo.N, 40);
    // The ten values of A still count in the divisor, so the total falls to 2700 / 40 = 67.5
    // instead of staying at 90.
    EXPECT_NEAR(minimo.TEsp, 90.0 * 30 / 40, 1e-12);
    EXPECT_NEAR(minimo.Tk, f[1].Cpk * 30 / 40, 1e-12);

    // A constant column keeps its shares but has no expected share nor index to weigh.
    HojaHabilid c(Columnas({Carac("A"), Carac("K")}), TipoHabilid::Cumple, specs, kInicio);
    Alimenta(c, 0, {4, 5, 6, 5});
    Alimenta(c, 1, {5, 5, 5, 5, 5, 5});
    const auto fc = c.Figuras(BaseHabilid::De("PP"), t.e);
    EXPECT_FALSE(fc[1].Calculable);
    const TotalCumple tc = TotalDeCumple(fc, 1);
    EXPECT_NEAR(tc.TEsp, 100, 1e-12);
    // The constant column is left out of both sum and divisor, so the total equals the figure of
    // A. With its six values in the divisor it would drop to 40 % of that.
    EXPECT_NEAR(tc.TE, fc[0].E, 1e-9);
    EXPECT_NEAR(tc.Tk, fc[0].Cpk, 1e-9);
}

TEST(HabilidProc, WeekDayPlacementAtBoundaries) {
    // The day is the number of whole days passed plus one, and 0 for a moment before the start or
    // from the end of the seventh day on.
    struct {
        qint64 segundos;
        int dia;
    } casos[] = {
        {-1, 0},
        {0, 1},
        {86399, 1},
        {86400, 2},
        {86400 + 3600, 2},
        {2 * 86400, 3},
        {6 * 86400 + 86399, 7},
        {7 * 86400, 0},
        {7 * 86400 + 12 * 3600, 0},
    };
    for (const auto& c : casos) EXPECT_EQ(DiaSemanal(kInicio.addSecs(c.segundos), kInicio), c.dia) << c.segundos;
    // One millisecond short of a full day is still day 1; nothing is rounded up.
    EXPECT_EQ(DiaSemanal(kInicio.addMSecs(86400000 - 1), kInicio), 1);
    // Whole days on the clock's face, across a change of the time zone's offset.
    const QTimeZone madrid("Europe/Madrid");
    // The system's time zone data may lack this zone, and then the check is left out.
    if (madrid.isValid()) {
        const QDateTime inicio(QDate(2026, 3, 28), QTime(12, 0), madrid);
        // The clocks go forward that night, so noon to noon is 23 hours. Counting elapsed seconds
        // would still give day 1.
        EXPECT_EQ(DiaSemanal(QDateTime(QDate(2026, 3, 29), QTime(12, 0), madrid), inicio), 2);
        EXPECT_EQ(DiaSemanal(QDateTime(QDate(2026, 3, 29), QTime(11, 59), madrid), inicio), 1);
    }
}

TEST(HabilidProc, WeekFiguresByDay) {
    test::EntornoPrueba t;
    const TablaSpecsRec specs = Historia(1, 0, 10);
    HojaHabilid h(Columnas({Carac("DIAM")}), TipoHabilid::Semanal, specs, kInicio);
    h.Agrega(0, kInicio, "", 4.0);                      // day 1
    h.Agrega(0, kInicio.addSecs(3600), "", 6.0);        // day 1
    h.Agrega(0, kInicio.addDays(1), "", 11.0);          // day 2, out of specification
    h.Agrega(0, kInicio.addDays(1).addSecs(60), "", 7.0);
    h.Agrega(0, kInicio.addDays(6).addSecs(86399), "@DIAM <RA>", 5.0);   // day 7, counted
    // Noon on the eighth day is past the end of the week, so this value and the one before the
    // start enter neither the total nor the mean.
    h.Agrega(0, kInicio.addDays(7).addSecs(12 * 3600), "", 100.0);       // in no day
    h.Agrega(0, kInicio.addSecs(-1), "", 100.0);                         // before the start
    EXPECT_EQ(h.Total(), 5);
    const FiguraHabilid f = h.Figuras(BaseHabilid::De("PP"), t.e)[0];
    EXPECT_EQ(f.n, 5);
    // 4 + 6 + 11 + 7 + 5 = 33. The marked 5 is in it, since the weekly kind doesn't withdraw
    // values.
    EXPECT_DOUBLE_EQ(f.Media, 33.0 / 5);
    EXPECT_EQ(f.FueraEsp, 1);
    EXPECT_DOUBLE_EQ(f.PEsp, 80);
    EXPECT_EQ(f.Dias[1].n, 2);
    EXPECT_DOUBLE_EQ(f.Dias[1].Media, 5);
    // The sample deviation of 4 and 6, with n - 1 as divisor: the squares add up to 2.
    EXPECT_NEAR(f.Dias[1].S, std::sqrt(2.0), 1e-12);
    EXPECT_DOUBLE_EQ(f.Dias[1].PEsp, 100);
    EXPECT_EQ(f.Dias[2].n, 2);
    EXPECT_DOUBLE_EQ(f.Dias[2].Media, 9);
    EXPECT_DOUBLE_EQ(f.Dias[2].PEsp, 50);
    EXPECT_EQ(f.Dias[7].n, 1);
    for (size_t d : {3, 4, 5, 6}) {   // a day without values
        EXPECT_EQ(f.Dias[d].n, 0);
        EXPECT_EQ(f.Dias[d].Media, 0);
        EXPECT_EQ(f.Dias[d].S, 0);
        // With nothing counted nothing is outside, so the share is 100 and no division by zero
        // takes place.
        EXPECT_DOUBLE_EQ(f.Dias[d].PEsp, 100);
    }
    // Within the day by moving ranges: day 2 has 11, 7, one range of 4.
    const FiguraHabilid w = h.Figuras(BaseHabilid::De("CP"), t.e)[0];
    // 1.128 is the usual constant that turns a mean range of two values into a deviation.
    EXPECT_NEAR(w.Dias[2].S, 4 / 1.128, 1e-12);
    EXPECT_NEAR(w.Dias[1].S, 2 / 1.128, 1e-12);
    // A single value has no moving range, so its deviation is 0.
    EXPECT_EQ(w.Dias[7].S, 0);
}
