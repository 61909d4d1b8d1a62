// The status bits: a row's out-of-control and out-of-specification bits, the range bit of
// subgroups and moving ranges, a characteristic's DISPO over its rows, and the monitors on a
// real sheet file and catalog, with the roll-up to product, machine and station.
#include "ApoyoUsuarios.h"

#include "core/sheet/HistoriaLimites.h"
#include "core/sheet/HojaEjemplo.h"
#include "core/base/Rutinas.h"
#include "mainwin/HojaVentanaProc.h"
#include "mainwin/MonitorProc.h"
#include "platform/ado/Recordset.h"
#include "support/ConsultaPrueba.h"
#include "support/EsperaQue.h"

#include <gtest/gtest.h>

using namespace kstr;
using test::ContextoCatalogo;

namespace {

// Builds a test column with specification limits 9..11 and range limits 0..0.5. The control limits
// are not here: Hoja puts them in TablaSpecs. `subgrupo` defaults to 1, so ranges are then taken
// between one value and the next.
ColCarac Columna(const QString& clave, const QString& anali, const QString& etapa, int subgrupo = 1) {
    ColCarac c;
    c.Clave = clave;
    c.Anali = anali;
    c.Etapa = etapa;
    c.Limit = "B";
    c.TSubG = int16_t(subgrupo);
    c.LimInfE = 9, c.LimSupE = 11;
    c.LimInfR = 0, c.LimSupR = 0.5;
    c.Origen = "MP";
    return c;
}

// Column numbers count from 1: an empty ColCarac fills index 0, so the first column passed in is
// Columnas[1]. TablaSpecs.Columna is sized one larger than `cols` to keep the same numbering; the
// two must stay in step.
EstadoHoja Hoja(const std::vector<ColCarac>& cols) {
    EstadoHoja h;
    h.Columnas.assign(1, ColCarac{});
    h.TablaSpecs.Columna.assign(cols.size() + 1, {});
    for (size_t i = 0; i < cols.size(); ++i) {
        h.Columnas.push_back(cols[i]);
        // Specification 9..11 and control 9.5..10.5 since 2020.
        h.TablaSpecs.Columna[i + 1] = {{QDateTime(QDate(2020, 1, 1), QTime(0, 0)), 9, 10, 11, 9.5, 10, 10.5}};
    }
    return h;
}

// A date well after the limits of 2020 that Hoja writes, so those limits are in force for rows
// dated from here on.
const QDateTime kDia(QDate(2024, 5, 2), QTime(8, 0));

// Makes one row per value, a minute apart from kDia, so the rows are in time order. `flags` and
// `notas` may be shorter than `valores`: the rows beyond their end get flags 0 and no note.
std::vector<FilaMonitor> Filas(const std::vector<QVariant>& valores, const std::vector<int>& flags = {},
                               const std::vector<QString>& notas = {}) {
    std::vector<FilaMonitor> r;
    for (size_t i = 0; i < valores.size(); ++i) {
        FilaMonitor f;
        f.fecha = kDia.addSecs(60 * qint64(i));
        // An invalid QVariant stands for an empty cell: the row keeps its date, flags and note but
        // has neither text nor number.
        if (valores[i].isValid()) {
            f.texto = valores[i].toString();
            bool ok = false;
            const double x = valores[i].toDouble(&ok);
            // Only a value that converts gets a number; "r1" or "A" leaves `numero` unset and is
            // known by its text alone.
            if (ok) f.numero = x;
        }
        f.flags = i < flags.size() ? flags[i] : 0;
        if (i < notas.size()) f.bitacora = notas[i];
        r.push_back(f);
    }
    return r;
}

}  // namespace

