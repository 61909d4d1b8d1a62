// The slice of a sheet by every start and end mode, the analysis query on a real sheet file
// (filters checked and bound, the group union, the second window), and the routines around
// the slice: period starts and keys, the fiscal calendar and column lists.
#include "core/CatalogoHoja.h"

#include "core/sheet/RangoAnalisis.h"
#include "core/db/Dialecto.h"
#include "platform/ado/Error.h"
#include "platform/ado/MotorOdbc.h"

#include <QTemporaryDir>
#include <set>

using namespace kstr;
using test::HojaPrueba;

namespace {

// Monday 4 March 2024, 08:00.
const QDateTime kBase(QDate(2024, 3, 4), QTime(8, 0));

// Holds a sheet, its open record set and the selection under test. It is a plain struct, not a
// gtest fixture, so a test can make several with different sheets.
struct HojaRango {
    HojaPrueba t;
    ado::Connection cnx;
    ado::Recordset rs;
    SeleDataRec s;
    // Entry 0 is a filler, so that `fechas[i]` is the date of row i.
    std::vector<QDateTime> fechas{QDateTime()};   // 1..n
    long filas = 0;

    // A sheet of characteristics DIAM (subgroup `tsubg`) and ALTO with one row per `fechas`
    // entry (or `n` rows an hour apart); DIAM is null on the rows of `nulos`. RsHoja read in
    // the sheet's order.
    void Hoja(int n, std::set<int> nulos = {}, int tsubg = 5, std::vector<QDateTime> dias = {}) {
        t.Columnas({{"DIAM", "V", 9}, {"ALTO", "V", 9}});
        // Columns count from 1, so this is DIAM, the characteristic that RangoRenglones is later
        // asked about.
        t.h.Columnas[1].TSubG = int16_t(tsubg);
        t.CreaHoja({"ALTER TABLE Datos ADD [DIAM] DOUBLE", "ALTER TABLE Datos ADD [ALTO] DOUBLE"});
        if (dias.empty())
            for (int i = 1; i <= n; ++i) dias.push_back(kBase.addSecs(3600LL * (i - 1)));
        auto x = t.Abre();
        int i = 0;
        for (const QDateTime& d : dias) {
            ++i;
            // Row i gets DIAM 10 + i and ALTO 100 + i, so a value tells its row and column. Shifts
            // go 2, 3, 1 and repeat; odd rows have ANA and even rows O'X, whose quote tests the
            // handling of text constants.
            x->Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR, DIAM, ALTO) VALUES (?, ?, ?, ?, ?)",
                       {d, 1 + i % 3, i % 2 ? "ANA" : "O'X", nulos.count(i) ? QVariant() : QVariant(10.0 + i), 100.0 + i});
            fechas.push_back(d);
        }
        filas = long(dias.size());
        cnx.Open(t.c.StrCnxDatos);
        // N settles the order of rows with the same date.
        rs.Open("Select " + t.h.CamposHoja + " from " + t.h.HojaDatos + " order by Fecha,N", cnx);
    }
    // A row outside the sheet gets an invalid date instead of reading past the vector.
    CursorHoja Cursor(int n) const { return {n, n > 0 && n < int(fechas.size()) ? fechas[size_t(n)] : QDateTime(), filas}; }
    // Stores the modes in the shared selection and passes that same object on. RangoRenglones may
    // write the dates it finds into it, so a second call in a test starts from what the first one
    // left.
    Renglones Rango_(int modoIni, int modoFin, int cursor) {
        s.ModoIni = int16_t(modoIni), s.ModoFin = int16_t(modoFin);
        return RangoRenglones(rs, 1, Cursor(cursor), t.h, s, &t.ui);
    }
    // The environment points into this object, so later changes to the selection or the sheet are
    // seen without making a new one.
    EntornoRango Entorno(bool monitor = false) {
        EntornoRango e;
        e.ui = &t.ui, e.Lang = &t.lang, e.Cnx = &t.c, e.Hoja = &t.h, e.SeleData = &s, e.Monitor = monitor;
        e.SaltaRedibujo = &salta;
        return e;
    }
    // Sample numbers of the analysis query's rows ("N" or "N:X").
    QStringList Lee(ado::Recordset& r) {
        QStringList n;
        // Only the group query has the column X. The loop leaves the record set at its end, so a
        // test that wants to look at values afterwards must go back with MoveFirst.
        const bool x = r.IndiceCampo("X") >= 0;
        for (; !r.Eof(); r.MoveNext())
            n << r.Value("N").toString() + (x ? ":" + r.Value("X").toString() : QString());
        return n;
    }
    // Raised by IniDataProcOK through the environment when it refuses a group; tests reset it by
    // hand.
    bool salta = false;
};

