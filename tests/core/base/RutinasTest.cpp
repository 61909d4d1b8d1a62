/*
 * Exercises a library of small helpers for text, numbers, dates, paths, documents, mail templates,
 * command lines, fonts and page sizes, mostly through tables of inputs and expected results.
 * Helpers that talk to the user receive an InteraccionGuion, which records messages in Mostrados
 * and supplies scripted answers, so silence can be checked as well as wording. The system locale
 * and environment variables are state of the whole process, so tests that change them put them
 * back or clear them before ending.
 */
#include "core/base/Rutinas.h"
#include "platform/ErrorVB.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTemporaryDir>
#include <QUrl>
#include "support/EsperaQue.h"

#include <gtest/gtest.h>

using namespace kstr;

TEST(Rutinas, FixedWidthText) {
    // AjustaAncho cuts on the right, while AlineaDer keeps the last n characters. When Centra has
    // an odd number of blanks the extra one goes right: "AB" in 5 gets one before and two after.
    struct Caso { const char* rutina; QString texto; int n; QString esperado; } casos[] = {
        {"AjustaAncho", "ABCDEF", 4, "ABCD"},
        {"AjustaAncho", "AB", 4, "AB  "},
        {"AjustaAncho", "AB", 0, ""},
        {"AlineaDer", "ABCDEF", 4, "CDEF"},
        {"AlineaDer", "AB", 4, "  AB"},
        {"Centra", "AB", 6, "  AB  "},
        {"Centra", "AB", 5, " AB  "},
        {"Centra", "ABCDEF", 4, "ABCD"},
        {"Centra", "ABC", 4, "ABC "},
    };
    for (const auto& c : casos) {
        QString r = QString(c.rutina) == "AjustaAncho" ? AjustaAncho(c.texto, c.n)
                    : QString(c.rutina) == "AlineaDer" ? AlineaDer(c.texto, c.n)
                                                       : Centra(c.texto, c.n);
        EXPECT_EQ(r, c.esperado) << c.rutina << " " << c.texto.toStdString() << " " << c.n;
    }
}

TEST(Rutinas, SeparatorsAndCharacters) {
    // Stops lie 15 columns apart: "abc" needs 12 blanks to reach the first. Text that already ends
    // on a stop moves a full 15 further, as the third case shows.
    EXPECT_EQ(ExpandeSeparador("abc\tde", '\t'), "abc" + QString(12, ' ') + "de");
    EXPECT_EQ(ExpandeSeparador("\tx", '\t'), QString(15, ' ') + "x");
    EXPECT_EQ(ExpandeSeparador(QString(15, 'a') + "\t", '\t'), QString(15, 'a') + QString(15, ' '));
    EXPECT_EQ(QuitaCaracter("a-b-c", '-'), "abc");
    EXPECT_EQ(ComaPunto("1,5,6"), "1.5.6");
}

TEST(Rutinas, NullSafeValuesAndWholeNumbers) {
    EXPECT_EQ(NullVacio(QVariant()), "");
    // This variant has a type but a null value, unlike the invalid QVariant above; both must read
    // as empty text.
    EXPECT_EQ(NullVacio(QVariant(QMetaType(QMetaType::QString))), "");
    EXPECT_EQ(NullVacio(QVariant(12)), "12");
    EXPECT_EQ(NullCero(QVariant()), 0.0);
    EXPECT_EQ(NullCero(QVariant("2.5")), 2.5);
    EXPECT_THROW(NullCero(QVariant("abc")), ErrorVB);
    EXPECT_EQ(EnteroLargo(2.7), 2);
    // Rounding goes toward minus infinity, not toward zero, so -2.1 becomes -3. The next value,
    // 3e10, lies beyond a 32-bit integer and throws instead of wrapping.
    EXPECT_EQ(EnteroLargo(-2.1), -3);
    EXPECT_THROW(EnteroLargo(3e10), ErrorVB);
    double a = 1, b = 5;
    OrdenaDesc(a, b);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(Entre(3, 3, 4));
    EXPECT_FALSE(Entre(4.01, 3, 4));
}

TEST(Rutinas, DatesFromTextOrNow) {
    QDateTime d(QDate(2024, 3, 1), QTime(14, 5, 9));
    EXPECT_EQ(FechaOHoy(QVariant("2024-03-01 14:05:09")), d);
    // The slashed form is read day first, so this is 1 March and not 3 January.
    EXPECT_EQ(FechaOHoy(QVariant("1/03/2024 14:05:09")), d);
    EXPECT_EQ(FechaOHoy(QVariant("#2024-03-01 14:05:09#")), d);
    EXPECT_EQ(FechaOHoy(QVariant(d)), d);
    // The bound is taken before the calls, with a second of slack, because unreadable or null
    // input yields the current moment, which cannot be compared exactly.
    QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_GE(FechaOHoy(QVariant("no es fecha")), antes);
    EXPECT_GE(FechaOHoy(QVariant()), antes);
    EXPECT_EQ(FechaCorta(QDate(2024, 3, 1)), "1/03/2024");
}