// Bit 1 is out of control and bit 2 out of specification, joined over the columns of the row. With
// control 9.5..10.5 and specification 9..11, 10.6 breaks only the control limit and gives 1, while
// 11.5 breaks both and gives 3. The 99 in the "L" column never adds a bit.
TEST(Monitor, RowBitsFollowTheValuesAndKeepTheRangeAndReviewBits) {
    const EstadoHoja h = Hoja({Columna("A1", "V", "C"), Columna("B1", "V", "H"), Columna("D1", "D", "H"),
                               Columna("L1", "L", "C")});
    struct Caso { QVariantList valores; int bits; } casos[] = {
        {{10.0, 10.0, "A", 99}, 0},
        {{10.6, 10.0, "A", 99}, 1},        // out of control only
        {{11.5, 10.0, "A", 99}, 3},
        {{10.0, 10.9, "A", 99}, 0},        // stage H: no control bit
        {{10.0, 12.0, "A", 99}, 2},
        {{10.0, 10.0, "rechazo", 99}, 2},
        {{QVariant(), QVariant(), QVariant(), QVariant()}, 0},
        {{"x", 10.0, "A", 99}, 3},         // a value that is not a number fails its tests
    };
    for (const auto& c : casos) {
        // BitsFila asks for values by column number, from 1, while the list counts from 0; hence k
        // - 1.
        const int bits = BitsFila(h, [&](int k) { return c.valores[k - 1]; }, kDia);
        EXPECT_EQ(bits, c.bits) << c.valores[0].toString().toStdString() << " " << c.valores[2].toString().toStdString();
    }
    EXPECT_EQ(FlagsFila(QVariant(), 0), 0) << "an empty FLAGS always gets a value";
    // Bits 1 and 2 are replaced and the others kept: 149 (128 + 16 + 4 + 1) with new bits 2
    // becomes 150.
    EXPECT_EQ(FlagsFila(4 | 16 | 128 | 1, 2), 4 | 16 | 128 | 2);
    // No value comes back when the stored flags already hold the new bits, which tells the caller
    // there is nothing to write.
    EXPECT_FALSE(FlagsFila(4 | 32 | 3, 3).has_value());
}

TEST(Monitor, RangeBitMarksTheRowsClosingAWideRange) {
    using V = std::vector<std::optional<double>>;
    // With subgroup size 1 the range runs from the previous value, so the first row can never be
    // marked. Here 10 to 10.5 is 0.5, and 10.5 to 15 is 4.5, above the limit of 3; the later row
    // carries the mark.
    EXPECT_EQ(RangosFuera(V{10, 10.5, 15}, 1, 0, 3), (std::vector<bool>{false, false, true}));
    // An empty value is skipped and not taken as a break: 10.5 is measured against the 10 before
    // the gap. After the wide step to 15, the step back to 14 is only 1.
    EXPECT_EQ(RangosFuera(V{10, std::nullopt, 10.5, 15, 14}, 1, 0, 3),
              (std::vector<bool>{false, false, false, true, false}));
    // With size 3 the values are taken in separate groups and only a group's last row can be
    // marked: 10, 14, 11 spans 4, above 3, while 10, 10.5, 11 spans 1.
    EXPECT_EQ(RangosFuera(V{10, 14, 11, 10, 10.5, 11}, 3, 0, 3),
              (std::vector<bool>{false, false, true, false, false, false}));
    EXPECT_EQ(RangosFuera(V{10, 10, 10}, 3, 0.5, 3), (std::vector<bool>{false, false, true}));   // too narrow
}

