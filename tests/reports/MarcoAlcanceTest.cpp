// The scope report frame on a plant built by the test (formats FA and FB on products P1, P2 of
// machines M1, M2 and M3): the sheets each scope walks, the configuration the walk leaves as it
// was, the page's name, head, end and deletion, the error rules (a sheet not in line, a filter
// that does not validate, a scope without a format, a page that cannot be written) and the
// date window of an unattended run.
#include "analysis/capability/PlantaHabil.h"

#include "core/sheet/AlmacenHoja.h"
#include "platform/ado/Recordset.h"
#include "reports/MarcoAlcance.h"
#include "reports/ReportesHojaProc.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

// All five values lie within the limits 4.5 and 6.0 set below, and exactly one is 5.0, which the
// filter test counts on.
const std::vector<double> kCinco{5.0, 5.2, 5.1, 5.3, 5.2};

// Writes one line a sheet: its keys and its number of samples.
struct Registro : InformeAlcance {
    // Both lists grow over every report made with the same object, in the order of the calls. A
    // test that compares several runs needs a new Registro for each, or must look only at the
    // first run.
    QStringList hojas, formatos;
    QString Nombre() const override { return "RPrueba"; }
    QString Procedimiento() const override { return "PruebaProc"; }
    // The angle brackets are there to show that the frame escapes the title; the page must hold
    // "&lt;prueba&gt;".
    QString Titulo() const override { return "Titulo <prueba>"; }
    QStringList Estilos() const override { return {".propio {color: #000000}"}; }
    void Cabeza(QTextStream& f) override { f << "<p>cabeza</p>\r\n"; }
    void Formato(QTextStream&, const FormatoInforme& fo) override {
        // Key, description and number of columns in one text, such as "FA=Formato FA:1". A format
        // without characteristics ends in 0.
        formatos << fo.Clave + "=" + fo.Descripcion + ":" + QString::number(fo.Hoja.NumColumnas());
    }
    void Hoja(QTextStream& f, HojaInforme& h) override {
        int n = 0;
        // Reads the samples to the end, so the count is what the frame let through after any
        // filter: 5 for FA/M1/P1, and 1 under "A1 = 5".
        for (; !h.Muestras.Eof(); h.Muestras.MoveNext()) ++n;
        const QString linea = h.Sheet.Formato + "/" + h.Sheet.Maquina + "/" + h.Sheet.Producto + " " + QString::number(n);
        hojas << linea;
        f << "<p>" << linea << "</p>\r\n";
    }
};

struct Marco : ::testing::Test, test::PlantaHabil {
    EntornoInforme ei;
    Registro r;

    Marco() {
        // M3 and its link to P1 are added by this fixture, giving P1 a second machine with a
        // sheet.
        Sql("INSERT INTO MAQ (MAQCLAVE, MAQDESC1) VALUES ('M3', 'Maquina 3')");
        Sql("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M3', 'P1')");
        // The characteristics come before the sheets, because a sheet is made with the columns its
        // format has at that moment. The test of the sheet not in line depends on this.
        Caracteristica("FA", {.clave = "A1", .lie = 4.5, .lse = 6.0});
        Caracteristica("FB", {.clave = "B1", .lie = 4.5, .lse = 6.0});
        Hoja("FA", "M1", "P1", Valores("A1", kCinco));
        Hoja("FA", "M3", "P1", Valores("A1", {5.0, 5.1}));
        Hoja("FA", "M2", "P2", Valores("A1", {5.0}));
        Hoja("FB", "M1", "P1", Valores("B1", kCinco));
        ei.Hoja = e.Hoja;
        ei.DirDatos = c.DirDatos;
        ei.Caption = "Prueba";
        // A fixed moment makes the page name predictable: 2 June 2024 at 13:04:05 gives the ending
        // 240602_130405.
        ei.Ahora = QDateTime(QDate(2024, 6, 2), QTime(13, 4, 5));
        ei.Desde = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
        ei.Hasta = QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59));
        ei.Empresa = "Planta & Cia";
        // The scope spans 2 formats, 3 machines and 2 products, 12 combinations, but only the four
        // sheets made above exist. The walk passes over the others without a message.
        ei.Alcance = {{"FA", "FB"}, {"M1", "M2", "M3"}, {"P1", "P2"}};
    }
    QString Pagina(const QString& ruta) {
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
        return QString::fromUtf8(f.readAll());
    }
};

