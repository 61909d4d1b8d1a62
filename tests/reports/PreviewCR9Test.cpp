// The report layer on a real database file: selections bound as parameters, sort fields,
// pages laid out as asked, PDF and tab-separated output, and the preview window.
#include "mainwin/Contexto.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Criterio.h"
#include "platform/ado/Error.h"
#include "reports/PreviewCR9.h"
#include "support/CatalogoPrueba.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kstr {
namespace {

using rep::Seleccion;

// A table of parts with keys as link rows keep them (blank-padded) and a number.
class Reporte : public ::testing::Test {
protected:
    Reporte() {
        cnx.Open(cat.Cnx().StrCnxConf);
        cnx.Execute("CREATE TABLE PZA (PZACLAVE VARCHAR(8) PRIMARY KEY, PZADESCR VARCHAR(40), PZAVALOR DOUBLE)");
        // The rows are chosen so that neighbouring cases differ: XAB1 contains AB but does not
        // start with it, ZZZZZ1 sorts just past ZZZZ, and the descriptions hold a quote, a percent
        // sign and an underscore.
        const std::vector<std::tuple<QString, QString, double>> filas = {
            {"AB01    ", "Tornillo", 3},   {"AB02", "Tuerca 50%", 1},    {"XAB1", "O'Brien", 7},
            {"ZZZZ    ", "Arandela_a", 2}, {"ZZZZZ1", "Fuera", 9},       {"CD", "Perno", 5}};
        // The values are bound, so the quote in O'Brien needs no doubling and the trailing blanks
        // of the padded keys are part of the values sent.
        for (const auto& [k, d, v] : filas) cnx.Execute("INSERT INTO PZA VALUES (?, ?, ?)", {k, d, v});
        def.nombre = "PRUEBA";
        def.desde = "PZA";
        // The key has to stay the first column: Claves and the window tests read it as Value(0),
        // and the heading line expected of the tab-separated file follows this order.
        def.columnas = {{"PZA.PZACLAVE", 'T', "Clave", 8, {}},
                        {"PZA.PZADESCR", 'T', "Descripción", 30, {}},
                        {"PZA.PZAVALOR", 'N', "Valor", 8, {}}};
    }
    // Keys of the rows selected, in the order given.
    QStringList Claves(const Seleccion& s, std::vector<rep::Orden> orden = {{"PZA.PZACLAVE", false}}) {
        // The selection takes the same road as in a report: ArmaConsulta turns it into SQL text
        // with a parameter list, and both go to the recordset together.
        const rep::Consulta q = rep::ArmaConsulta(def, s, orden);
        ado::Recordset rs;
        rs.Open(q.sql, cnx, q.parametros);
        QStringList r;
        // Trimming removes the padding of keys such as "AB01    ", so the expected lists can be
        // written without blanks.
        for (; !rs.Eof(); rs.MoveNext()) r << rs.Value(0).toString().trimmed();
        return r;
    }