TEST(Rutinas, ValNumOverflowAndLeadingNumber) {
    // ValNum depends on the system locale, so the table is pinned to the C locale, where "." is
    // the decimal point.
    PonLocaleSistema(QLocale::c());
    struct Caso { QString texto; double esperado; } casos[] = {
        {"1e999", 1.797E308}, {"-1e999", -1.797E308}, {"12abc", 12}, {"  3.25 ", 3.25},
        {"abc", 0}, {"-4.5kg", -4.5}, {"1.5E3", 1500}, {"", 0},
    };
    for (const auto& c : casos) EXPECT_DOUBLE_EQ(ValNum(c.texto), c.esperado) << c.texto.toStdString();
    PonLocaleSistema(QLocale(QLocale::Spanish, QLocale::Spain));
    EXPECT_DOUBLE_EQ(ValNum("2,5"), 2.5);
    EXPECT_DOUBLE_EQ(ValNum("2.5x"), 2.5);   // fallback reads "." as the decimal point
    PonLocaleSistema(QLocale::system());
}

TEST(Rutinas, CorrigeDecimalOnBothSystems) {
    InteraccionGuion ui;
    // The result uses the separators of the given locale, whichever the text used: under C,
    // "1.234,5" has both swapped to "1,234.5". Trailing units are dropped, and text that does not
    // start as a number gives an empty string.
    struct Caso { QLocale sistema; QString texto, esperado; } casos[] = {
        {QLocale(QLocale::Spanish, QLocale::Spain), "1.234,5", "1.234,5"},
        {QLocale(QLocale::Spanish, QLocale::Spain), "3.5", "3,5"},
        {QLocale::c(), "1,5", "1.5"},
        {QLocale::c(), "12 kg", "12"},
        {QLocale::c(), "-0,25", "-0.25"},
        {QLocale::c(), "x12", ""},
        {QLocale::c(), "1.234,5", "1,234.5"},
    };
    for (const auto& c : casos) {
        PonLocaleSistema(c.sistema);
        EXPECT_EQ(CorrigeDecimal(c.texto, ui), c.esperado) << c.texto.toStdString();
    }
    EXPECT_TRUE(ui.Mostrados.empty());
    // The exponent is cut off, not applied, so "1.5E3" gives "1.5" rather than 1500, and the user
    // is told. "2E0" stays silent since dropping a zero exponent leaves the value unchanged. Both
    // calls rely on the C locale left by the last table row.
    EXPECT_EQ(CorrigeDecimal("1.5E3", ui), "1.5");
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].texto, "CorrigeDecimal\n1.5E3\nFormato con exponente");
    EXPECT_EQ(CorrigeDecimal("2E0", ui), "2");
    EXPECT_EQ(ui.Mostrados.size(), 1u);
    PonLocaleSistema(QLocale::system());
}

TEST(Rutinas, FecLangByLanguage) {
    InteraccionGuion ui;
    QDateTime d(QDate(2024, 3, 1), QTime(14, 5, 9));
    struct Caso { int idioma; QString esperado; } casos[] = {
        {1, "01-mar-2024  14:05:09"}, {2, "01-Mar-2024  14:05:09"}, {3, "01-mar-2024  14:05:09"},
        {4, "2024-03-01  14:05:09"},  {5, "2024-03-01  14:05:09"}, {6, "01-mar-2024  14:05:09"},
        {7, "01-mar-2024  14:05:09"},
    };
    for (const auto& c : casos) EXPECT_EQ(FecLang(d, c.idioma, ui), c.esperado) << c.idioma;
    // December tells languages apart where March may not: "dic" shows that language 1 uses Spanish
    // month names.
    EXPECT_EQ(FecLang(QDateTime(QDate(2024, 12, 5), QTime(1, 2, 3)), 1, ui), "05-dic-2024  01:02:03");
    EXPECT_TRUE(ui.Mostrados.empty());
    // An unknown language gives empty text plus one message, so callers get no default format.
    EXPECT_EQ(FecLang(d, 8, ui), "");
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].texto, "Module1. FecLang$.\n8 is a wrong language number");
}