struct Rango : ::testing::Test, HojaRango {};

}  // namespace

TEST_F(Rango, EmptySheetGivesZeroAndZeroForEveryMode) {
    Hoja(0);
    for (int a = 0; a <= 6; ++a)
        for (int b = 0; b <= 6; ++b) {
            s.FechaIni = s.FechaFin = kBase;
            const Renglones r = Rango_(a, b, 0);
            EXPECT_EQ(r.RenIni, 0) << a << "/" << b;
            EXPECT_EQ(r.RenFin, 0) << a << "/" << b;
            // The routines themselves on an empty record set, as if the grid still had a row.
            s.ModoIni = int16_t(a), s.ModoFin = int16_t(b);
            const Renglones q = RangoRenglones(rs, 1, CursorHoja{3, kBase, 1}, t.h, s, nullptr);
            // Mode 3 takes the cursor's row as given, without looking it up in the record set,
            // hence 3; the other modes search and find nothing.
            EXPECT_EQ(q.RenIni, a == 3 ? 3 : 0) << a << "/" << b;
            EXPECT_EQ(q.RenFin, b == 3 ? 3 : 0) << a << "/" << b;
        }
    EXPECT_TRUE(t.ui.Mostrados.empty());
}

TEST_F(Rango, StartAndEndByEveryMode) {
    // `pon` sets what the modes of the case need in the selection, and the default changes
    // nothing. `nulos` lists the rows whose DIAM is null.
    struct Caso {
        const char* nombre;
        int modoIni, modoFin, cursor;
        int filas;
        std::set<int> nulos;
        int ini, fin;
        std::function<void(SeleDataRec&)> pon = [](SeleDataRec&) {};
    };
    // Rows are an hour apart from 08:00 and subgroups have 5. By date, 09:30 to 14:30 gives the
    // first row not before the start, 3 at 10:00, and the last not after the end, 7 at 14:00. A
    // start number past the last row gives 0, while an end is held to the last row. With 8 rows,
    // cursor 7 lies in the unfinished subgroup 6 to 10, so the end falls back to 5, before the
    // start. Going back from row 9 with 7 null counts 9, 8, 6, 5 and 4.
    const Caso casos[] = {
        {"by number", 0, 0, 1, 10, {}, 3, 8, [](SeleDataRec& s) { s.NumIni = 3, s.NumFin = 8; }},
        {"number past the last", 0, 0, 1, 10, {}, 0, 10, [](SeleDataRec& s) { s.NumIni = 99, s.NumFin = 99; }},
        {"by date", 1, 1, 1, 10, {}, 3, 7,
         [](SeleDataRec& s) { s.FechaIni = kBase.addSecs(5400), s.FechaFin = kBase.addSecs(6 * 3600 + 1800); }},
        {"first and last non-null", 2, 2, 1, 10, {1, 2, 10}, 3, 9},
        {"cursor", 3, 3, 4, 10, {}, 4, 4},
        {"subgroup of the cursor, complete", 4, 4, 7, 10, {}, 6, 10},
        {"subgroup of the cursor, not complete", 4, 4, 7, 8, {}, 6, 5},
        {"subgroup of the cursor, first row", 4, 4, 1, 10, {}, 1, 5},
        {"subgroups back from the last non-null", 5, 2, 1, 10, {10}, 5, 9,
         [](SeleDataRec& s) { s.SubgruposAtras = 1; }},
        {"subgroups back skip nulls", 5, 2, 1, 10, {7, 10}, 4, 9, [](SeleDataRec& s) { s.SubgruposAtras = 1; }},
        {"both by subgroups, from the cursor", 5, 5, 3, 12, {}, 3, 7,
         [](SeleDataRec& s) { s.SubgruposAtras = 1, s.SubgruposAdelante = 1; }},
        {"subgroups forward from the start", 2, 5, 1, 12, {1}, 2, 6, [](SeleDataRec& s) { s.SubgruposAdelante = 1; }},
        {"subgroups running out stop on the ends", 5, 5, 4, 10, {}, 1, 10,
         [](SeleDataRec& s) { s.SubgruposAtras = 9, s.SubgruposAdelante = 9; }},
    };
    for (const Caso& c : casos) {
        // A new sheet for each case, as the number of rows and the nulls differ and the selection
        // must start from its defaults.
        HojaRango f;
        f.Hoja(c.filas, c.nulos);
        c.pon(f.s);
        const Renglones r = f.Rango_(c.modoIni, c.modoFin, c.cursor);
        EXPECT_EQ(r.RenIni, c.ini) << c.nombre;
        EXPECT_EQ(r.RenFin, c.fin) << c.nombre;
        EXPECT_TRUE(f.t.ui.Mostrados.empty()) << c.nombre;
    }
}