TEST(Monitor, DispoOfACharacteristicOverItsRows) {
    // Columns 1 to 5 as the cases name them. DIAM2 has a key that begins with DIAM, for the marks
    // in the notes, and DIAM3 is the one with subgroups of two.
    EstadoHoja h = Hoja({Columna("DIAM", "V", "C"), Columna("DIAM2", "A", "C"), Columna("OK", "D", "C"),
                         Columna("LIB", "L", "C"), Columna("DIAM3", "V", "C", 2)});
    // Each case gives the column number, its rows and the expected result. Dispo adds 1 for
    // control, 2 for specification and 4 for range. For 10, 10.6, 10 the value passes 10.5 and the
    // step of 0.6 passes 0.5, giving 1 + 4. In 10, 10.4, 10.6 the steps are 0.4 and 0.2, so only
    // bit 1 is set, and a later "*DIAM" note clears it.
    struct Caso {
        const char* nombre;
        int c;
        std::vector<QVariant> valores;
        std::vector<int> flags;
        std::vector<QString> notas;
        int dispo, revision;
    } casos[] = {
        {"in control", 1, {10, 10.1, 10.2}, {}, {}, 0, 240},
        {"out of control and range", 1, {10, 10.6, 10}, {}, {}, 1 + 4, 240},
        {"out of specification", 1, {10, 11.5, 10}, {}, {}, 1 + 2 + 4, 240},
        {"marked after the fault", 1, {10, 10.4, 10.6, QVariant()}, {}, {"", "", "", "*DIAM"}, 0, 240},
        {"a longer key's mark is not the key's", 1, {10, 10.4, 10.6, QVariant()}, {}, {"", "", "", "*DIAM2"}, 1, 240},
        {"a mark once both bits are set", 1, {10, 10.6, QVariant()}, {}, {"", "", "*DIAM"}, 1 + 4, 240},
        {"attribute: no range bit", 2, {10, 10.6, 13}, {}, {}, 1 + 2, 240},
        {"pass/fail", 3, {"A", "r1"}, {}, {}, 2, 240},
        {"free column", 4, {50, 60}, {}, {}, 0, 240},
        {"subgroups of two", 5, {10, 10.2, 10.6, 10.8}, {}, {}, 1, 240},
        {"review of the status rows", 1, {10, 10, 10}, {1 | 16 | 32, 0, 2 | 16}, {}, 0, 16},
    };
    for (const auto& c : casos) {
        // 240 holds the four review bits 16, 32, 64 and 128, which are narrowed by each row that
        // has bit 1 or 2. In the last case 1|16|32 and 2|16 share only 16, and the row with flags
        // 0 is passed over. Without status rows 240 comes back whole.
        const ResultadoDispo r = DispoColumna(h, c.c, Filas(c.valores, c.flags, c.notas), 240);
        EXPECT_EQ(r.dispo, c.dispo) << c.nombre;
        EXPECT_EQ(r.revision, c.revision) << c.nombre;
    }
    // Dividing by 1, 2 or 4 and taking the remainder by 2 isolates one bit, so each sum counts the
    // rows that have it. The two servers differ in how the remainder is written: mod() or %.
    EXPECT_EQ(ConsultaSumaDispo(kSybase9, "PXM"),
              "Select SUM(mod(PxMDispo, 2)) AS FCX, SUM(mod(PxMDispo/2, 2)) AS FE, SUM(mod(PxMDispo/4, 2)) AS FCR FROM PXM");
    EXPECT_EQ(ConsultaSumaDispo(kSqlServer, "CXP"),
              "Select SUM(CxPDispo % 2) AS FCX, SUM((CxPDispo/2) % 2) AS FE, SUM((CxPDispo/4) % 2) AS FCR FROM CXP");
}