TEST_F(Marco, EachScopeWalksExactlyItsSheetsAndLeavesTheProgramsConnectionAlone) {
    struct Caso { QStringList f, m, p; QStringList hojas; } casos[] = {
        // One key or none: the current selection FA / M1 / P1.
        {{}, {}, {}, {"FA/M1/P1 5"}},
        {{"FB"}, {"M3"}, {"P2"}, {"FA/M1/P1 5"}},
        // Two or more keys: exactly those, products then machines in catalog order.
        {{"FA", "FB"}, {"M1", "M3"}, {"P1", "P2"}, {"FA/M1/P1 5", "FA/M3/P1 2", "FB/M1/P1 5"}},
        {{"fb ", "FA", "NOHAY"}, {"M2", "m3"}, {"p2 ", "P1"}, {"FA/M3/P1 2", "FA/M2/P2 1"}},
    };
    // A text that is no real connection: if the walk left its own connection behind, or rebuilt
    // this one, the comparison with the copy would fail.
    c.StrCnxDatos = "la hoja abierta";
    const ConexionRec antes = c;
    for (const Caso& k : casos) {
        // A new recorder for each case, since the lists would otherwise still hold the sheets of
        // the case before.
        Registro reg;
        // The last three arguments are the selection used when a list has fewer than two keys. In
        // the last case, keys in other letter case or with a trailing space still match, and NOHAY
        // matches nothing. P1 is walked before P2 although it was given second, so FA/M3/P1
        // precedes FA/M2/P2.
        ei.Alcance = AlcanceDe(k.f, k.m, k.p, "FA", "M1", "P1");
        const ResultadoInforme res = HazInforme(ei, reg);
        EXPECT_TRUE(res.Escrito);
        EXPECT_EQ(reg.hojas, k.hojas) << k.f.join(',').toStdString();
        EXPECT_EQ(c.StrCnxDatos, antes.StrCnxDatos);
        EXPECT_EQ(c.DirDatos, antes.DirDatos);
    }
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Marco, ThePageIsNamedByCaptionAndMomentHeadedInTheReportFontAndReplacedByTheNext) {
    // The heading is 1.25 times the report's size, so 8 points give exactly 10 and the paragraphs
    // keep 8.
    ei.Fuente.FuentePtos = 8;
    const ResultadoInforme a = HazInforme(ei, r);
    ASSERT_TRUE(a.Escrito);
    EXPECT_EQ(a.Ruta, c.DirDatos + "Prueba_240602_130405.HTM");
    EXPECT_EQ(a.Formatos, 2);
    EXPECT_EQ(r.formatos, QStringList({"FA=Formato FA:1", "FB=Formato FB:1"}));
    const QString p = Pagina(a.Ruta);
    for (const char* linea : {"h1 {font-family: \"Arial\"; font-size:10pt}\r\n", "p {font-family: \"Arial\"; font-size:8pt}\r\n",
                              "tr.alt {background-color:#F7FFE0;}\r\n", ".propio {color: #000000}\r\n</style>\r\n",
                              "<p>Planta &amp; Cia</p>\r\n",
                              "<h1>Titulo &lt;prueba&gt;  [10.1] 01-",
                              "<p></p>\r\n<p>cabeza</p>\r\n", "<p>FB/M1/P1 5</p>\r\n<p></p>\r\n</body></html>\r\n"})
        EXPECT_TRUE(p.contains(linea)) << linea << "\n" << p.toStdString();
    EXPECT_TRUE(p.startsWith("<html>\r\n<head>\r\n<style type=\"text/css\">\r\n"));
    EXPECT_TRUE(p.endsWith("</body></html>\r\n"));
    // 1.25 times 9 points: the whole part.
    ei.Fuente.FuentePtos = 9;
    ei.RutaAnterior = a.Ruta;
    // One second later the page gets another name. With the same moment the new page would take
    // the old path, and the check that the old one is gone could not hold.
    ei.Ahora = ei.Ahora.addSecs(1);
    const ResultadoInforme b = HazInforme(ei, r);
    EXPECT_FALSE(QFile::exists(a.Ruta));
    // 9 points times 1.25 is 11.25, written as 11.
    EXPECT_TRUE(Pagina(b.Ruta).contains("h1 {font-family: \"Arial\"; font-size:11pt}"));
    // A previous page outside the data folder is never deleted.
    const QString fuera = cat.Planta().Ruta("Prueba_fuera.HTM");
    QFile g(fuera);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.close();
    ei.RutaAnterior = fuera;
    HazInforme(ei, r);
    EXPECT_TRUE(QFile::exists(fuera));
}