TEST(Rutinas, PathPieces) {
    // Slash trims outer blanks, but the other two keep them. With "C:x.txt" the folder is "C:"
    // while the name keeps the drive, so joining folder and name does not always rebuild the path.
    struct Caso { QString ruta, slash, carpeta, nombre; } casos[] = {
        {"C:", "C:", "C:", "C:"},
        {"/data", "/data/", "/", "data"},
        {" /data/x.txt ", "/data/x.txt/", " /data/", "x.txt "},
        {"/data/", "/data/", "/data/", ""},
        {"x.txt", "x.txt/", "", "x.txt"},
        {"C:x.txt", "C:x.txt/", "C:", "C:x.txt"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Slash(c.ruta), c.slash) << c.ruta.toStdString();
        EXPECT_EQ(sExtraeRuta(c.ruta), c.carpeta) << c.ruta.toStdString();
        EXPECT_EQ(NombreArchivo(c.ruta), c.nombre) << c.ruta.toStdString();
    }
}

TEST(Rutinas, ProgramFolderFromEnvironment) {
    // The value has no final slash, so the expected result shows that one is added. Clearing the
    // variable then exercises the fallback folder.
    qputenv("KSTR_HOME", "/tmp/planta");
    EXPECT_EQ(DirProgramaInicial(), "/tmp/planta/");
    qunsetenv("KSTR_HOME");
    EXPECT_TRUE(DirProgramaInicial().endsWith('/'));
}

TEST(Rutinas, CreaDirMakesOneLevelAndReportsFailure) {
    QTemporaryDir t;
    InteraccionGuion ui;
    EXPECT_TRUE(CreaDir(t.path() + "/nueva", ui));
    EXPECT_TRUE(QDir(t.path() + "/nueva").exists());
    EXPECT_TRUE(CreaDir(t.path() + "/nueva/", ui));   // already there
    EXPECT_TRUE(ui.Mostrados.empty());
    // The parent "no" is missing and only one level is made, so this fails with error 76 (path not
    // found) and names the requested folder.
    EXPECT_FALSE(CreaDir(t.path() + "/no/existe", ui));
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_TRUE(ui.Mostrados[0].texto.startsWith("Module1. CreaDir.\n\n"));
    EXPECT_TRUE(ui.Mostrados[0].texto.endsWith(t.path() + "/no/existe"));
    EXPECT_TRUE(ui.Mostrados[0].texto.contains("76.- "));
}