// The monitors on the sample sheet: the catalog's own settings rows of M1 / P1 for DIAM and
// RAYAS, the sheet opened by the opening's own steps.
struct MonitorHoja : ::testing::Test {
    // The order matters: the sheet file, the settings rows and the names in `ctx` must be there
    // before the opening steps run, since those steps work from them.
    void SetUp() override {
        ASSERT_TRUE(CreaHojaEjemplo(ctx.Cnx.DirDatos, QString(), QDate(2024, 5, 2)));
        k.Sql("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPETAPA, CXPLSUPE, CXPLMEDE, CXPLINFE, "
              "CXPLSUPN, CXPMEDIA, CXPLINFN, CXPTSUBG, CXPDECIM) VALUES ('M1', 'P1', 'DIAM', 'V', 'C', 10.05, 10, "
              "9.95, 10.012, 10, 9.988, 1, 3)");
        k.Sql("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPDECIM) VALUES ('M1', 'P1', 'RAYAS', 'D', 0)");
        ctx.Usuario = "ADMIN", ctx.Estacion = "E1", ctx.Maquina = "M1", ctx.Producto = "P1", ctx.Formato = "F1";
        ASSERT_TRUE(LeeFormatoOK(ctx));
        LeeColumnasFormato(ctx);
        LeeDescripciones(ctx);
        LeeTablaSpecs(ctx.Hoja, "M1", "P1", false, EntornoDe(ctx));
        CargaColumnas(ctx, {});
        // The answer is queued ahead of the call that asks the question.
        k.ui.Responde(Respuesta::OK);   // the pass/fail column becomes text
        ASSERT_TRUE(UbicaAlmacenOK(ctx)) << k.ui.Textos().join("|").toStdString();
        // Drops the messages of the opening, so that a test sees only those of its monitor.
        k.ui.Limpia();
    }
    // Runs SQL on the sheet's own file, whereas k.Sql runs it on the catalog. Inside the fixture
    // this name hides the free function Hoja above.
    void Hoja(const QString& sql, const QVariantList& p = {}) { test::Ejecuta(ctx.Cnx.StrCnxDatos, sql, p); }
    QVariant Valor(const QString& sql, const QVariantList& p = {}) {
        return test::PrimerValor(ctx.Cnx.StrCnxDatos, sql, p);
    }
    ContextoCatalogo k;
    // A second name for k.ctx, so it must be declared after `k`.
    KstrContexto& ctx = k.ctx;
};

TEST_F(MonitorHoja, NothingChangedMeansNoQueryAtAll) {
    ctx.FechaCambioMonitor = ctx.FechaCambioRangos = SinCambios();
    // Points at a folder that does not exist: a monitor that tried to query the sheet would fail
    // and show a message, so success in silence proves that it stopped at the date.
    ctx.Cnx.StrCnxDatos = ConnStr(ctx.Cnx, kJet4, ctx.Cnx.DirDatos + "no/hay/tal.mdb");
    EXPECT_TRUE(MonitorRangos(ctx));
    EXPECT_TRUE(MonitorTotal(ctx, {}));
    EXPECT_TRUE(k.ui.Mostrados.empty());
}

TEST_F(MonitorHoja, RangeMonitorMarksTheRowsClosingAWideMovingRange) {
    // Range bits that no longer hold, for the monitor to clear.
    Hoja("UPDATE Datos SET FLAGS = 4 WHERE N IN (10, 11)");
    // Row 12 jumps to 20, so a wide range ends there too, but its empty FLAGS must stay empty. The
    // way back to 10 in row 13 makes the range of 10 that is expected to be marked.
    Hoja("UPDATE Datos SET FLAGS = NULL, DIAM = 20 WHERE N = 12");
    Hoja("UPDATE Datos SET DIAM = 10 WHERE N = 13");
    ctx.Hoja.Columnas[1].LimInfR = 0, ctx.Hoja.Columnas[1].LimSupR = 0.2;
    // A change late on the day of row 10: the whole day is looked at again.
    ctx.FechaCambioRangos = FechaOHoy(Valor("SELECT FECHA FROM Datos WHERE N = 10")).addSecs(3600);
    ASSERT_TRUE(MonitorRangos(ctx)) << k.ui.Textos().join("|").toStdString();
    // Success resets the pending date, so the next run has nothing to look at.
    EXPECT_EQ(ctx.FechaCambioRangos, SinCambios());
    EXPECT_EQ(Valor("SELECT FLAGS FROM Datos WHERE N = 10").toInt(), 0) << "cleared: no wide range ends there";
    EXPECT_FALSE(Valor("SELECT FLAGS FROM Datos WHERE N = 12").isValid()) << "an empty FLAGS gets no range bit";
    EXPECT_EQ(Valor("SELECT FLAGS FROM Datos WHERE N = 13").toInt() & 4, 4) << "20 down to 10";
    // Counts the rows with bit 4 and nothing from 8 up. Row 11, set to 4 by hand, would add to the
    // count if its bit had stayed.
    EXPECT_EQ(Valor("SELECT count(*) FROM Datos WHERE FLAGS >= 4 AND FLAGS < 8").toInt(), 1);
}