TEST_F(Marco, ASheetNotInLineIsNamedOnThePageAndTheOthersAreReported) {
    // FA/M3/P1 was made before A2 joined the format.
    Caracteristica("FA", {.clave = "A2"});
    // Making these two sheets again gives them the column of A2, and their counts of 5 and 1 show
    // that the samples are replaced, not added. FA/M3/P1 keeps its old columns and is the only one
    // not in line.
    Hoja("FA", "M1", "P1", Valores("A1", kCinco));
    Hoja("FA", "M2", "P2", Valores("A1", {5.0}));
    const QString ruta = c.DirDatos + "FA/M3/P1.mdb";
    const ResultadoInforme a = HazInforme(ei, r);
    ASSERT_TRUE(a.Escrito);
    EXPECT_EQ(r.hojas, QStringList({"FA/M1/P1 5", "FA/M2/P2 1", "FB/M1/P1 5"}));
    const QString p = Pagina(a.Ruta);
    // The mismatch is told once, on the page, next to the sheet's path. It opens no message and
    // does not stop the walk, which goes on to FA/M2/P2 and to format FB.
    EXPECT_EQ(p.count("[38.30]"), 1);
    EXPECT_TRUE(p.contains(ruta + " [38.30]")) << p.toStdString();
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Marco, AFilterThatDoesNotValidateIsToldAndLeavesNoPage) {
    // Valid: only the value 5.0 of each sheet.
    ei.Filtro = "A1 = 5";
    // FB is left out because its sheets have B1 and no A1, so the filter would not validate on
    // them. NOHAY adds no sheet.
    ei.Alcance.Formatos = {"FA", "NOHAY"};
    ResultadoInforme a = HazInforme(ei, r);
    ASSERT_TRUE(a.Escrito);
    // Each of the three sheets holds 5.0 once, so their 5, 2 and 1 samples all come down to 1.
    EXPECT_EQ(r.hojas, QStringList({"FA/M1/P1 1", "FA/M3/P1 1", "FA/M2/P2 1"}));
    // Not valid: a column the sheets lack, or text that is no condition.
    for (const char* f : {"NOCOL = 1", "A1 = 5; DROP TABLE Datos"}) {
        ui.Limpia();
        ei.Filtro = f;
        ei.RutaAnterior = a.Ruta;
        a = HazInforme(ei, r);
        EXPECT_FALSE(a.Escrito) << f;
        EXPECT_TRUE(a.Ruta.isEmpty());
        // The moment has not changed, so this is also the path of the valid page made first. The
        // check covers both that earlier page and anything the failed run began to write.
        EXPECT_FALSE(QFile::exists(ArchivoReporte(c.DirDatos, "Prueba", ei.Ahora)));
        // One message although three sheets are in the scope: the report ends at the first
        // failure.
        ASSERT_EQ(ui.Mostrados.size(), 1u) << f;
        EXPECT_EQ(ui.Mostrados[0].estilo, mb::Critical);
        // The message opens with the report's Nombre and Procedimiento, then also carries the
        // filter text, so it can be traced to its report.
        EXPECT_TRUE(ui.Mostrados[0].texto.startsWith("RPrueba. PruebaProc.")) << ui.Mostrados[0].texto.toStdString();
        EXPECT_TRUE(ui.Mostrados[0].texto.contains(f));
    }
}