TEST_F(Rango, DatesOfTheRowsFoundAreWrittenBackButNotPastTheLast) {
    Hoja(10);
    // A date far from the sheet, so that it shows whether it was overwritten.
    const QDateTime antes(QDate(2001, 1, 1), QTime(0, 0));
    s.FechaIni = s.FechaFin = antes;
    // Start number 99 finds no row, so its date must stay; end number 4 finds one, and the date of
    // row 4 replaces the old one.
    s.NumIni = 99, s.NumFin = 4;
    Renglones r = Rango_(0, 0, 1);
    EXPECT_EQ(r.RenIni, 0);
    EXPECT_EQ(s.FechaIni, antes);
    EXPECT_EQ(r.RenFin, 4);
    EXPECT_EQ(s.FechaFin, fechas[4]);
    // Mode 1 leaves the dates alone.
    s.FechaIni = kBase.addSecs(60), s.FechaFin = kBase.addSecs(3 * 3600 + 60);
    // The window from 08:01 to 11:01 holds rows 2 (09:00) to 4 (11:00). In this mode the dates are
    // the user's own input and are not moved to those of the rows.
    r = Rango_(1, 1, 1);
    EXPECT_EQ(r.RenIni, 2);
    EXPECT_EQ(r.RenFin, 4);
    EXPECT_EQ(s.FechaIni, kBase.addSecs(60));
}

TEST_F(Rango, PeriodOfTheCursorWeekRunsMondayToSunday) {
    // Rows around two weeks: the Sunday before, Monday 00:00, Wednesday (cursor), Sunday
    // 23:59, the next Monday 00:00.
    const QDate lunes(2024, 3, 4);
    // The first and last rows lie one minute before the week and exactly at its end, so an error
    // of one row at either edge shows.
    Hoja(0, {}, 5,
         {QDateTime(lunes.addDays(-1), QTime(23, 59)), QDateTime(lunes, QTime(0, 0)), QDateTime(lunes.addDays(2), QTime(9, 0)),
          QDateTime(lunes.addDays(6), QTime(23, 59)), QDateTime(lunes.addDays(7), QTime(0, 0))});
    // Unit 3 is the week, and an offset of 0 means the cursor's own one.
    s.PeriodoIniUnidad = s.PeriodoFinUnidad = 3;
    s.PeriodoIniDesp = s.PeriodoFinDesp = 0;
    Renglones r = Rango_(6, 6, 3);
    EXPECT_EQ(r.RenIni, 2);
    EXPECT_EQ(r.RenFin, 4);
    EXPECT_EQ(s.FechaIni, fechas[2]);
    EXPECT_EQ(s.FechaFin, fechas[4]);
    // One week back and one ahead take in the neighbours.
    s.PeriodoIniDesp = s.PeriodoFinDesp = 1;
    // The reference is still the cursor's date, not the dates written back before: the window now
    // runs from 26 February up to 18 March and holds all five rows.
    r = Rango_(6, 6, 3);
    EXPECT_EQ(r.RenIni, 1);
    EXPECT_EQ(r.RenFin, 5);
}

TEST(PeriodoDe, EachUnitEnclosesTheReferencesOwnPeriodAndShiftsByTheOffset) {
    const QDateTime ref(QDate(2024, 3, 6), QTime(14, 37, 25));   // a Wednesday
    // Units 0 to 5 are minute, hour, day, week from Monday, month and year. `k` widens the period
    // on both sides, and the end is the first instant after it. For minute 14:37 with k = 2 that
    // gives 14:35 and 14:40; for March with k = 3, 1 December to 1 July, across the year's end.
    struct Caso {
        int unidad, k;
        QDateTime ini, fin;
    } casos[] = {
        {0, 0, QDateTime(QDate(2024, 3, 6), QTime(14, 37)), QDateTime(QDate(2024, 3, 6), QTime(14, 38))},
        {0, 2, QDateTime(QDate(2024, 3, 6), QTime(14, 35)), QDateTime(QDate(2024, 3, 6), QTime(14, 40))},
        {1, 0, QDateTime(QDate(2024, 3, 6), QTime(14, 0)), QDateTime(QDate(2024, 3, 6), QTime(15, 0))},
        {2, 0, QDateTime(QDate(2024, 3, 6), QTime(0, 0)), QDateTime(QDate(2024, 3, 7), QTime(0, 0))},
        {2, 3, QDateTime(QDate(2024, 3, 3), QTime(0, 0)), QDateTime(QDate(2024, 3, 10), QTime(0, 0))},
        {3, 0, QDateTime(QDate(2024, 3, 4), QTime(0, 0)), QDateTime(QDate(2024, 3, 11), QTime(0, 0))},
        {3, 1, QDateTime(QDate(2024, 2, 26), QTime(0, 0)), QDateTime(QDate(2024, 3, 18), QTime(0, 0))},
        {4, 0, QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDateTime(QDate(2024, 4, 1), QTime(0, 0))},
        {4, 3, QDateTime(QDate(2023, 12, 1), QTime(0, 0)), QDateTime(QDate(2024, 7, 1), QTime(0, 0))},
        {5, 1, QDateTime(QDate(2023, 1, 1), QTime(0, 0)), QDateTime(QDate(2026, 1, 1), QTime(0, 0))},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(PeriodoDe(ref, c.unidad, c.k, Extremo::Ini), c.ini) << c.unidad << "/" << c.k;
        EXPECT_EQ(PeriodoDe(ref, c.unidad, c.k, Extremo::Fin), c.fin) << c.unidad << "/" << c.k;
    }
    // A unit outside the list gives an invalid date, which callers can test for.
    EXPECT_FALSE(PeriodoDe(ref, 6, 0, Extremo::Ini).isValid());
}