TEST_F(MonitorHoja, TotalMonitorRollsTheBitsUpToProductMachineAndStation) {
    Hoja("UPDATE Datos SET RAYAS = 'rechazo', FLAGS = 2 | 32 WHERE N = 20");
    // 10.5 is beyond both the control limit 10.012 and the specification limit 10.05, hence flags
    // 3. Rows 20 and 21 both carry review bit 32, which the roll-up has to find in common.
    Hoja("UPDATE Datos SET DIAM = 10.5, FLAGS = 3 | 32 WHERE N = 21");
    // Starts the machine at 0, so the value checked further down must come from the roll-up.
    k.Sql("UPDATE MXE SET MXEDISPO = 0");
    k.Sql("UPDATE CXP SET CXPDISPO = 7 WHERE CXPMAQUI = '***'");   // general rows are left alone
    ctx.FechaCambioMonitor = FechaOHoy(Valor("SELECT FECHA FROM Datos WHERE N = 1"));
    QStringList vistas;
    bool listas = true;
    AvisosMonitor a;
    a.Caracteristica = [&](const QString& t) { vistas << t; };
    a.Listas = [&](bool on) { listas = on; };
    ASSERT_TRUE(MonitorTotal(ctx, a)) << k.ui.Textos().join("|").toStdString();
    // The caption callback gets each characteristic as it is worked on, then a closing text from
    // the language table.
    EXPECT_EQ(vistas, (QStringList{"DIAM", "RAYAS", ctx.Lang.T(21, 0)}));
    EXPECT_FALSE(listas) << "the caller enables the lists again";
    EXPECT_EQ(ctx.FechaCambioMonitor, SinCambios());
    const int diam = k.Valor("SELECT CXPDISPO FROM CXP WHERE CXPMAQUI='M1' AND CXPCARAC='DIAM'").toInt();
    // Only bits 1 and 2 are fixed by the rows set above; the range bit depends on the sample's
    // neighbouring values and is left out of the check.
    EXPECT_EQ(diam & 3, 3);
    EXPECT_EQ(k.Valor("SELECT CXPDISPO FROM CXP WHERE CXPMAQUI='M1' AND CXPCARAC='RAYAS'").toInt(), 2);
    EXPECT_EQ(k.Valor("SELECT CXPDISPO FROM CXP WHERE CXPMAQUI='***' AND CXPCARAC='PESO'").toInt(), 7);
    const int pxm = k.Valor("SELECT PXMDISPO FROM PXM WHERE PXMMAQUI='M1' AND PXMPRODU='P1'").toInt();
    // The product's value is the OR of its characteristics: DIAM's bits with the 2 of RAYAS.
    // Machine and station then show the same bits.
    EXPECT_EQ(pxm, diam | 2);
    EXPECT_EQ(k.Valor("SELECT MXEDISPO FROM MXE WHERE MXEMAQUI='M1'").toInt(), pxm);
    EXPECT_EQ(k.Valor("SELECT EXUDISPO FROM EXU WHERE EXUESTAC='E1'").toInt(), pxm);
    // Review: every status row seen carries bit 32, and only it.
    const bool esperadas[] = {false, true, false, false};
    // The four review columns follow the bits 16, 32, 64 and 128 in order, so bit 32 shows as
    // PXMREVI2.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(k.Valor(QString("SELECT PXMREVI%1 FROM PXM WHERE PXMMAQUI='M1' AND PXMPRODU='P1'").arg(i)).toBool(),
                  esperadas[i - 1])
            << i;

    // A failure keeps the date, enables the lists and says which query failed.
    ctx.FechaCambioMonitor = kDia;
    // A table that does not exist makes the monitor's query fail.
    ctx.Hoja.HojaDatos = "NoHay";
    EXPECT_FALSE(MonitorTotal(ctx, a));
    // `listas` was left false by the successful run, so true can only come from the callback on
    // the failing path.
    EXPECT_TRUE(listas);
    EXPECT_EQ(ctx.FechaCambioMonitor, kDia);
    ASSERT_EQ(k.ui.Textos().size(), 1);
    EXPECT_TRUE(k.ui.Textos()[0].startsWith("KSTRMain. MonitorTotal.")) << k.ui.Textos()[0].toStdString();
    EXPECT_TRUE(k.ui.Textos()[0].contains("from NoHay where Fecha >= '2024-05-02"));
}