TEST(Rutinas, AbreDocumentoStartsAProgramInItsOwnFolder) {
    QTemporaryDir t;
    EXPECT_FALSE(AbreDocumento(t.path() + "/no-existe.pdf"));
    const QString guion = t.path() + "/escribe.sh";
    QFile f(guion);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script writes to a relative path, so salida.txt lands beside it only if the program was
    // started in its own folder.
    f.write("#!/bin/sh\necho \"$1\" > salida.txt\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(AbreDocumento(guion, "hola"));
    // The file is reopened on each evaluation and reads as empty until the script has created it,
    // so the check can be repeated while the program runs.
    auto contenido = [&] {
        QFile s(t.path() + "/salida.txt");
        return s.open(QIODevice::ReadOnly) ? s.readAll() : QByteArray();
    };
    ESPERA_QUE(contenido() == "hola\n");
}

// A document goes to the desktop's opener; what it answers is what the caller hears: a
// failure (no program for the file, the opener missing) is not taken for an opening.
TEST(Rutinas, AbreDocumentoTellsWhatTheDesktopsOpenerAnswers) {
    QTemporaryDir t;
    const QString manual = t.path() + "/Manual del usuario.pdf";
    QFile m(manual);
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write("%PDF-1.4\n");
    m.close();
    QDir().mkpath(t.path() + "/bin");
    const QByteArray camino = qgetenv("PATH");
    struct C { const char* salida; bool abierto; };
    for (const C& c : {C{"0", true}, C{"3", false}, C{"4", false}, C{nullptr, false}}) {
        QFile::remove(t.path() + "/bin/xdg-open");
        // A request left from the previous case would otherwise pass for one made in this case.
        QFile::remove(t.path() + "/pedido.txt");
        if (c.salida) {
            QFile g(t.path() + "/bin/xdg-open");
            ASSERT_TRUE(g.open(QIODevice::WriteOnly));
            g.write("#!/bin/sh\nprintf '%s' \"$1\" > \"" + t.path().toUtf8() + "/pedido.txt\"\nexit " + c.salida + "\n");
            g.close();
            g.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // PATH holds only the test folder during the call, so the desktop's real opener cannot be
        // found. It is restored before the checks, because a failing ASSERT leaves the test at
        // once.
        qputenv("PATH", (t.path() + "/bin").toUtf8());
        const bool abierto = AbreDocumento(manual);
        qputenv("PATH", camino);
        EXPECT_EQ(abierto, c.abierto) << (c.salida ? c.salida : "no opener");
        QFile pedido(t.path() + "/pedido.txt");
        if (c.salida) {
            ASSERT_TRUE(pedido.open(QIODevice::ReadOnly)) << c.salida;
            // The opener receives a URL, so it is converted back before comparing; the blanks in
            // the file name exercise the encoding.
            EXPECT_EQ(QUrl(QString::fromUtf8(pedido.readAll())).toLocalFile(), manual);
        }
    }
}

TEST(Rutinas, MailTemplateTags) {
    EXPECT_EQ(TagDeLinea("  <Body>Hola</Body>"), "<Body>");
    // Failures come back as text beginning with "Err No", not as exceptions, so callers must
    // examine the result.
    EXPECT_EQ(TagDeLinea("sin etiqueta"), "Err No hay <");
    EXPECT_EQ(TagDeLinea("a <abierta"), "Err No hay >");
    EXPECT_EQ(ValorDeTag("<Subject>Aviso %1</Subject>", "<Subject>"), "Aviso %1");
    EXPECT_EQ(ValorDeTag("<Subject>Aviso sin cierre", "<Subject>"), "Aviso sin cierre");
    EXPECT_EQ(ValorDeTag("<To>a@b</To>", "<Body>"), "Err No <Body>");
}

TEST(Rutinas, CommandLineFields) {
    // Fields count from 1 and lose their outer blanks. Index 0, an index past the end and an empty
    // field all give empty text.
    struct Caso { QString linea; int k; QString esperado; } casos[] = {
        {" rbitaco ,a@b,D", 1, "rbitaco"}, {" rbitaco ,a@b,D", 2, "a@b"}, {" rbitaco ,a@b,D", 3, "D"},
        {"uno,dos", 3, ""}, {"", 1, ""}, {"a,,c", 2, ""}, {"a", 0, ""},
    };
    for (const auto& c : casos) EXPECT_EQ(ParamComando(c.linea, c.k), c.esperado) << c.linea.toStdString() << c.k;
    // The separating comma may end one argument or begin the next; field 2 is the same either way.
    EXPECT_EQ(ParamComando(QStringList{"RDEFECT,", "x@y.z,M"}, 2), "x@y.z");
    EXPECT_EQ(ParamComando(QStringList{"RDEFECT", ",x@y.z,M"}, 2), "x@y.z");
}

TEST(Rutinas, FontsForScreenAndPaper) {
    FuenteVentana f{"DejaVu Sans", 10, true, false};
    // The scale fits the smaller of the width and height ratios against 9195 by 6150: doubling
    // only the height leaves 10 points, while halving it gives 5.
    QFont c = FuenteControl(f, 9195, 12300);
    EXPECT_DOUBLE_EQ(c.pointSizeF(), 10);
    EXPECT_TRUE(c.bold());
    EXPECT_DOUBLE_EQ(FuenteControl(f, 9195, 3075).pointSizeF(), 5);
    // A printer of twice the reference size whose page is the logical 640 x 480.
    QFont p = FuenteImpresora(f, 2 * 9195, 2 * 6150, 640, 480);
    EXPECT_DOUBLE_EQ(p.pointSizeF(), 20);
    EXPECT_EQ(p.family(), "DejaVu Sans");
    InteraccionGuion ui;
    // One choice is scripted, so the first call consumes it and the second finds none, which
    // counts as a cancel.
    ui.EligeFuente(FuenteElegida{"Courier", 12, false, true});
    EXPECT_TRUE(EligeFuente(ui, f));
    EXPECT_EQ(f.FuenteFont, "Courier");
    EXPECT_TRUE(f.FuenteItal);
    EXPECT_FALSE(EligeFuente(ui, f));   // cancelled: unchanged
    EXPECT_EQ(f.FuentePtos, 12);
}

TEST(Rutinas, PageCapacityOfTextReports) {
    // Ten characters take 64 units on a page 640 wide: 100 characters fit, 90 % used.
    MedidasPagina m = MedidasHoja(10, 5, 640, 480, 64, 8);
    EXPECT_EQ(m.caracteres, 90);
    EXPECT_EQ(m.renglones, 60);
    // 90 characters are usable, and the count is a whole number of steps: 7 x 12 = 84.
    EXPECT_EQ(MedidasHoja(12, 5, 640, 480, 64, 8).caracteres, 84);
    EXPECT_EQ(MedidasHoja(100, 5, 640, 480, 64, 8).caracteres, 100);   // at least one step
    // Only 480 / 8 = 60 lines fit, fewer than the step of 80, so the result is the step plus one.
    EXPECT_EQ(MedidasHoja(10, 80, 640, 480, 64, 8).renglones, 81);
    // A zero text measure cannot be divided by, so fixed sizes of 132 by 70 are returned.
    MedidasPagina sin = MedidasHoja(10, 5, 640, 480, 0, 0);
    EXPECT_EQ(sin.caracteres, 132);
    EXPECT_EQ(sin.renglones, 70);
}