TEST_F(Rango, SelectionOutOfItsListsIsToldAndTakesTheDefaults) {
    Hoja(10);
    s.PeriodoIniUnidad = 7, s.PeriodoFinDesp = 150, s.SubgruposAtras = -3;
    s.ModoIni = 9;
    // The check repairs the record it is given, so it runs on a copy and `s` keeps its bad values
    // for the call further down.
    SeleDataRec malo = s;
    malo.ModoIni = 9, malo.ModoFin = 2;
    const QStringList avisos = RevisaSeleData(malo);
    // One notice for each bad value: start mode 9, unit 7, offset 150 and subgroups -3.
    EXPECT_EQ(avisos.size(), 4) << avisos.join(" | ").toStdString();
    EXPECT_EQ(malo.ModoIni, SeleDataRec{}.ModoIni);
    EXPECT_EQ(malo.PeriodoIniUnidad, SeleDataRec{}.PeriodoIniUnidad);
    EXPECT_EQ(malo.PeriodoFinDesp, SeleDataRec{}.PeriodoFinDesp);
    EXPECT_EQ(malo.SubgruposAtras, SeleDataRec{}.SubgruposAtras);
    // A date window whose end precedes its start ends at its start.
    SeleDataRec sd;
    sd.ModoIni = sd.ModoFin = 1;
    sd.FechaIni = kBase, sd.FechaFin = kBase.addDays(-3);
    EXPECT_EQ(RevisaSeleData(sd).size(), 1);
    EXPECT_EQ(sd.FechaFin, kBase);
    // The first pass has already repaired the record, so a second one finds nothing to say.
    EXPECT_TRUE(RevisaSeleData(sd).isEmpty());

    s.ModoIni = 9;
    s.ModoFin = 2;
    s.PeriodoIniUnidad = 7;
    const Renglones r = RangoRenglones(rs, 1, Cursor(1), t.h, s, &t.ui);
    // All the notices go into a single box, and the slice is still computed with the defaults.
    ASSERT_EQ(t.ui.Mostrados.size(), 1u);
    EXPECT_EQ(t.ui.Mostrados[0].estilo, mb::Exclamation);
    EXPECT_TRUE(t.ui.Mostrados[0].texto.contains("PeriodoIniUnidad = 7"));
    EXPECT_EQ(r.RenIni, 1);   // the default start mode: the first non-null
    EXPECT_EQ(r.RenFin, 10);
}

// ------------------------------------------------------------------ the analysis query

