// The customer report windows on a sample plant: the tonnage sheet TONELAJE/TONELAJE/TONELAJE
// with product keys in the columns' formula fields, a format with critical characteristics and
// a pallet format with CADUCI ("yymmdd") and CODIGO; each report file compared whole (or by
// its lines that matter) as the preview receives it, and deleted when the preview closes.
#include "analysis/capability/PlantaHabil.h"
#include "core/settings/InitIdioma.h"
#include "mainwin/Contexto.h"
#include "platform/Texto.h"
#include "reports/InformesCliente.h"
#include "reports/Preview.h"
#include "FixturaCliente.h"

#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace kstr {
namespace {

// The clock stands still at Tuesday 9 January 2024, 10:00:01, and the expectations lean on it. The
// calendar's weeks run from Saturday to Friday, so this day falls in week 2 of 2024, 6 to 12
// January, which the windows offer as their default. Pausa returns at once, so a wait asked of
// this clock doesn't slow a test.
class RelojFijo : public Reloj {
public:
    QDateTime t{QDate(2024, 1, 9), QTime(10, 0, 1)};
    QDateTime Ahora() const override { return t; }
    // Seconds since midnight, taken from milliseconds: 10:00:01 gives 36001000 / 1000 = 36001, the
    // number the report's file name ends with.
    double SegundosDelDia() const override { return t.time().msecsSinceStartOfDay() / 1000.0; }
    void Pausa(double, bool) override {}
};

// Each test starts from a new plant, context and calendar. It adds its own sheets through p, opens
// an InformeCliente on ctx and runs it with Corre, which hands back the report text. The messages
// shown on the way stay in ui, so a test can check that a report was silent or why it stopped.
class Clientes : public ::testing::Test {
protected:
    // The connection must be in ctx before CnxConf is opened, because its connect string is read
    // from ctx.Cnx.
    Clientes() : ctx(ui) {
        ctx.Cnx = p.c;
        ctx.Dir.DirPrograma = p.cat.Planta().Dir();
        ctx.Dir.DirParam = p.cat.Planta().Zul();
        InitIdioma(p.cat.Planta().Zul(), "KT", ctx.Lang, ui);
        ctx.CnxConf.Open(ctx.Cnx.StrCnxConf);
        ctx.NombreEmpresa = "Planta de prueba";
        ctx.Usuario = "ADMIN";
        ctx.Estacion = "E1";
        ctx.DescEstacion[1] = "Empaque";
        // ctx keeps the address of the fixture's clock, not a copy, so a change to reloj.t would
        // reach windows that are already open.
        ctx.RelojPropio = &reloj;
        QDir().mkpath(ctx.Cnx.DirConf + "Brevia");
        // The calendar covers 2023 as well as 2024, because reports on the first weeks of 2024
        // look back: the month before January runs from 25 November to 29 December 2023. Its
        // folder has to exist before the file is written.
        GrabaArchivo(ctx.Cnx.DirConf + "Brevia/ROL.TXT", A1252(test::LineasRol(2023, 2024).join("\r\n") + "\r\n"));
    }
    // Runs the window's report; answers the report file's lines as the preview gets them.
    QStringList Corre(InformeCliente& w) {
        QStringList lineas;
        // The file has to be read in this callback, since it is gone once the preview closes. The
        // callback refers to the local list, so it is good for this call only; each Corre installs
        // a new one before pressing the button. When no preview opens it doesn't run, and the
        // empty list tells the test that no report was made.
        w.AntesDeVista = [&](Preview& v) {
            lineas = Desde1252(LeeArchivo(v.PrevGlp)).split("\r\n");
            // The line break after the last line leaves one empty element in the split. Just that
            // one is dropped, so a report that itself ends in a blank line still shows a final ""
            // in the expected lists.
            if (!lineas.isEmpty() && lineas.back().isEmpty()) lineas.removeLast();
            archivo = v.PrevGlp;
            cxh = v.PrevCxH, rxh = v.PrevRxH;
            // The zero timer queues the close, so it happens when an event loop runs and not
            // inside this callback. Without it the preview would wait for a user.
            QTimer::singleShot(0, &v, &QDialog::reject);
        };
        w.Preparar_Click();
        return lineas;
    }
    // Two products' tonnage: T1 belongs to P1 and T2 to P2. The sheet's columns must exist before
    // p.Hoja fills them and before the updates that give them their product keys.
    void Tonelaje() {
        p.Sql("INSERT INTO FRM (FRMCLAVE, FRMDESC1) VALUES ('TONELAJE', 'Toneladas')");
        p.Sql("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('TONELAJE', 'TONELAJE')");
        p.Sql("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('TONELAJE', 'TONELAJE')");
        p.Caracteristica("TONELAJE", {"T1"});
        p.Caracteristica("TONELAJE", {"T2"});
        // The key is stored in lower case with a trailing blank on purpose. The indices test still
        // finds P1's tonnage through it, so the reports have to tidy the key before they compare
        // it.
        p.Sql("UPDATE CXP SET CXPFORMU = 'p1 ' WHERE CXPCARAC = 'T1'");
        p.Sql("UPDATE CXP SET CXPFORMU = 'P2' WHERE CXPCARAC = 'T2'");
        // The rows sit at the edges of the windows. 8 January is inside week 2 and 2 January
        // inside week 1; 29 December is one day before the 2024 calendar year opens on 30
        // December; 12 January 23:59:59 is the last second of week 2. The mark "@T1 <RA>" doesn't
        // take the 10.0 out of the tonnage.
        p.Hoja("TONELAJE", "TONELAJE", "TONELAJE",
               {{"2024-01-08 07:00:00", {{"T1", 10.0}, {"T2", 5.0}}, "@T1 <RA>"},
                {"2024-01-02 07:00:00", {{"T1", 2.5}}, {}},
                {"2023-12-29 07:00:00", {{"T1", 100.0}}, {}},
                {"2024-01-12 23:59:59", {{"T2", 1.0}}, {}}});
    }
    test::PlantaHabil p;
    // ui must stay declared before ctx: members are built in this order and ctx's constructor
    // receives ui.
    InteraccionGuion ui;
    KstrContexto ctx;
    RelojFijo reloj;
    // Left by Corre's callback: the path of the last report and the two cell measures the preview
    // was given.
    QString archivo;
    int cxh = 0, rxh = 0;
};

TEST_F(Clientes, TonnageOfAWeekAddsEachValueToEveryPeriodThatHoldsIt) {
    Tonelaje();
    InformeCliente w(ctx, InformeCliente::Tipo::Tonelaje);
    EXPECT_EQ(w.windowTitle(), "Reporte de Tonelaje");
    // Nothing has been typed yet: year and week come from the fixed clock.
    EXPECT_EQ(w.txtAno->text(), "2024");
    EXPECT_EQ(w.txtSemana->text(), "2");
    const QStringList l = Corre(w);
    // Week 2 holds 10 for T1 and 5 + 1 = 6 for T2, so the total is 16. Week 1 holds just 2.5.
    // Month, quarter and year all open on 30 December and end with the chosen week, which gives 10
    // + 2.5 = 12.5 and 18.5 in total; the 100 of 29 December falls outside all five. T2 has
    // nothing in week 1 and shows a bare point.
    const QStringList esperadas{
        "[FONTNAME=Arial]",
        "[FONTSIZE=8]",
        "[FONTBOLD=0]",
        "[FONTITAL=0]",
        "!",
        "@",
        "@",
        "Planta de prueba",
        "Reporte de Tonelaje.  Desde: 06-ene-2024  00:00:00 Hasta: 12-ene-2024  23:59:59.",
        "",
        "!",
        "TONELAJE Toneladas",
        "",
        " ",
        "!---------!-----------------------------------------!-----------!-----------!-----------!-----------!-----------",
        "                                                         Semanal   Semanal-1     Mensual  Trimestral       Anual",
        "                                                       6/01/2024  30/12/2023  30/12/2023  30/12/2023  30/12/2023",
        "Producto                                              12/01/2024   5/01/2024  12/01/2024  12/01/2024  12/01/2024",
        "!*",
        "---------------------------------------------------- ----------- ----------- ----------- ----------- -----------",
        "!---------!-----------------------------------------!-------.---!-------.---!-------.---!-------.---!-------.---",
        "T1        Car T1                                          10.000       2.500      12.500      12.500      12.500",
        "T2        Car T2                                           6.000        .          6.000       6.000       6.000",
        "",
        "!*",
        "---------------------------------------------------- ----------- ----------- ----------- ----------- -----------",
        "!---------!-----------------------------------------!-------.---!-------.---!-------.---!-------.---!-------.---",
        "                 Total                                    16.000       2.500      18.500      18.500      18.500",
        ""};
    EXPECT_EQ(l.join("\n").toStdString(), esperadas.join("\n").toStdString());
    EXPECT_FALSE(QFile::exists(archivo)) << "deleted when the preview closes";
    // The name is the first three letters of the user ADMIN followed by the clock's 36001 seconds.
    EXPECT_TRUE(archivo.startsWith(ctx.Cnx.DirDatos + "ADM36001"));
    // Arial of 8 points on a letter page.
    EXPECT_TRUE(cxh >= 80 && cxh <= 160 && cxh % 10 == 0) << cxh;
    EXPECT_TRUE(rxh >= 50 && rxh <= 100) << rxh;
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("\n").toStdString();

    // Monthly from week 1: January's weeks; the month before is December.
    w.txtSemana->setText("1");
    w.TipoM->setChecked(true);
    const QStringList m = Corre(w);
    ASSERT_GE(m.size(), 26);
    EXPECT_EQ(m[8], "Reporte de Tonelaje.  Desde: 30-dic-2023  00:00:00 Hasta: 26-ene-2024  23:59:59.");
    // A monthly report has four columns. January gives 10 + 2.5 = 12.5, and the 100 of 29
    // December, which no weekly column held, now appears under the month before. Quarter and year
    // start with January and leave it out.
    EXPECT_EQ(m[21].toStdString(), "T1        Car T1                                          12.500     100.000      12.500      12.500");
}

TEST_F(Clientes, TonnageWithoutItsFormatHasOnlyTheOpeningLinesAndBadInputMakesNoReport) {
    // Tonelaje() isn't called here, so the plant has no tonnage format or sheet.
    InformeCliente w(ctx, InformeCliente::Tipo::Tonelaje);
    w.txtAno->setText("2024");
    w.txtSemana->setText("2");
    const QStringList l = Corre(w);
    // Ten lines are the font settings, the title lines and the blank after them; the section that
    // would follow is absent. The preview still opens, and a three-second message goes with it.
    ASSERT_EQ(l.size(), 10);
    EXPECT_EQ(l[9], "");
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].tipo, InteraccionGuion::Tipo::Temporal);
    EXPECT_EQ(ui.Mostrados[0].segundos, 3);

    // First a year that isn't a number, then a well-formed week that the calendar doesn't have.
    // Either one stops the run before the preview, with a single message.
    for (auto [anio, semana] : {std::pair<QString, QString>{"24x", "2"}, {"2024", "60"}}) {
        ui.Limpia();
        archivo.clear();
        w.txtAno->setText(anio);
        w.txtSemana->setText(semana);
        EXPECT_TRUE(Corre(w).isEmpty());
        EXPECT_EQ(ui.Textos().size(), 1u);
    }
    QFile::remove(ctx.Cnx.DirConf + "Brevia/ROL.TXT");
    ui.Limpia();
    w.txtAno->setText("2024");
    EXPECT_TRUE(Corre(w).isEmpty());
    EXPECT_TRUE(ui.Mostro("ROL.TXT"));
}