    // Members are destroyed in reverse order, so the connection goes before the catalogue whose
    // database it was opened on. Keep cat above cnx.
    test::CatalogoPrueba cat;
    ado::Connection cnx;
    rep::Definicion def;
};

TEST_F(Reporte, SelectionsChooseTheRowsTheirValuesDescribeLiterally) {
    const QString k = "PZA.PZACLAVE", d = "PZA.PZADESCR", v = "PZA.PZAVALOR";
    // Both ends belong to the range. With "ZZZZ" as the upper end the padded key "ZZZZ    " must
    // still count as equal, while ZZZZZ1 is greater and stays out; six Z let it in, because '1'
    // sorts before 'Z'.
    auto rango = [&](const QString& a, const QString& b) {
        return Seleccion::Y(Seleccion::Compara(k, ">=", a), Seleccion::Compara(k, "<=", b));
    };
    struct Caso {
        const char* nombre;
        Seleccion s;
        QStringList esperadas;
    };
    // In the case that joins a range with two alternatives, the range leaves AB01, AB02, CD, XAB1
    // and ZZZZ. CD then passes by its key and XAB1 by its value 7, while ZZZZZ1 has the value 9
    // but fails the range. Without the grouping of the two alternatives it would come back.
    const std::vector<Caso> casos = {
        {"starts with", Seleccion::Empieza(k, "AB"), {"AB01", "AB02"}},
        {"contains", Seleccion::Contiene(k, "AB"), {"AB01", "AB02", "XAB1"}},
        {"does not contain", Seleccion::No(Seleccion::Contiene(k, "AB")), {"CD", "ZZZZ", "ZZZZZ1"}},
        {"does not start with", Seleccion::No(Seleccion::Empieza(k, "AB")), {"CD", "XAB1", "ZZZZ", "ZZZZZ1"}},
        {"padded key inside the range, five Z outside", rango("", "ZZZZ"), {"AB01", "AB02", "CD", "XAB1", "ZZZZ"}},
        {"range widened", rango("", "ZZZZZZ"), {"AB01", "AB02", "CD", "XAB1", "ZZZZ", "ZZZZZ1"}},
        {"range and (c1 or c2)",
         Seleccion::Y(rango("", "ZZZZ"), Seleccion::O(Seleccion::Empieza(k, "CD"), Seleccion::Compara(v, ">", 6.5))),
         {"CD", "XAB1"}},
        {"number compare", Seleccion::Compara(v, "<=", 2.0), {"AB02", "ZZZZ"}},
        {"text compare ignores padding", Seleccion::Compara(k, "=", "AB01"), {"AB01"}},
        {"single quote is a character", Seleccion::Contiene(d, "O'Brien"), {"XAB1"}},
        {"quote cannot widen the selection", Seleccion::Empieza(k, "' OR '1'='1"), {}},
        {"percent is a character", Seleccion::Contiene(d, "50%"), {"AB02"}},
        {"underscore is a character", Seleccion::Contiene(d, "a_a"), {"ZZZZ"}},
        {"underscore does not match any letter", Seleccion::Contiene(d, "l_a"), {}},
    };
    for (const Caso& c : casos) EXPECT_EQ(Claves(c.s), c.esperadas) << c.nombre;
}

TEST_F(Reporte, SortFieldsAndRefusedNames) {
    // By value descending the rows run 9, 7, 5, 3, 2, 1, which is neither key order nor insertion
    // order, so an ignored sort field would show.
    EXPECT_EQ(Claves({}, {{"PZA.PZAVALOR", true}}), QStringList({"ZZZZZ1", "XAB1", "CD", "AB01", "ZZZZ", "AB02"}));
    // Together with AB02 this makes three rows of value 1, so only the second sort field can
    // decide their order: AB01, AB02, CD.
    cnx.Execute("UPDATE PZA SET PZAVALOR = 1 WHERE PZACLAVE IN ('CD', 'AB01    ')");
    // Descending first, ascending second.
    EXPECT_EQ(Claves({}, {{"pza.pzavalor", true}, {"PZA.PZACLAVE", false}}),
              QStringList({"ZZZZZ1", "XAB1", "ZZZZ", "AB01", "AB02", "CD"}));
    // Field names and operators become part of the SQL text and cannot be bound as values, so
    // ArmaConsulta has to refuse unknown ones while building, before a statement exists. The
    // ADD_FAILURE after the call keeps a missing exception from passing unnoticed.
    try {
        rep::ArmaConsulta(def, Seleccion::Compara("PZA.PZAVALOR; DROP TABLE PZA", "=", 1), {});
        ADD_FAILURE() << "unknown field accepted";
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Numero(), 3265);
    }
    try {
        rep::ArmaConsulta(def, Seleccion::Compara("PZA.PZAVALOR", "= 1 OR 1 =", 1), {});
        ADD_FAILURE() << "unknown operator accepted";
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Numero(), 5);
    }
}