TEST_F(Rango, QueryReadsTheDateWindowsInTimeOrder) {
    Hoja(10);
    // Both ends of the window are included, so rows 3 and 5 are expected along with 4.
    s.FechaIni = fechas[3], s.FechaFin = fechas[5];
    ado::Connection c;
    ado::Recordset r;
    ASSERT_TRUE(IniDataProcOK("DIAM", 1, 0, Entorno(), c, r));
    EXPECT_EQ(Lee(r), QStringList({"3", "4", "5"}));
    s.Ventana2 = true, s.FechaIni2 = fechas[9], s.FechaFin2 = fechas[10];
    // Column names may come in brackets and in any case. The connection and record set of the
    // previous query are passed again without closing them first.
    ASSERT_TRUE(IniDataProcOK("[DIAM], alto", 1, 0, Entorno(), c, r));
    EXPECT_EQ(Lee(r), QStringList({"3", "4", "5", "9", "10"}));
    ASSERT_TRUE(IniDataProcOK("*", 1, 0, Entorno(), c, r));
    // The six fixed columns plus DIAM and ALTO.
    EXPECT_EQ(r.FieldCount(), 8);
    // No rows: false, both closed, nothing said (the caller tells the user).
    s.Ventana2 = false;
    s.FechaIni = s.FechaFin = kBase.addDays(-5);
    EXPECT_FALSE(IniDataProcOK("DIAM", 1, 0, Entorno(), c, r));
    EXPECT_FALSE(r.IsOpen());
    EXPECT_FALSE(c.IsOpen());
    EXPECT_TRUE(t.ui.Mostrados.empty());
    // An engine failure is told with the error box and answered false, both closed.
    s.FechaIni = fechas[1], s.FechaFin = fechas[10];
    // The dates are valid again, so the missing table is the only cause of the failure.
    t.h.HojaDatos = "Perdida";
    EXPECT_FALSE(IniDataProcOK("DIAM", 1, 0, Entorno(), c, r));
    EXPECT_FALSE(r.IsOpen());
    EXPECT_FALSE(c.IsOpen());
    ASSERT_EQ(t.ui.Mostrados.size(), 1u);
    EXPECT_EQ(t.ui.Mostrados[0].estilo, mb::Critical);
    EXPECT_TRUE(t.ui.Mostrados[0].texto.startsWith("Module1. IniDataProcOK%.\n\n")) << t.ui.Mostrados[0].texto.toStdString();
}

TEST_F(Rango, FilterConstantsAreBoundAndFixedColumnsMatch) {
    Hoja(10);
    s.FechaIni = fechas[1], s.FechaFin = fechas[10];
    s.Filtro = "TURNO = 2 and [Operador] = 'O''X' or (DIAM >= 19.5 and not ALTO is null)";
    // The query is first built without running it, to see that the constants are in the parameters
    // and not in the text. The doubled quote is already undone there: 'O''X' is bound as O'X.
    const ConsultaAnalisis q = ArmaConsultaAnalisis("DIAM", 1, 0, t.h, t.c.TipoCnx, s);
    EXPECT_FALSE(q.Sql.contains('\'')) << q.Sql.toStdString();
    EXPECT_FALSE(q.Sql.contains("19.5")) << q.Sql.toStdString();
    EXPECT_TRUE(q.Params.contains(QVariant("O'X")));
    ado::Connection c;
    ado::Recordset r;
    ASSERT_TRUE(IniDataProcOK("DIAM", 1, 0, Entorno(), c, r));
    // Rows with TURNO 2 are i % 3 == 1 (1, 4, 7, 10); O'X on even rows: 4 and 10; DIAM 20 on row 10.
    EXPECT_EQ(Lee(r), QStringList({"4", "10"}));
    // A quote game stays one text value: it matches no operator.
    s.Filtro = "OPERADOR = 'x'' or ''1''=''1'";
    EXPECT_FALSE(IniDataProcOK("DIAM", 1, 0, Entorno(), c, r));
    EXPECT_TRUE(t.ui.Mostrados.empty());
    // The asterisk stands for any run of characters, so the five odd rows with ANA match.
    s.Filtro = "OPERADOR like 'A*'";
    ASSERT_TRUE(IniDataProcOK("DIAM", 1, 0, Entorno(), c, r));
    EXPECT_EQ(Lee(r).size(), 5);
}

TEST_F(Rango, FilterOrColumnsOutsideTheSheetAreRefusedBeforeAnySql) {
    Hoja(10);
    s.FechaIni = fechas[1], s.FechaFin = fechas[10];
    // Each case has either a bad filter or a bad column list. Refused are unknown columns, a
    // second statement, comments, a comparison without a column, a subquery and a function call.
    struct Caso {
        const char* filtro;
        const char* columnas;
    } casos[] = {
        {"[NOPE] = 1", "DIAM"},
        {"TURNO = 1; DROP TABLE Datos", "DIAM"},
        {"TURNO = 1 -- resto", "DIAM"},
        {"TURNO = 1 /* resto */", "DIAM"},
        {"1 = 1", "DIAM"},
        {"TURNO = (select max(TURNO) from Datos)", "DIAM"},
        {"", "DIAM, sqlite_version()"},
        {"", "NOPE"},
    };
    for (const Caso& k : casos) {
        t.ui.Limpia();
        s.Filtro = k.filtro;
        ado::Connection c;
        ado::Recordset r;
        EXPECT_FALSE(IniDataProcOK(k.columnas, 1, 0, Entorno(), c, r)) << k.filtro;
        // The connection was never opened, which shows that the refusal comes before the database
        // is touched.
        EXPECT_FALSE(c.IsOpen()) << k.filtro;
        ASSERT_EQ(t.ui.Mostrados.size(), 1u) << k.filtro;
        // A refusal is a warning with the error number in its text, unlike the critical box of an
        // engine failure.
        EXPECT_EQ(t.ui.Mostrados[0].estilo, mb::Exclamation);
        EXPECT_TRUE(t.ui.Mostrados[0].texto.contains("Module1. IniDataProcOK%.")) << t.ui.Mostrados[0].texto.toStdString();
        EXPECT_TRUE(t.ui.Mostrados[0].texto.contains("-2147217900")) << t.ui.Mostrados[0].texto.toStdString();
    }
    // The table and its ten rows are still there after every attempt.
    EXPECT_EQ(t.Filas("Select count(*) from Datos"), QStringList({"10"}));
}