TEST_F(Clientes, IndicesCountCriticalTestsWeightedByTonnageWithWarningsAndTheLogbook) {
    // The tonnage sheet supplies the weights of the weighted index.
    Tonelaje();
    p.Sql("INSERT INTO FRM (FRMCLAVE, FRMDESC1) VALUES ('FX', 'Formato FX')");
    for (const char* x : {"P1", "P2"}) p.Sql("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES (?, 'FX')", {x});
    // C1 has specification limits 9 and 13, control limits 10 and 12, and level 3, which makes it
    // critical. C3 differs in having level 2, so its value must not be counted.
    p.Caracteristica("FX", {"C1", "V", "B", 1, 9, 13, 10, 12, 3});
    p.Caracteristica("FX", {"C2", "D", "B", 1, 0, 1, 0, 1, 3});
    p.Caracteristica("FX", {"C3", "V", "B", 1, 0, 1, 0, 1, 2});   // not critical
    p.Sql("UPDATE MAQ SET MAQDESC1 = 'Prensa 1' WHERE MAQCLAVE = 'M1'");
    p.Sql("UPDATE PRO SET PRODESC1 = 'Producto uno' WHERE PROCLAVE = 'P1'");
    p.Sql("UPDATE PRO SET PRODESC1 = 'Producto dos' WHERE PROCLAVE = 'P2'");
    // Tests of P1 in week 2 against the control limits: 11.0 and "OK" pass, 12.5 is over 12 and
    // "r" is a rejection, so both fail. 9.5 would fail too, but its logbook mark "@C1 <RA>"
    // withdraws it, and "1R" passes because it doesn't begin with R. That makes 5 tests with 2
    // failures. The row of 2 January adds one passing test to week 1, and its missing C2 isn't a
    // test.
    p.Hoja("FX", "M1", "P1",
           {{"2024-01-08 07:00:00", {{"C1", 11.0}, {"C2", "OK"}, {"C3", 5.0}}, "revisado"},
            {"2024-01-09 07:00:00", {{"C1", 12.5}, {"C2", "r"}}, {}},
            {"2024-01-10 07:00:00", {{"C1", 9.5}, {"C2", "1R"}}, "@C1 <RA>"},
            {"2024-01-02 07:00:00", {{"C1", 11.0}}, {}}});
    p.Hoja("FX", "M1", "P2", {{"2024-01-03 07:00:00", {{"C1", 11.0}}, {}}});
    ctx.Formato = "FX", ctx.Maquina = "M1", ctx.Producto = "P1";
    ctx.ListaProductos = {"P1", "P2"};
    InformeCliente w(ctx, InformeCliente::Tipo::Indices);
    EXPECT_EQ(w.windowTitle(), "Indices de Cumplimiento");
    EXPECT_EQ(w.bProceso->text(), "Productos (2)");
    const QStringList l = Corre(w);
    // P1's week gives 3 of 5 = 60.00 and its month 4 of 6 = 66.67; with P2's single test the
    // month's global index is 5 of 7 = 71.43. The weighted index multiplies each product's index
    // by its share of the tonnage: 60 x 10/16 = 37.50 for the week, where P2 has no tests to add,
    // and 66.67 x 12.5/18.5 + 100 x 6/18.5 = 77.48 for the month. The logbook lists just the
    // remarks of the chosen week.
    const QStringList esperadas{
        "[FONTNAME=Arial]", "[FONTSIZE=8]", "[FONTBOLD=0]", "[FONTITAL=0]", "!", "@", "@", "Planta de prueba",
        "Indices de Cumplimiento.",
        "Semana 2. Desde: 06-ene-2024  00:00:00 Hasta: 12-ene-2024  23:59:59.",
        "",
        "!",
        "FX Formato FX",
        QString::fromUtf8("Características Críticas. "),
        "",
        " ",
        "!----------------!---------------------------------------!----------!----------!----------!----------!----------",
        "                                                             Semanal  Semanal-1    Mensual Trimestral      Anual",
        "                                                           6/01/2024 30/12/2023 30/12/2023 30/12/2023 30/12/2023",
        "Producto                                                  12/01/2024  5/01/2024 12/01/2024 12/01/2024 12/01/2024",
        "!*",
        "--------------------------------------------------------- ---------- ---------- ---------- ---------- ----------",
        "!----------------!---------------------------------------!-------.--!-------.--!-------.--!-------.--!-------.--",
        "P1               Producto uno                                  60.00     100.00      66.67      66.67      66.67",
        "P2               Producto dos                                   .        100.00     100.00     100.00     100.00",
        "",
        "!*",
        "--------------------------------------------------------- ---------- ---------- ---------- ---------- ----------",
        "!----------------!---------------------------------------!-------.--!-------.--!-------.--!-------.--!-------.--",
        "                 Total de Pruebas                                  5          2          7          7          7",
        "                 Total No Conformidades                            2          0          2          2          2",
        "",
        "                 Indice Global                                 60.00     100.00      71.43      71.43      71.43",
        "",
        "                 Indice Global Ponderado                       37.50     100.00      77.48      77.48      77.48",
        "",
        "!",
        QString::fromUtf8("Bitácora:"),
        "Prensa 1 > Producto uno >  >  > revisado",
        "",
        "Prensa 1 > Producto uno >  >  > @C1 <RA>",
        ""};
    EXPECT_EQ(l.join("\n").toStdString(), esperadas.join("\n").toStdString());
    // Both warnings arrive as lines of one message; two separate messages would show a "|" between
    // them.
    EXPECT_EQ(ui.Textos().join("|").toStdString(),
              QString::fromUtf8("P2 tiene tonelaje (6) en el periodo 1 pero no tiene muestras.\n"
                                "P2 no tiene tonelaje en el periodo 2 pero sí tiene muestras (1).")
                  .toStdString());
    EXPECT_FALSE(QFile::exists(archivo));

    // Specification limits: 12.5 is inside 9..13, so only the "r" of the second row fails.
    ui.Limpia();
    // The same data judged by the other limits: 4 of 5 gives 80.00 for the week and 5 of 6 gives
    // 83.33 for the month. The withdrawn 9.5 stays out of the count.
    w.opLimRojo->setChecked(true);
    const QStringList e = Corre(w);
    ASSERT_GT(e.size(), 23);
    EXPECT_EQ(e[23].toStdString(),
              "P1               Producto uno                                  80.00     100.00      83.33      83.33      83.33");
}