TEST_F(Reporte, SelectionsNestAndGrowOnlyAsFarAsACriterionMay) {
    const QString k = "PZA.PZACLAVE";
    // Adds two negations a turn, so the depth grows by 2n while the meaning stays the same:
    // hondo(8) is sixteen negations around one comparison and still selects CD.
    auto hondo = [&](int n) {
        Seleccion s = Seleccion::Compara(k, "=", "CD");
        for (int i = 0; i < n; ++i) s = Seleccion::No(Seleccion::No(std::move(s)));
        return s;
    };
    // Each turn puts a new comparison on the left and the whole tree so far on the right, giving n
    // + 1 comparisons in a chain that is n levels deep on one side.
    auto ancho = [&](int n) {
        Seleccion s = Seleccion::Compara(k, "=", "CD");
        for (int i = 0; i < n; ++i) s = Seleccion::O(Seleccion::Compara(k, "=", "AB02"), std::move(s));
        return s;
    };
    // Nested selections run; as deep as a criterion may nest, one is still built.
    EXPECT_EQ(Claves(hondo(8)), QStringList{"CD"});
    // Half the limit in double negations reaches the limit itself. The negations add no
    // parameters, so the single comparison still leaves exactly one.
    EXPECT_EQ(rep::ArmaConsulta(def, hondo(ado::kAnidadoMaximo / 2), {}).parametros.size(), 1);
    struct Caso {
        const char* nombre;
        Seleccion s;
    } casos[] = {
        {"one level too deep", hondo(ado::kAnidadoMaximo / 2 + 1)},
        {"30,000 deep", hondo(15000)},
        {"too many conditions, shallow", [&] {
             // A balanced tree of twice the conditions allowed, 14 levels deep.
             std::vector<Seleccion> capa(size_t(2 * ado::kTerminosMaximo), Seleccion::Compara(k, "=", "CD"));
             // Each round joins neighbours in pairs and halves the layer, so the number of
             // conditions grows far faster than the depth, and this case has to be refused by
             // count and not by nesting. An odd last element would be dropped by the loop bound,
             // so the starting size should be a power of two.
             while (capa.size() > 1) {
                 std::vector<Seleccion> arriba;
                 for (size_t i = 0; i + 1 < capa.size(); i += 2)
                     arriba.push_back(Seleccion::O(std::move(capa[i]), std::move(capa[i + 1])));
                 capa = std::move(arriba);
             }
             // An element of a vector is not moved implicitly on return; without std::move the
             // whole tree would be copied.
             return std::move(capa[0]);
         }()},
        {"deep on the right", ancho(30000)},
    };
    // Taken by reference, since a copy would duplicate trees of tens of thousands of nodes.
    // Whatever limit is passed, the caller sees the same ErrorVB number.
    for (const auto& c : casos) {
        try {
            rep::ArmaConsulta(def, c.s, {});
            ADD_FAILURE() << c.nombre << " was accepted";
        } catch (const ErrorVB& e) {
            EXPECT_EQ(e.Numero(), ado::err::ArgumentoInvalido) << c.nombre;
        }
    }
}