TEST_F(Rango, GroupUnionPastTheLastColumnNeedsTheMonitorRight) {
    Hoja(4);
    s.FechaIni = fechas[1], s.FechaFin = fechas[4];
    ado::Connection c;
    ado::Recordset r;
    // The group asked for reaches past the sheet's two columns. Without the right nothing is
    // opened, the notice closes by itself after 2.5 seconds, and `salta` is raised for the caller.
    EXPECT_FALSE(IniDataProcOK("", 2, 3, Entorno(false), c, r));
    EXPECT_TRUE(salta);
    ASSERT_EQ(t.ui.Mostrados.size(), 1u);
    EXPECT_EQ(t.ui.Mostrados[0].tipo, InteraccionGuion::Tipo::Temporal);
    EXPECT_EQ(t.ui.Mostrados[0].texto, "[27.39] (3)");
    EXPECT_EQ(t.ui.Mostrados[0].estilo, mb::Information);
    EXPECT_DOUBLE_EQ(t.ui.Mostrados[0].segundos, 2.5);
    EXPECT_FALSE(c.IsOpen());

    salta = false;
    ASSERT_TRUE(IniDataProcOK("", 2, 3, Entorno(true), c, r));
    EXPECT_FALSE(salta);
    // From column 2 on only ALTO exists, so one value per sample remains and the query needs no
    // union, as the next check confirms. X numbers the columns within the group, not within the
    // sheet.
    EXPECT_EQ(Lee(r), QStringList({"1:1", "2:1", "3:1", "4:1"}));
    EXPECT_EQ(ArmaConsultaAnalisis("", 2, 3, t.h, t.c.TipoCnx, s).Sql.count("UNION ALL"), 0);
    ASSERT_TRUE(IniDataProcOK("", 1, 2, Entorno(false), c, r));
    // Both values of a sample come together, ordered by sample and then by X.
    EXPECT_EQ(Lee(r), QStringList({"1:1", "1:2", "2:1", "2:2", "3:1", "3:2", "4:1", "4:2"}));
    // Lee has run to the end of the record set. Field 6, counting from 0, follows the six fixed
    // ones and holds the value: DIAM 11 for sample 1, then ALTO 101 for the same sample.
    r.MoveFirst();
    EXPECT_EQ(r.Value(6).toDouble(), 11.0);
    r.MoveNext();
    EXPECT_EQ(r.Value(6).toDouble(), 101.0);
}

// ------------------------------------------------------------------ around the slice

TEST(RangoRutinas, ColumnListsBothWays) {
    EstadoHoja h;
    for (const char* k : {"A", "B", "C", "D", "E", "F"}) {
        ColCarac c;
        c.Clave = k;
        h.Columnas.push_back(c);
    }
    // An empty or blank list means every column, and the order of the list is kept. Pieces that
    // are not numbers, the number 0 and backward ranges such as "4-3" are passed over. Ranges are
    // clipped to the six columns, so "5-2000000000" ends at F.
    struct Caso {
        const char* lista;
        const char* nombres;
    } casos[] = {
        {"2-4,9", "?B ?C ?D "}, {"", "?A ?B ?C ?D ?E ?F "}, {"  ", "?A ?B ?C ?D ?E ?F "}, {"6,1", "?F ?A "},
        {"x,3,,5-a,0", "?C "},  {"5-7", "?E ?F "}, {"0-2,4-3,5-2000000000", "?A ?B ?E ?F "},
    };
    for (const Caso& c : casos) EXPECT_EQ(NombresColumnas(c.lista, h), c.nombres) << c.lista;

    // The first flag is column 1, and a run of two or more is joined with a dash.
    EXPECT_EQ(SeleccionTexto({true, true, true, false, true, false, true, true}), "1-3,5,7-8");
    EXPECT_EQ(SeleccionTexto({false, false}), "");
    EXPECT_EQ(SeleccionTexto({false, true}), "2");
    // The text made from the flags, "1,3-4", is read back as the same columns.
    EXPECT_EQ(NombresColumnas(SeleccionTexto({true, false, true, true}), h), "?A ?C ?D ");
}

