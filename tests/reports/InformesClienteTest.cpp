// The customer reports' units: the calendar's weeks and windows from a generated ROL.TXT, the
// tonnage, indices and pallet lines compared whole with their column templates, and the
// verdicts of the indices.
#include "core/settings/Registros.h"
#include "platform/ErrorVB.h"
#include "platform/Interaccion.h"
#include "platform/Texto.h"
#include "reports/CalendarioCliente.h"
#include "reports/RIndicesProc.h"
#include "reports/RTarimasProc.h"
#include "reports/RTonelajeProc.h"
#include "FixturaCliente.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kstr {
namespace {

// Builds one end of a window. With fin the time is 23:59:59, because a window includes its last
// second: D(2024, 1, 5, true) is the end of Friday 5 January 2024.
QDateTime D(int a, int m, int d, bool fin = false) { return QDateTime(QDate(a, m, d), fin ? QTime(23, 59, 59) : QTime(0, 0)); }

// Gives each test a calendar file of its own in a temporary folder, good for 2020 to 2026. A test
// can overwrite it through Graba or delete it, and PeriodosRol then has to cope with what it finds
// at ruta.
class Calendario : public ::testing::Test {
protected:
    Calendario() {
        ruta = dir.path() + "/ROL.TXT";
        Graba(test::LineasRol(2020, 2026));
    }
    // Replaces the whole file, in code page 1252 with a line break after every line.
    void Graba(const QStringList& l) { GrabaArchivo(ruta, A1252(l.join("\r\n") + "\r\n")); }
    QTemporaryDir dir;
    QString ruta;
    InteraccionGuion ui;
};

TEST_F(Calendario, DatesFallInTheirWeekAndTheWindowsComeFromTheFile) {
    // A week runs from Saturday to Friday and week 1 is the one that holds 1 January. So Saturday
    // 30 December 2023 already belongs to 2024, while the Friday before closes week 52 of 2023. 1
    // January 2022 is itself a Saturday, which leaves 2021 with 53 weeks. SemanaDe works from the
    // date alone and doesn't need the file.
    const struct {
        QDate dia;
        int anio, semana;
    } semanas[] = {{{2024, 1, 1}, 2024, 1},   {{2023, 12, 30}, 2024, 1},  {{2023, 12, 29}, 2023, 52},
                   {{2024, 1, 6}, 2024, 2},   {{2021, 12, 31}, 2021, 53}, {{2022, 1, 1}, 2022, 1},
                   {{2024, 6, 7}, 2024, 23},  {{2026, 12, 26}, 2027, 1}};
    for (const auto& c : semanas) {
        const cli::SemanaRol s = cli::SemanaDe(c.dia);
        EXPECT_EQ(s.Anio, c.anio) << c.dia.toString().toStdString();
        EXPECT_EQ(s.Semana, c.semana) << c.dia.toString().toStdString();
    }

    // A weekly case expects five windows in the order of the report's columns: the week, the week
    // before, month, quarter and year, the last three cut off at the end of the chosen week. A
    // monthly case expects four, without the weeks, and they run to the end of the month. Week 23
    // of 2024 shows the difference: its quarter opens on 30 March either way but ends on 7 June in
    // the weekly case and 28 June in the monthly one.
    const struct {
        QString anio, semana;
        bool mensual;
        std::vector<cli::Ventana> ventanas;
    } casos[] = {
        // Week 1: the week before is the last of the year before, 52 or 53 weeks long.
        {"2024", "1", false,
         {{D(2023, 12, 30), D(2024, 1, 5, true)}, {D(2023, 12, 23), D(2023, 12, 29, true)},
          {D(2023, 12, 30), D(2024, 1, 5, true)}, {D(2023, 12, 30), D(2024, 1, 5, true)},
          {D(2023, 12, 30), D(2024, 1, 5, true)}}},
        {"2022", "1", false,
         {{D(2022, 1, 1), D(2022, 1, 7, true)}, {D(2021, 12, 25), D(2021, 12, 31, true)},
          {D(2022, 1, 1), D(2022, 1, 7, true)}, {D(2022, 1, 1), D(2022, 1, 7, true)},
          {D(2022, 1, 1), D(2022, 1, 7, true)}}},
        {"2024", "23", false,
         {{D(2024, 6, 1), D(2024, 6, 7, true)}, {D(2024, 5, 25), D(2024, 5, 31, true)},
          {D(2024, 6, 1), D(2024, 6, 7, true)}, {D(2024, 3, 30), D(2024, 6, 7, true)},
          {D(2023, 12, 30), D(2024, 6, 7, true)}}},
        // Monthly: the month the calendar gives the week, the month before, quarter, year.
        {"2024", "23", true,
         {{D(2024, 6, 1), D(2024, 6, 28, true)}, {D(2024, 4, 27), D(2024, 5, 31, true)},
          {D(2024, 3, 30), D(2024, 6, 28, true)}, {D(2023, 12, 30), D(2024, 6, 28, true)}}},
        {"2024", "2", true,
         {{D(2023, 12, 30), D(2024, 1, 26, true)}, {D(2023, 11, 25), D(2023, 12, 29, true)},
          {D(2023, 12, 30), D(2024, 1, 26, true)}, {D(2023, 12, 30), D(2024, 1, 26, true)}}},
    };
    for (const auto& c : casos) {
        SeleDataRec s;
        // PeriodosRol turns year and week into the dates of s, and VentanasDe cuts s into windows.
        // The same weekly or monthly choice has to go to both.
        ASSERT_TRUE(cli::PeriodosRol(ruta, c.anio, c.semana, c.mensual, s, ui)) << ui.Textos().join("\n").toStdString();
        const auto v = cli::VentanasDe(s, c.mensual);
        // This one must stop the test, since the loop below indexes both lists with the same k.
        ASSERT_EQ(v.size(), c.ventanas.size());
        for (size_t k = 0; k < v.size(); ++k) {
            EXPECT_EQ(v[k].Inicio, c.ventanas[k].Inicio) << c.anio.toStdString() << "/" << c.semana.toStdString() << " " << k;
            EXPECT_EQ(v[k].Fin, c.ventanas[k].Fin) << c.anio.toStdString() << "/" << c.semana.toStdString() << " " << k;
        }
    }
    EXPECT_TRUE(ui.Mostrados.empty());
}

TEST_F(Calendario, BadYearWeekOrFileStopsTheReportWithOneMessage) {
    SeleDataRec s;
    // A date that no case could produce. It must still be there after each failure, which shows
    // that a refused request leaves the caller's period as it was.
    s.FechaIni = D(2000, 1, 1);
    // The messages about the file as a whole show the path with the system's own separators, while
    // those about a missing week show it as it was passed. On Windows the two differ.
    const QString nativa = QDir::toNativeSeparators(ruta);
    // The first year has a letter O in place of the zero. For week 60 both the week before and the
    // week itself are looked up, and the two misses come as two lines of one message.
    const struct {
        QString anio, semana;
        QString mensaje;
    } casos[] = {
        {"2O24", "1", QString::fromUtf8("El año y la semana deben ser números enteros: \"2O24\", \"1\".")},
        {"2024", "x", QString::fromUtf8("El año y la semana deben ser números enteros: \"2024\", \"x\".")},
        {"2024", "", QString::fromUtf8("El año y la semana deben ser números enteros: \"2024\", \"\".")},
        {"2024", "60", "No se encontró (2024 59) en " + ruta + "\nNo se encontró (2024 60) en " + ruta},
        // The calendar starts in 2020: week 1 of 2020 has no week before it.
        {"2020", "1", "No se encontró (2019 52) en " + ruta},
    };
    for (const auto& c : casos) {
        ui.Limpia();
        EXPECT_FALSE(cli::PeriodosRol(ruta, c.anio, c.semana, false, s, ui));
        // Comparing the whole list also proves that there was just one message.
        ASSERT_EQ(ui.Textos(), QStringList{c.mensaje}) << c.anio.toStdString() << "/" << c.semana.toStdString();
        EXPECT_EQ(s.FechaIni, D(2000, 1, 1));
    }
    QStringList l = test::LineasRol(2024, 2024);
    l[4] = "2024,2,5,27/01/2024,2/02/2024,27/01/2024,23/02/2024,30/12/2023,x,30/12/2023";
    Graba(l);
    ui.Limpia();
    EXPECT_FALSE(cli::PeriodosRol(ruta, "2024", "2", false, s, ui));
    EXPECT_EQ(ui.Textos(),
              QStringList{QString::fromUtf8("El calendario %1 tiene 10 elementos en la línea 5; se esperan 11.").arg(nativa)});
    QFile::remove(ruta);
    ui.Limpia();
    // Asked for as a monthly report this time, so a missing file is covered for that choice too.
    EXPECT_FALSE(cli::PeriodosRol(ruta, "2024", "2", true, s, ui));
    EXPECT_EQ(ui.Textos(), QStringList{QString::fromUtf8("No se puede leer el calendario %1.").arg(nativa)});
    EXPECT_EQ(s.FechaIni, D(2000, 1, 1));
}

TEST(ArchivoReporte, TwoRunsInOneSecondOrUsersSharingTheirStartGetFilesOfTheirOwn) {
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    // The name takes the user without its outer blanks, cut to three letters, and then the
    // seconds: " ADMIN " at 3600.5 gives "ADM3600.5".
    const QString a = cli::NuevoArchivoReporte(d, " ADMIN ", 3600.5);
    // ADMX shortens to the same three letters in the same second. The first call has already
    // created its file, so the second finds the name in use and adds "_2". Without the file on
    // disk both runs would get one name.
    const QString b = cli::NuevoArchivoReporte(d, "ADMX", 3600.5);
    // A user shorter than three letters is taken whole, and whole seconds carry no decimals.
    const QString c = cli::NuevoArchivoReporte(d, "AD", 7);
    EXPECT_EQ(a, d + "ADM3600.5");
    EXPECT_EQ(b, d + "ADM3600.5_2");
    EXPECT_EQ(c, d + "AD7");
    EXPECT_TRUE(QFile::exists(a) && QFile::exists(b));
    // BorraArchivoReporte empties the path it is given, so it works on a copy and b stays usable
    // for the check.
    QString r = b;
    cli::BorraArchivoReporte(r, d);
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_TRUE(r.isEmpty());
    QTemporaryDir otra;
    r = otra.path() + "/X";
    GrabaArchivo(r, "x");
    const QString fuera = r;
    cli::BorraArchivoReporte(r, d);   // not in the data folder: left alone
    EXPECT_TRUE(QFile::exists(fuera));
    // When the file can't be created the answer is an empty path.
    EXPECT_TRUE(cli::NuevoArchivoReporte(d + "no/existe/", "ADMIN", 1).isEmpty());
}

// Column k (1..) of a body line holds its decimal point at `primera` + `paso` x (k - 1).
void PuntosEnColumna(const QString& linea, int primera, int paso, int periodos) {
    // Columns count from 1 while mid counts from 0, hence the - 1. With 61 and 12 the points are
    // looked for in columns 61, 73, 85, 97 and 109.
    for (int k = 0; k < periodos; ++k)
        EXPECT_EQ(linea.mid(primera - 1 + paso * k, 1), ".") << linea.toStdString() << " field " << k + 1;
}

TEST(Tonelaje, SectionLinesStandInTheirTemplatesWithBlankMarksAndZeroTotals) {
    cli::TablaTonelaje t;
    // Five periods and three columns, each with its key, its description and the product it
    // belongs to. The third belongs to none, and its description is longer than its field, so it
    // must come out cut.
    t.Prepara(5, {{"T1", "Producto A", "P1"}, {"T2", "Producto B", "P2"},
                  {"T3", "Pedido especial de la planta norte que no cabe", ""}});
    // Suma takes period, column and value, the first two counted from 1. T2's -2 prints as a blank
    // mark, as a zero does, yet it counts in the total: 12.5 - 2 = 10.500. The extra 1000 goes to
    // the year alone, giving 1012.500 for T1 and 1010.500 for the total.
    for (int k : {1, 3, 4, 5}) t.Suma(k, 1, 12.5), t.Suma(k, 2, -2);
    t.Suma(5, 1, 1000);
    t.Suma(2, 3, 3.25);
    const std::vector<cli::Ventana> v{{D(2023, 12, 30), D(2024, 1, 5, true)}, {D(2023, 12, 23), D(2023, 12, 29, true)},
                                      {D(2023, 12, 30), D(2024, 1, 5, true)}, {D(2023, 12, 30), D(2024, 1, 5, true)},
                                      {D(2023, 12, 30), D(2024, 1, 5, true)}};
    // The filter and the column list carry outer blanks; the section has to trim them and join
    // them with one blank, as "Turno = 1 1-3".
    cli::TextosTonelaje x{"TONELAJE", "Toneladas por producto", " Turno = 1 ", " 1-3 ", false};
    const QStringList l = cli::SeccionTonelaje(x, v, t, true);
    const QStringList esperadas{
        "!",
        "TONELAJE Toneladas por producto",
        "",
        "Turno = 1 1-3",
        "!---------!-----------------------------------------!-----------!-----------!-----------!-----------!-----------",
        "                                                         Semanal   Semanal-1     Mensual  Trimestral       Anual",
        "                                                      30/12/2023  23/12/2023  30/12/2023  30/12/2023  30/12/2023",
        "Producto                                               5/01/2024  29/12/2023   5/01/2024   5/01/2024   5/01/2024",
        "!*",
        "---------------------------------------------------- ----------- ----------- ----------- ----------- -----------",
        "!---------!-----------------------------------------!-------.---!-------.---!-------.---!-------.---!-------.---",
        "T1        Producto A                                      12.500        .         12.500      12.500    1012.500",
        "T2        Producto B                                        .           .           .           .           .   ",
        "T3        Pedido especial de la planta norte que no         .          3.250        .           .           .   ",
        "",
        "!*",
        "---------------------------------------------------- ----------- ----------- ----------- ----------- -----------",
        "!---------!-----------------------------------------!-------.---!-------.---!-------.---!-------.---!-------.---",
        "                 Total                                    10.500       3.250      10.500      10.500    1010.500",
        ""};
    EXPECT_EQ(l, esperadas);
    // These are the two templates, the three product lines and the total. The points must stand in
    // the same columns in all of them for the printed figures to line up with their template.
    for (int i : {10, 11, 12, 13, 17, 18}) PuntosEnColumna(l[i], 61, 12, 5);

    // Monthly, nothing added and no machine: the heads of four periods and a total of zeros.
    cli::TablaTonelaje vacia;
    // Four periods, matching the four windows passed below, and no Suma at all. A total without
    // tonnage is written as 0.000, unlike a product line, which shows just the point.
    vacia.Prepara(4, {{"T1", "Producto A", "P1"}});
    x.Mensual = true;
    const QStringList m = cli::SeccionTonelaje(x, {v.begin(), v.begin() + 4}, vacia, false);
    ASSERT_EQ(m.size(), 17);
    EXPECT_EQ(m[4], "!---------!-----------------------------------------!-----------!-----------!-----------!-----------");
    EXPECT_EQ(m[5], "                                                         Mensual   Mensual-1  Trimestral       Anual");
    EXPECT_EQ(m[9], "---------------------------------------------------- ----------- ----------- ----------- -----------");
    EXPECT_EQ(m[10], "!---------!-----------------------------------------!-------.---!-------.---!-------.---!-------.---");
    EXPECT_EQ(m[15], "                 Total                                     0.000       0.000       0.000       0.000");
}

TEST(Tonelaje, SharesAreTheFirstNamingColumnOverThePeriodTotalAndNeverDivideByZero) {
    cli::TablaTonelaje t;
    // A table that was never prepared must answer 0, not fail.
    EXPECT_EQ(t.FactorTonelaje("P1", 1), 0);   // before any pass
    // P1 is named by T1 and T3, and T2 names no product.
    t.Prepara(2, {{"T1", "", "P1"}, {"T2", "", ""}, {"T3", "", "P1"}, {"T4", "", "P2"}});
    t.Suma(1, 1, 30), t.Suma(1, 2, 50), t.Suma(1, 3, 20);
    // 30 of 30 + 50 + 20 gives 0.3. T3's 20 also names P1 but isn't added to its share, which
    // would then be 0.5; it still counts in the total, as does T2's 50.
    EXPECT_DOUBLE_EQ(t.FactorTonelaje("P1", 1), 0.3);   // the first column naming P1
    EXPECT_DOUBLE_EQ(t.Total(1), 100);                   // a column naming nobody still counts
    EXPECT_EQ(t.FactorTonelaje("P2", 1), 0);
    EXPECT_EQ(t.FactorTonelaje("P9", 1), 0);
    // Period 2 has a total of zero, and the share is answered as 0 without dividing by it.
    EXPECT_EQ(t.FactorTonelaje("P1", 2), 0);   // a period without tonnage
    // The table doesn't fold case, so a key has to be in its final form before it gets here.
    EXPECT_EQ(t.FactorTonelaje("p1", 1), 0);   // keys compare exactly
}

TEST(Indices, VerdictsByKindLimitChoiceAndMarks) {
    using L = cli::LimitesIndice;
    // Every case is judged against 10 and 12. Kind "D" fails when its text begins with R in either
    // case, whatever the limit kind, and an empty value passes. Kinds "V" and "A" compare numbers,
    // also when they arrive as text, and a value equal to a limit passes. Under Especificacion the
    // limit kind decides which side counts: "S" the upper, "I" the lower, "B" both, "N" neither.
    // That is why 9.0 with "S" passes there but fails under Control. Kind "L" isn't judged by the
    // limits.
    const struct {
        const char *anali, *limite;
        L l;
        QVariant valor;
        bool noConforme;
    } casos[] = {
        {"D", "B", L::Control, "R1", true},    {"D", "B", L::Control, "r", true},
        {"D", "B", L::Control, "1R", false},   {"D", "N", L::Especificacion, "Rechazo", true},
        {"D", "B", L::Control, QVariant(), false},
        {"V", "B", L::Control, 10.0, false},   {"V", "B", L::Control, 12.0, false},   // on the limits
        {"V", "B", L::Control, 9.99, true},    {"V", "B", L::Control, "12.01", true},
        {"V", "S", L::Control, 9.0, true},     // control limits count whatever the limit kind
        {"V", "S", L::Especificacion, 9.0, false}, {"V", "S", L::Especificacion, 12.5, true},
        {"A", "I", L::Especificacion, 9.0, true},  {"A", "I", L::Especificacion, 13.0, false},
        {"V", "B", L::Especificacion, 13.0, true}, {"V", "N", L::Especificacion, 99.0, false},
        {"L", "B", L::Control, 99.0, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(cli::NoConforme(c.anali, c.limite, c.l, c.valor, 10, 12), c.noConforme)
            << c.anali << " " << c.limite << " " << c.valor.toString().toStdString();
    // A test is withdrawn when the logbook names its key after "@" and a mark <RA> or <ME>
    // follows. The key must match whole, so "@A10 <RA>" leaves A1 in, and a mention without the
    // mark changes nothing. Blanks after the key are ignored.
    EXPECT_TRUE(cli::Retirado("Cambio @A1 <RA> 5", "A1"));
    EXPECT_TRUE(cli::Retirado("@A1 <ME>", "A1 "));
    EXPECT_FALSE(cli::Retirado("@A10 <RA>", "A1"));
    EXPECT_FALSE(cli::Retirado("@A1 revisado", "A1"));
    EXPECT_FALSE(cli::Retirado(QVariant(), "A1"));
    // Both conditions must hold: a judged kind, in either case, and a level of at least 3. A level
    // of 3 doesn't make kind "L" critical.
    EXPECT_TRUE(cli::Critica("D", 3));
    EXPECT_TRUE(cli::Critica("v", 4));
    EXPECT_FALSE(cli::Critica("V", 2));
    EXPECT_FALSE(cli::Critica("L", 3));

    // Periods without tests: blank marks in the product line, 100.00 as the global index.
    cli::TotalesIndices tot(4);
    cli::CuentaIndices c;
    c.Prepara(4, 2);
    // Two tests in period 3 with opposite verdicts make 1 of 2, the 50.00 expected below. The
    // other three periods stay without tests.
    c.Prueba(3, 2, true);
    c.Prueba(3, 2, false);
    cli::TablaTonelaje t;
    QStringList avisos;
    // The call does three things: it answers the product's line, adds its counts to tot and leaves
    // warnings in avisos. It has to run before CierreIndices, which reads tot. The tonnage table
    // is empty, so period 3 has samples without tonnage and earns the warning.
    EXPECT_EQ(cli::LineaProducto("P1", "Uno", c, nullptr, {}, t, tot, avisos),
              "P1               Uno                                            .          .         50.00       .   ");
    const QStringList fin = cli::CierreIndices(tot, {}, true);
    ASSERT_EQ(fin.size(), 13);
    EXPECT_EQ(fin[7], "                 Indice Global                                100.00     100.00      50.00     100.00");
    // With no tonnage the product's share is 0 in each period, so the weighted index is 0.00 even
    // in period 3, where the plain index is 50.00.
    EXPECT_EQ(fin[9], "                 Indice Global Ponderado                        0.00       0.00       0.00       0.00");
    EXPECT_EQ(avisos, QStringList{QString::fromUtf8("P1 no tiene tonelaje en el periodo 3 pero sí tiene muestras (2).")});
}

TEST(Indices, LegacyHalfYearFileIsReadWholeOrReportedNeverTakenAsZeros) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/FXENEJUN06.TXT";
    // A file that isn't there gives an empty result and no error; one that exists but is damaged
    // throws, as the cases below show.
    EXPECT_FALSE(cli::LeeLegado(ruta).has_value());   // missing: skipped
    // Each row holds a product key, the conforming count and the total, and a "FIN" row closes the
    // file. The lower-case "p1" is looked up afterwards as "P1", so keys are raised to upper case
    // on reading.
    GrabaArchivo(ruta, "\"p1\",90,100\r\n\"P2\",5,8\r\n\"FIN\"\r\n");
    const auto l = cli::LeeLegado(ruta);
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(l->Productos.value("P1").Conformes, 90);
    EXPECT_EQ(l->Productos.value("P1").Total, 100);
    EXPECT_EQ(l->Productos.value("P2").Total, 8);
    const struct {
        const char* texto;
        const char* lugar;
    } danados[] = {{"\"P1\",90,100\r\n\"P2\",x,8\r\n\"FIN\"\r\n", "línea 2"},
                   {"\"P1\",90,100\r\n\"P2\",5\r\n", "línea 2"},
                   {"\"P1\",90,100\r\n", "línea 1"}};
    for (const auto& d : danados) {
        GrabaArchivo(ruta, d.texto);
        try {
            cli::LeeLegado(ruta);
            // Reached just when LeeLegado returns normally, which is the failure here; without it
            // a damaged file read as good would let the test pass.
            ADD_FAILURE() << "read as good: " << d.texto;
        } catch (const ErrorVB& e) {
            EXPECT_TRUE(e.Descripcion().contains(ruta) && e.Descripcion().contains(QString::fromUtf8(d.lugar)))
                << e.Descripcion().toStdString();
        }
    }
    // Only periods starting by 30 June 2006 take the file's counts.
    EXPECT_TRUE(cli::PeriodoLegado({D(2006, 1, 1), D(2006, 12, 31, true)}));
    // The start of the period decides: the year 2006 above qualifies although it ends in December,
    // while a week opening on 8 July doesn't.
    EXPECT_FALSE(cli::PeriodoLegado({D(2006, 7, 8), D(2006, 7, 14, true)}));
}

TEST(Tarimas, LinesSortIgnoringCaseUnderTheHeadOfTheirOrder) {
    // The remark contains a line break, which has to become a blank, since each pallet must stay
    // on one line of the report.
    cli::Tarima a{{"s0002", "240131", "C-9", "LIBRE"}, "M1", "P1", QDateTime(QDate(2024, 1, 2), QTime(8, 5, 1)),
                  "Revisada por\ncalidad"};
    // Expiry and remark are null here. The empty expiry must still take up its width, or the
    // fields after it would shift.
    cli::Tarima b{{"S0001", QVariant(), "C-1", "RETENIDA"}, "M2", "P2", QDateTime(QDate(2024, 1, 3), QTime(9, 0)), QVariant()};
    cli::Tarima c{{"S0003", "240201", "C-2", "LIBRE"}, "M1", "P2", QDateTime(QDate(2024, 1, 1), QTime(7, 0)), QVariant()};
    const QString la = cli::LineaTarima(a, cli::OrdenTarimas::SSCC);
    EXPECT_EQ(la, "s0002          240131         C-9            LIBRE          M1       P1                  02/01/2024 08:05:01 "
                  "Revisada por calidad");
    QStringList sscc{la, cli::LineaTarima(b, cli::OrdenTarimas::SSCC), cli::LineaTarima(c, cli::OrdenTarimas::SSCC)};
    // OrdenaTarimas sorts finished lines as text. The order therefore comes from the field that
    // LineaTarima puts first, and a list must be built with one single order.
    cli::OrdenaTarimas(sscc);
    EXPECT_TRUE(sscc[0].startsWith("S0001 ") && sscc[1].startsWith("s0002 ") && sscc[2].startsWith("S0003 "));
    // In this layout the machine leads and leaves its usual place after the disposition, so
    // sorting groups by machine and then by SSCC: M1 s0002, M1 S0003, M2 S0001. The key S0001,
    // first by SSCC, now comes last.
    QStringList maq{cli::LineaTarima(b, cli::OrdenTarimas::Maquina), cli::LineaTarima(a, cli::OrdenTarimas::Maquina),
                    cli::LineaTarima(c, cli::OrdenTarimas::Maquina)};
    cli::OrdenaTarimas(maq);
    EXPECT_TRUE(maq[0].startsWith("M1       s0002"));
    EXPECT_EQ(maq[1], "M1       S0003          240201         C-2            LIBRE          P2                  01/01/2024 07:00:00 ");
    EXPECT_TRUE(maq[2].startsWith("M2       S0001"));

    const cli::TextosTarimas x{QString::fromUtf8("Disposición de Tarimas.  Desde: a Hasta: b."), "E1", "Empaque", "PAL",
                               "Tarimas", "", "1-3,23"};
    const QStringList l = cli::CuerpoTarimas(x, cli::OrdenTarimas::SSCC, sscc);
    // Five lines of heading, nine of column head, three pallets and three closing lines. The
    // slices below rely on this: pallets from index 14, closing from 17.
    ASSERT_EQ(l.size(), 5 + 9 + 3 + 3);
    EXPECT_EQ(l.mid(0, 5), (QStringList{QString::fromUtf8("Disposición de Tarimas.  Desde: a Hasta: b."), "",
                                        "E1     Empaque", "PAL Tarimas", " 1-3,23"}));
    EXPECT_EQ(l[5], "Ordenadas por SSCC");
    EXPECT_EQ(l[7], QString(159, '-'));
    EXPECT_EQ(l[10], "@        SSCC       CADUCIDAD     CODIGO         DISPOSICION   MAQUINA    PRODUCTO             FECHA"
                     "              BITACORA");
    // Each field of a four-column line starts under its template's "!".
    const QString plantilla = l[9].mid(1);
    for (qsizetype i = 0; i < plantilla.size(); ++i)
        if (plantilla[i] == '!') {
            // sscc[1] is the line of s0002, which has every field filled. The line of S0001
            // wouldn't do, because its empty expiry leaves a blank under the template's mark.
            EXPECT_NE(sscc[1][i], ' ') << i;
        }
    EXPECT_EQ(l.mid(14, 3), sscc);
    EXPECT_EQ(l.mid(17), (QStringList{"!*", QString(159, '-'), "3 Registros"}));

    const QStringList vacio = cli::CuerpoTarimas(x, cli::OrdenTarimas::Maquina, {});
    EXPECT_EQ(vacio[5], "Ordenadas por MAQUINA");
    EXPECT_EQ(vacio.back(), "0 Registros");
    // Without an order there is no column head and the rule is empty, so the two rows follow the
    // five heading lines directly. Empty rows are still counted.
    const QStringList otro = cli::CuerpoTarimas(x, cli::OrdenTarimas::Ninguno, {"", ""});
    EXPECT_EQ(otro.mid(5), (QStringList{"", "", "!*", "", "2 Registros"}));
    // A name that isn't a known order leads to an empty line, not to an error.
    EXPECT_EQ(cli::LineaTarima(a, cli::OrdenDe("OTRO")), "");
}

}  // namespace
}  // namespace kstr