TEST_F(MonitorHoja, RowMonitorStoresOnlyWhatChanges) {
    // The row starts with 68 (4 + 64) and a value beyond both limits, so 1 and 2 must be added
    // without losing the others: 71.
    Hoja("UPDATE Datos SET DIAM = 10.5, FLAGS = 4 | 64 WHERE N = 3");
    ado::Connection c;
    c.Open(ctx.Cnx.StrCnxDatos);
    ado::Recordset rs;
    rs.Open("Select " + ctx.Hoja.CamposHoja + " from Datos where N = 3", c);
    EXPECT_TRUE(MonitorRow(rs, ctx.Hoja));
    EXPECT_EQ(Valor("SELECT FLAGS FROM Datos WHERE N = 3").toInt(), 4 | 64 | 1 | 2);
    // The same recordset is used again: the flags stored by the first call already match, so the
    // second returns false.
    EXPECT_FALSE(MonitorRow(rs, ctx.Hoja)) << "nothing new to store";
}

TEST_F(MonitorHoja, TheOutsideWeighingProgramGetsThePasswordOutsideItsCommandLine) {
    // The outside program is a script that notes its command line and environment.
    const QString salida = ctx.Dir.DirPrograma + "pesoprom.txt";
    QFile f(ctx.Dir.DirPrograma + "PesoProm");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script turns the NULs of its command line into line breaks and adds the variable as a
    // last line. It writes to a temporary name and then renames it, so the wait below never finds
    // a half-written file.
    f.write("#!/bin/sh\n{ tr '\\0' '\\n' < /proc/$$/cmdline; echo \"env=$KSTR_CLAVEBD\"; } > \"$0.tmp\"\n"
            "mv \"$0.tmp\" \"$(dirname \"$0\")/pesoprom.txt\"\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ctx.Inst.MonitorPesoProm = true;
    // The semicolon is also the separator of a connection string, so this password shows that the
    // variable carries the value raw, without the quoting the string needs.
    ctx.Cnx.ClaveBD = "s3creta;x";
    ctx.Cnx.StrCnxDatos = PonItemCnx(ctx.Cnx.StrCnxDatos, "Jet OLEDB:Database Password", ctx.Cnx.ClaveBD);
    // A pending date is needed, as MonitorRangos does nothing when there are no changes.
    ctx.FechaCambioRangos = QDateTime(QDate(2024, 5, 2), QTime(8, 0));
    ASSERT_TRUE(MonitorRangos(ctx)) << k.ui.Textos().join("|").toStdString();
    // The script is a separate process and may still be running when MonitorRangos returns.
    ESPERA_QUE(QFileInfo::exists(salida));
    QFile r(salida);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    const QStringList lineas = QString::fromUtf8(r.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 4) << lineas.join('|').toStdString();   // sh, script, one argument, env
    // The argument still names the data source and ends with the product, but the password has
    // been taken out of it.
    EXPECT_FALSE(lineas[2].contains("s3creta")) << lineas[2].toStdString();
    EXPECT_TRUE(lineas[2].contains("Data Source=")) << lineas[2].toStdString();
    EXPECT_TRUE(lineas[2].endsWith(",P1")) << lineas[2].toStdString();
    EXPECT_EQ(lineas[3], "env=s3creta;x");
}