TEST(RangoRutinas, PeriodStartsFromTheProductionDay) {
    TurnosRec t;
    // Shift ends as hour and minute in one number. Shift 3 crosses midnight and so has two rows,
    // one ending at 06:00 and one at 24:00; the production day starts at 06:00.
    for (auto [clave, fin] : {std::pair{"3", 600}, std::pair{"1", 1400}, std::pair{"2", 2200}, std::pair{"3", 2400}})
        t.Filas.push_back({clave, fin, HoraTurno(fin)});
    const QDateTime tres(QDate(2024, 3, 6), QTime(3, 0)), diez(QDate(2024, 3, 6), QTime(10, 20));
    // At 03:00 the production day is still that of the day before, so 6 March gives 5 March 06:00.
    // The same rule sends 05:00 on Monday 4 March to the week of 26 February, and 05:00 on 1
    // January to the year before. For the shift, the date comes from `fecha` but the hour from
    // `ahora`: 15:00 gives the shift that starts at 14:00. An unknown letter gives an empty text.
    struct Caso {
        QDateTime fecha;
        const char* letra;
        QTime ahora;
        const char* inicio;
    } casos[] = {
        {tres, "D", QTime(3, 0), "5/03/2024 06:00:00"},
        {diez, "d", QTime(10, 0), "6/03/2024 06:00:00"},
        {diez, "H", QTime(10, 0), "6/03/2024 10:00:00"},
        {diez, "T", QTime(15, 0), "6/03/2024 14:00:00"},
        {tres, "T", QTime(10, 0), "5/03/2024 06:00:00"},
        {diez, "S", QTime(10, 0), "4/03/2024 06:00:00"},
        {QDateTime(QDate(2024, 3, 4), QTime(5, 0)), "S", QTime(5, 0), "26/02/2024 06:00:00"},
        {diez, "M", QTime(10, 0), "1/03/2024 06:00:00"},
        {QDateTime(QDate(2024, 3, 1), QTime(5, 0)), "M", QTime(5, 0), "1/02/2024 06:00:00"},
        {diez, "A", QTime(10, 0), "1/01/2024 06:00:00"},
        {QDateTime(QDate(2024, 1, 1), QTime(5, 0)), "A", QTime(5, 0), "1/01/2023 06:00:00"},
        {diez, "X", QTime(10, 0), ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(InicioPeriodo(c.fecha, c.letra, t, c.ahora), c.inicio) << c.letra << " " << c.fecha.toString().toStdString();
}

TEST_F(Rango, PeriodKeysOfAnAnalysisRow) {
    Hoja(0, {}, 5, {QDateTime(QDate(2024, 1, 6), QTime(7, 5))});   // a Saturday: still week 1
    rs.MoveFirst();
    // The shift key is the date with the shift appended: the only row has shift 1 + 1 % 3 = 2,
    // hence "2024/01/062". A letter without a key gives an empty text.
    const std::pair<const char*, const char*> casos[] = {{"M", "2024/01"},       {"W", "2024/1"},
                                                         {"D", "2024/01/06"},    {"T", "2024/01/062"},
                                                         {"S", "2024/01/062"},   {"H", "2024/01/06 07"},
                                                         {"I", "1"},             {"Q", ""}};
    for (auto [l, k] : casos) EXPECT_EQ(LlavePeriodo(rs, l), k) << l;
    HojaRango f;
    // These weeks start on Sunday, unlike the Monday weeks of the period modes, so one day later
    // the number changes.
    f.Hoja(0, {}, 5, {QDateTime(QDate(2024, 1, 7), QTime(7, 5))});   // Sunday: week 2
    f.rs.MoveFirst();
    EXPECT_EQ(LlavePeriodo(f.rs, "W"), "2024/2");
}

TEST(RangoRutinas, FiscalCalendarWeeksAndMonths) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/ROL.TXT";
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each line starts with year, month and week, then the first and last day of the week and
    // those of the month. Week 52 of 2023 is there to be found as the week before week 1 of 2024.
    f.write("2023,12,52,25/12/2023,31/12/2023,27/11/2023,31/12/2023,1/10/2023,x,1/01/2023,x\n"
            "2024,1,1,1/01/2024,7/01/2024,1/01/2024,28/01/2024,1/01/2024,x,1/01/2024,x\n"
            "2024,1,2,8/01/2024,14/01/2024,1/01/2024,28/01/2024,1/01/2024,x,1/01/2024,x\n");
    f.close();
    InteraccionGuion ui;
    SeleDataRec s;
    RolSemanas(ruta, "2024", "1", s, ui);
    EXPECT_TRUE(ui.Mostrados.empty());
    // The second window takes the previous week, here across the year's end, and the first window
    // the week asked for. Last days run to 23:59:59 so that the whole day counts.
    EXPECT_EQ(s.FechaIni2, QDateTime(QDate(2023, 12, 25), QTime(0, 0)));
    EXPECT_EQ(s.FechaFin2, QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(s.FechaIni, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    EXPECT_EQ(s.FechaFin, QDateTime(QDate(2024, 1, 7), QTime(23, 59, 59)));
    EXPECT_EQ(s.FechaIni4, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));

    RolSemanas(ruta, "2024", "9", s, ui);
    // The week before is looked up too, so asking for week 9 reports both 8 and 9.
    ASSERT_EQ(ui.Mostrados.size(), 2u);
    EXPECT_EQ(ui.Mostrados[0].texto, "No se encontró (2024 8) en " + ruta);
    EXPECT_EQ(ui.Mostrados[1].texto, "No se encontró (2024 9) en " + ruta);
    EXPECT_EQ(s.FechaIni, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));   // kept

    ui.Limpia();
    // Both 2024 lines belong to month 1 and carry the same month dates. The month before is
    // December 2023, which starts on 27 November in this calendar.
    RolMeses(ruta, "2024", "1", s, ui);
    ASSERT_EQ(ui.Mostrados.size(), 0u);
    EXPECT_EQ(s.FechaIni, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    EXPECT_EQ(s.FechaFin, QDateTime(QDate(2024, 1, 28), QTime(23, 59, 59)));
    EXPECT_EQ(s.FechaIni2, QDateTime(QDate(2023, 11, 27), QTime(0, 0)));

    RolSemanas(dir.path() + "/NADA.TXT", "2024", "1", s, ui);
    // A missing file is told once, with the routine, its arguments and the path, and not again for
    // each week.
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_TRUE(ui.Mostrados[0].texto.startsWith("Module1. RolSemanas(2024, 1)"));
    EXPECT_TRUE(ui.Mostrados[0].texto.endsWith(dir.path() + "/NADA.TXT"));
}

TEST(RangoServidor, QueryOnTheServerRoadBindsDatesAndFilterThroughTheDriver) {
    // The SQLite ODBC driver stands in for the server's own.
    ado::DefineControladorOdbc(ado::Proveedor::SqlServer, "SQLite3");
    QTemporaryDir dir;
    ado::Connection c;
    c.Open("Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=srv1;User ID=kestrion;Password=x;"
           "Initial Catalog=" + dir.path() + "/KSTR2012DATA;");
    // SQLite numbers an INTEGER PRIMARY KEY by itself, so the inserts below leave N out and get 1
    // to 12.
    c.Execute("CREATE TABLE [Datos_F1_M1_P1] (N INTEGER PRIMARY KEY, FECHA DATETIME NOT NULL, TURNO SMALLINT, "
              "OPERADOR VARCHAR(10), BITACORA VARCHAR(250), FLAGS SMALLINT, [DIAM] DOUBLE)");
    for (int i = 1; i <= 12; ++i)
        c.Execute("INSERT INTO [Datos_F1_M1_P1] (FECHA, TURNO, OPERADOR, DIAM) VALUES (?, ?, ?, ?)",
                  {kBase.addSecs(3600LL * (i - 1)), 1 + i % 3, i % 2 ? "ANA" : "O'X", 10.0 + i});
    EstadoHoja h;
    ColCarac k;
    k.Clave = "DIAM";
    h.Columnas.push_back(k);
    h.HojaDatos = TablaSQL(kSqlServer, "Datos_F1_M1_P1");
    SeleDataRec s;
    // The window holds rows 2 to 10. The filter keeps the even rows with DIAM over 13, that is
    // from row 4 on, which leaves 4, 6, 8 and 10.
    s.FechaIni = kBase.addSecs(3600), s.FechaFin = kBase.addSecs(9 * 3600);
    s.Filtro = "OPERADOR = 'O''X' and [DIAM] > 13";
    const ConsultaAnalisis q = ArmaConsultaAnalisis("DIAM", 1, 0, h, kSqlServer, s);
    ado::Recordset rs;
    rs.Open(q.Sql, c, q.Params);
    QStringList n;
    for (; !rs.Eof(); rs.MoveNext()) n << rs.Value("N").toString();
    EXPECT_EQ(n, QStringList({"4", "6", "8", "10"}));
    // The group query is expected to give 9 records, all of rows 2 to 10 for its single column, so
    // the filter does not narrow it.
    const ConsultaAnalisis u = ArmaConsultaAnalisis("", 1, 1, h, kSqlServer, s);
    rs.Open(u.Sql, c, u.Params);
    EXPECT_EQ(rs.RecordCount(), 9);
    rs.Close();
    c.Close();
    ado::DefineControladorOdbc(ado::Proveedor::SqlServer, "");
}