// Runs pdftotext with "-" as its output file, so the text arrives on standard output. When the
// tool cannot start or takes over a minute the result is empty.
QString TextoPDF(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(Reporte, PagesAreLaidOutAsAskedAndWrittenWhole) {
    // Three digits with leading zeros make text order equal to number order, and the M prefix lets
    // the selection leave out the six rows of the fixture.
    for (int i = 0; i < 250; ++i)
        cnx.Execute("INSERT INTO PZA VALUES (?, ?, ?)", {QString("M%1").arg(i, 3, 10, QChar('0')), "Fila", i});
    rep::Paginador p(def, {"Compañía \"Uno\"", "Título 1", "Título 2", "Ordenado. "}, cnx,
                     rep::ArmaConsulta(def, Seleccion::Empieza("PZA.PZACLAVE", "M"), {{"PZA.PZACLAVE", false}}));
    const int fpp = p.FilasPorPagina();
    // These bounds carry the rest of the test: fewer than 250 rows a page means there is a second
    // page, and that M followed by the rows per page is an existing key.
    ASSERT_GT(fpp, 10);
    ASSERT_LT(fpp, 250);
    EXPECT_TRUE(p.Existe(2));
    EXPECT_EQ(p.PaginasConocidas(), -1);   // nothing read past page 2
    // Division rounded up: at 40 rows a page, (250 + 39) / 40 gives 7, the last page holding 10
    // rows.
    const int paginas = (250 + fpp - 1) / fpp;
    EXPECT_FALSE(p.Existe(paginas + 1));
    EXPECT_EQ(p.Paginas(), paginas);

    const QString pdf = test::CarpetaArtefactos() + "/reporte-paginas.pdf";
    EXPECT_EQ(rep::EscribePDF(p, pdf), paginas);
    const QString texto = TextoPDF(pdf);
    EXPECT_TRUE(texto.contains("Compañía \"Uno\"")) << texto.left(400).toStdString();
    // The title is printed once a page, so its count is the number of pages that really reached
    // the file.
    EXPECT_EQ(texto.count("Título 1"), paginas);
    EXPECT_LT(texto.indexOf("M000"), texto.indexOf("M001"));
    EXPECT_LT(texto.indexOf("M001"), texto.indexOf("M249"));
    // Keys count from 0, so this is the first row of page two, the one that would go missing if a
    // row were lost at the page break.
    EXPECT_TRUE(texto.contains(QString("M%1").arg(fpp, 3, 10, QChar('0'))));

    const QString tsv = test::CarpetaArtefactos() + "/reporte-paginas.txt";
    // The same paginator has just been walked to its end by the PDF, yet the file must begin again
    // at M000. The result counts data rows, so the file has one line more for the headings.
    EXPECT_EQ(rep::EscribeTSV(p, tsv), 250);
    QFile f(tsv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lineas = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 251);
    EXPECT_EQ(lineas[0], "Clave\tDescripción\tValor");
    EXPECT_EQ(lineas[1], "M000\tFila\t0");
    EXPECT_EQ(lineas[250], "M249\tFila\t249");

    // The target folder does not exist: a failed write must throw and not come back as a page
    // count.
    EXPECT_THROW(rep::EscribePDF(p, test::CarpetaArtefactos() + "/no/existe/x.pdf"), ErrorVB);
}

// Puts the preview window on top of the table of parts. The definition is registered under its
// name, a window is pointed at a report path whose base name matches, and scripted answers in ui
// stand in for the user.
class Vista : public Reporte {
protected:
    Vista() : ctx(ui) {
        ctx.Dir.DirPrograma = cat.Planta().Dir();
        rep::RegistraDefinicion(def);
    }
    // Assigning v destroys the window of the previous call, so a reference from an earlier Nueva
    // must not be used afterwards. What it sets are defaults that a test may change before calling
    // Carga.
    PreviewCR9& Nueva() {
        v = std::make_unique<PreviewCR9>(ctx);
        v->TipoCnx = kJet4;
        v->Reporte = cat.Planta().Dir() + "CrystalRPT/PRUEBA.RPT";
        v->DataSource = cat.RutaConf();
        v->FormulaNom[1] = "{@compa}";
        v->FormulaVal[1] = "Empresa";
        v->HabilitarPrint = v->HabilitarExport = true;
        return *v;
    }
    // Declared in order of dependence: ctx is built on ui and the window on ctx, so destruction
    // runs window, context, ui.
    InteraccionGuion ui;
    KstrContexto ctx;
    std::unique_ptr<PreviewCR9> v;
};

TEST_F(Vista, LoadReportsAMissingReportAndSortFieldsItDoesNotHold) {
    PreviewCR9& a = Nueva();
    // No definition is registered under this name, so Carga returns false and tells the reason
    // through ui.
    a.Reporte = cat.Planta().Dir() + "CrystalRPT/OTRO.RPT";
    EXPECT_FALSE(a.Carga());
    EXPECT_TRUE(ui.Mostro("PreviewCR9. Form_Load.")) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(ui.Mostro("53.- "));
    ui.Limpia();
    PreviewCR9& b = Nueva();
    // An unknown sort field is told but does not stop the load, and the second field still
    // applies: by value descending, ZZZZZ1 with 9 comes first.
    b.SortCampo1 = "PZA.NADA";
    b.SortCampo2 = "PZA.PZAVALOR";
    b.SortDir2 = "-";
    ASSERT_TRUE(b.Carga());
    EXPECT_EQ(ui.Textos(), QStringList({"PreviewCR9\nSortCampo1. No encontré PZA.NADA"}));
    ASSERT_TRUE(b.Paginas()->Existe(1));
    // Checking for a page may have moved the paginator's recordset, so it is rewound before the
    // first row is read.
    b.Paginas()->Filas().MoveFirst();
    EXPECT_EQ(b.Paginas()->Filas().Value(0).toString(), "ZZZZZ1");
}

TEST_F(Vista, TheCallersMembersMeetTheDefinitionsOwnSelectionFormulasAndSortFields) {
    // The definition's own selection, and headings: a formula, a fixed text, another formula.
    def.propia = std::make_shared<Seleccion>(Seleccion::Compara("PZA.PZAVALOR", ">", 1.5));
    def.encabezado = {"{@COMPA}", "Fijo", "{@PERIODO}", "{@TITU3}"};
    // Registered again because the constructor did so before the selection and the headings were
    // set.
    rep::RegistraDefinicion(def);
    struct Caso {
        const char* nombre;
        Seleccion extra;
        QString nombreFormula, sort;
        QStringList claves, mensajes;
        QString periodo;
    };
    // The definition's own selection drops AB02, whose value is 1, and leaves five rows. Joined
    // with "< 6.0" it also loses XAB1 (7) and ZZZZZ1 (9). The text with quotes is compared as a
    // plain value, which no description contains, so that list is empty.
    const std::vector<Caso> casos = {
        {"no extra selection: the definition's own", {}, "{@PERIODO}", "PZA.PZACLAVE",
         {"AB01", "CD", "XAB1", "ZZZZ", "ZZZZZ1"}, {}, "Mayo"},
        {"both joined, the caller's value bound", Seleccion::Contiene("PZA.PZADESCR", "' OR 1=1 OR '"), "{@periodo}",
         "pza.pzaclave", {}, {}, "Mayo"},
        {"both joined", Seleccion::Compara("PZA.PZAVALOR", "<", 6.0), "{@PeRiOdO}", "PZA.PZACLAVE",
         {"AB01", "CD", "ZZZZ"}, {}, "Mayo"},
        {"a formula the definition lacks is ignored; a missing sort field is told", {}, "{@OTRA}", "PZA.NADA",
         {}, {"PreviewCR9\nSortCampo1. No encontré PZA.NADA"}, ""},
    };
    for (const Caso& c : casos) {
        ui.Limpia();
        PreviewCR9& w = Nueva();
        w.FormulaSelReg = c.extra;
        w.FormulaNom[2] = c.nombreFormula;
        w.FormulaVal[2] = "\"Mayo\"";
        w.SortCampo1 = c.sort;
        ASSERT_TRUE(w.Carga()) << c.nombre;
        EXPECT_EQ(ui.Textos(), c.mensajes) << c.nombre;
        QStringList claves;
        ado::Recordset& rs = w.Paginas()->Filas();
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) claves << rs.Value(0).toString().trimmed();
        if (c.mensajes.isEmpty()) {
            EXPECT_EQ(claves, c.claves) << c.nombre;
        } else {
            claves.sort();
            EXPECT_EQ(claves.size(), 5) << c.nombre;   // unsorted, still the definition's own rows
        }
        // The headings as printed: the formulas by name in any case, the quotes of a text value gone.
        const QString pdf = test::CarpetaArtefactos() + "/preview-contrato.pdf";
        // The answer has to be queued before Imprime, which asks for the file name while it runs.
        ui.EligeArchivo(pdf);
        w.Imprime();
        const QString texto = TextoPDF(pdf);
        EXPECT_TRUE(texto.contains("Empresa")) << c.nombre;
        EXPECT_TRUE(texto.contains("Fijo")) << c.nombre;
        EXPECT_EQ(texto.contains("Mayo"), !c.periodo.isEmpty()) << c.nombre;
        EXPECT_FALSE(texto.contains("\"Mayo")) << c.nombre;
    }
    // The parameters are positional, so their order must follow the question marks: the
    // definition's 1.5 first, then the caller's 6.0.
    const rep::Consulta q = rep::ArmaConsulta(def, casos[2].extra, {});
    EXPECT_TRUE(q.sql.contains("WHERE (PZA.PZAVALOR > ?) AND (PZA.PZAVALOR < ?)")) << q.sql.toStdString();
    EXPECT_EQ(q.parametros, QVariantList({1.5, 6.0}));
}