TEST_F(Clientes, PalletsOfEachFormatByItsOwnColumnsSortedAndCounted) {
    p.Sql("INSERT INTO FRM (FRMCLAVE, FRMDESC1) VALUES ('PAL', 'Tarimas')");
    p.Sql("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P1', 'PAL')");
    for (const char* k : {"SSCC", "CADUCI", "CODIGO", "DISPO"}) p.Caracteristica("PAL", {k, "L"});
    // The keys mix upper and lower case and the rows aren't in key order, so the sorted report
    // can't come out right by accident. The second pallet has no expiry date.
    p.Hoja("PAL", "M1", "P1",
           {{"2024-01-08 07:00:00", {{"SSCC", "b002"}, {"CADUCI", "240301"}, {"CODIGO", "C9"}, {"DISPO", "LIBRE"}}, "ok"},
            {"2024-01-08 08:00:00", {{"SSCC", "A001"}, {"CADUCI", ""}, {"CODIGO", "C1"}, {"DISPO", "RET"}}, {}},
            {"2024-01-08 09:00:00", {{"SSCC", "B001"}, {"CADUCI", "240215"}, {"CODIGO", "C2"}, {"DISPO", "LIBRE"}}, {}}});
    // A pallet on another machine with two of its four fields missing; its line must keep their
    // width blank.
    p.Hoja("PAL", "M2", "P1", {{"2024-01-08 10:00:00", {{"SSCC", "a002"}, {"CADUCI", "240220"}}, {}}});
    ctx.Formato = "F1", ctx.Maquina = "M1", ctx.Producto = "P1";   // the open sheet is of another format
    // "NADA" isn't a format of the plant. Beside one that has pallets it adds nothing and raises
    // no message.
    ctx.ListaFormatos = {"PAL", "NADA"};
    ctx.ListaMaquinas = {"M1", "M2"};
    InformeCliente w(ctx, InformeCliente::Tipo::Tarimas, "SSCC");
    EXPECT_EQ(w.Colu->text(), "1-3,23");
    // Column 4, DISPO, isn't in the default choice, and the lines below expect it.
    w.Colu->setText("1-4");
    w.dtpFecI->setDateTime(QDateTime(QDate(2024, 1, 8), QTime(0, 0)));
    w.dtpFecF->setDateTime(QDateTime(QDate(2024, 1, 8), QTime(23, 59, 59)));
    const QStringList l = Corre(w);
    ASSERT_GE(l.size(), 26);
    EXPECT_EQ(l[8].toStdString(),
              QString::fromUtf8("Disposición de Tarimas.  Desde: 08-ene-2024  00:00:00 Hasta: 08-ene-2024  23:59:59.").toStdString());
    EXPECT_EQ(l[10], "E1     Empaque");
    EXPECT_EQ(l[11], "PAL Tarimas");
    EXPECT_EQ(l[12], " 1-4");
    const QStringList filas = l.mid(22, 4);
    // Sorting ignores case: a002 stands between A001 and B001, where a plain character order would
    // put it after B001.
    EXPECT_EQ(filas.join("\n").toStdString(),
              "A001                          C1             RET            M1       P1                  08/01/2024 08:00:00 \n"
              "a002           240220                                       M2       P1                  08/01/2024 10:00:00 \n"
              "B001           240215         C2             LIBRE          M1       P1                  08/01/2024 09:00:00 \n"
              "b002           240301         C9             LIBRE          M1       P1                  08/01/2024 07:00:00 ok");
    EXPECT_EQ(l.mid(26).join("|").toStdString(), ("!*|" + QString(159, '-') + "|4 Registros").toStdString());
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("\n").toStdString();

    // By expiry: the row with an empty CADUCI is left out; by machine the machines lead.
    w.Ordenado = "MAQUINA";
    // The two dates now bound CADUCI and not the time of the row. "240215", "240220" and "240301"
    // read as 15 and 20 February and 1 March 2024, all inside the range, though the rows were
    // taken in January.
    w.opCaducidad->setChecked(true);
    w.dtpFecI->setDateTime(QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    w.dtpFecF->setDateTime(QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
    const QStringList c = Corre(w);
    ASSERT_GE(c.size(), 3);
    EXPECT_EQ(c.back(), "3 Registros");
    // The last three lines are "!*", the rule and the count, so the three pallets stand at 6, 5
    // and 4 from the end.
    EXPECT_TRUE(c[c.size() - 6].startsWith("M1       B001"));
    EXPECT_TRUE(c[c.size() - 5].startsWith("M1       b002"));
    EXPECT_TRUE(c[c.size() - 4].startsWith("M2       a002"));

    // An empty scope: the head, no lines, "0 Registros" and the 3-second message.
    ui.Limpia();
    // With no known format left in the list, the report still reaches the preview.
    ctx.ListaFormatos = {"NADA", "OTRO"};
    const QStringList v = Corre(w);
    EXPECT_EQ(v.back(), "0 Registros");
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].segundos, 3);
}

}  // namespace
}  // namespace kstr