TEST_F(Marco, AScopeWithoutAFormatGivesTheTimedMessageAndAPageWithItsHead) {
    ei.Alcance.Formatos = {"NOHAY", "OTRO"};
    const ResultadoInforme a = HazInforme(ei, r);
    // An empty scope is not an error: the page counts as written, with zero formats, and the
    // message is the timed kind shown for 3 seconds.
    ASSERT_TRUE(a.Escrito);
    EXPECT_EQ(a.Formatos, 0);
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].tipo, InteraccionGuion::Tipo::Temporal);
    EXPECT_EQ(ui.Mostrados[0].texto, "[26.1]");
    EXPECT_EQ(ui.Mostrados[0].segundos, 3);
    const QString p = Pagina(a.Ruta);
    // The end follows straight after the head, so nothing was written for any format or sheet in
    // between.
    EXPECT_TRUE(p.contains("<h1>") && p.endsWith("<p>cabeza</p>\r\n<p></p>\r\n</body></html>\r\n")) << p.toStdString();
}

TEST_F(Marco, AFormatWithoutCharacteristicsIsWarnedAndStillWalked) {
    Sql("INSERT INTO FRM (FRMCLAVE, FRMDESC1) VALUES ('FC', 'Vacio')");
    Sql("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P1', 'FC')");
    // The format exists in the catalog and has a sheet, but no characteristic was defined for it
    // and the sheet has no samples.
    Hoja("FC", "M1", "P1", Valores("X", {}));
    ei.Alcance.Formatos = {"FC", "FA"};
    HazInforme(ei, r);
    EXPECT_EQ(ui.Textos(), QStringList({"[0.41] FC\n[0.36]"}));
    // FC is still handed to the report, with 0 columns, after its warning. It comes first, as in
    // the scope's list.
    EXPECT_EQ(r.formatos.first(), "FC=Vacio:0");
}

TEST_F(Marco, APageThatCannotBeWrittenIsToldAndNothingIsLeft) {
    // Only the folder for the page is changed; the sheets stay where the fixture made them, so the
    // failure comes from the page.
    ei.DirDatos = cat.Planta().Ruta("no-existe/");
    const ResultadoInforme a = HazInforme(ei, r);
    EXPECT_FALSE(a.Escrito);
    EXPECT_TRUE(a.Ruta.isEmpty());
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::Critical);
    EXPECT_TRUE(ui.Mostrados[0].texto.startsWith("RPrueba. PruebaProc.")) << ui.Mostrados[0].texto.toStdString();
    // The page fails before any sheet is handed to the report, so no walk takes place for a page
    // that cannot exist.
    EXPECT_TRUE(r.hojas.isEmpty());
}

TEST(FechasInforme, PeriodLettersStartTheWindowAndAnUnknownOneGivesToday) {
    const QDateTime ahora(QDate(2024, 5, 16), QTime(10, 42, 7));   // a Thursday
    // With no shifts defined, the windows start at plain clock and calendar limits.
    const TurnosRec sinTurnos;
    struct Caso { const char* letra; QDateTime desde; bool conocida; } casos[] = {
        {"H", QDateTime(QDate(2024, 5, 16), QTime(10, 0)), true},
        {"d", QDateTime(QDate(2024, 5, 16), QTime(0, 0)), true},
        {"S", QDateTime(QDate(2024, 5, 13), QTime(0, 0)), true},
        {"M", QDateTime(QDate(2024, 5, 1), QTime(0, 0)), true},
        {"A", QDateTime(QDate(2024, 1, 1), QTime(0, 0)), true},
        {"", QDateTime(QDate(2024, 5, 16), QTime(0, 0)), false},
        {"X", QDateTime(QDate(2024, 5, 16), QTime(0, 0)), false},
        {"DX", QDateTime(QDate(2024, 5, 16), QTime(0, 0)), false},
    };
    for (const Caso& k : casos) {
        // Only the start depends on the letter: H cuts 10:42:07 to 10:00, and S goes back from
        // Thursday 16 to Monday 13. Small letters count too. "DX" is unknown, so the whole text is
        // compared and not just its first letter.
        const FechasInforme f = FechasDesatendidas(ahora, k.letra, sinTurnos);
        EXPECT_EQ(f.Desde, k.desde) << k.letra;
        // The window ends at the given moment, not at the end of the hour, day or month.
        EXPECT_EQ(f.Hasta, ahora);
        // An unknown letter gives the same start as D, so this flag is the only way for the caller
        // to tell the two apart.
        EXPECT_EQ(f.LetraConocida, k.conocida) << k.letra;
    }
}

}  // namespace