TEST_F(Vista, NavigationZoomPrintAndExport) {
    for (int i = 0; i < 150; ++i)
        cnx.Execute("INSERT INTO PZA VALUES (?, ?, ?)", {QString("N%1").arg(i, 3, 10, QChar('0')), "Fila", i});
    PreviewCR9& w = Nueva();
    ASSERT_TRUE(w.Carga());
    const QSize cien = w.ImagenPagina().size();
    EXPECT_FALSE(w.cmdAnterior->isEnabled());
    w.cmdSiguiente->click();
    EXPECT_EQ(w.Pagina(), 2);
    w.cmdUltimo->click();
    const int ultima = w.Pagina();
    EXPECT_GE(ultima, 2);
    EXPECT_FALSE(w.cmdSiguiente->isEnabled());
    // A disabled button ignores click(), so the method is called directly to see that it stops at
    // the last page by itself.
    w.Siguiente();
    EXPECT_EQ(w.Pagina(), ultima);
    w.cmdPrimero->click();
    EXPECT_EQ(w.Pagina(), 1);
    // The level is looked up by its data value, so the test does not depend on the order of the
    // list.
    w.cboZoom->setCurrentIndex(w.cboZoom->findData(200));
    EXPECT_EQ(w.ImagenPagina().width(), cien.width() * 2);
    w.ImagenPagina().save(test::CarpetaArtefactos() + "/preview-zoom200.png");

    const QString pdf = test::CarpetaArtefactos() + "/preview-imprime.pdf";
    const QString tsv = test::CarpetaArtefactos() + "/preview-exporta.txt";
    // Removes the file of an earlier run, which could otherwise satisfy the check below even if
    // nothing were printed.
    QFile::remove(pdf);
    ui.EligeArchivo(pdf);
    w.cmdImprimir->click();
    EXPECT_TRUE(TextoPDF(pdf).contains("Empresa"));
    ui.EligeArchivo(tsv);
    w.cmdExportar->click();
    QFile f(tsv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One line of headings, the six rows of the fixture and the 150 added here.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).count('\n'), 1 + 6 + 150);
}

}  // namespace
}  // namespace kstr
