// The text report preview on a sample plant: page settings kept per title in INFORME, zoom
// levels, pages by keys, printing read back with pdftotext, exports and their hand-off, the
// disabled buttons and a report file that cannot be read.
#include "core/settings/InitIdioma.h"
#include "mainwin/Contexto.h"
#include "platform/Texto.h"
#include "platform/ado/Recordset.h"
#include "reports/Preview.h"
#include "reports/PreviewProc.h"
#include "support/CatalogoPrueba.h"
#include "support/Planta.h"

#include <QCheckBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace kstr {
namespace {

// Prepares a plant with a report file of known layout, opens previews on it and reads the results
// back from outside the window: settings from the INFORME table, printed pages through pdftotext,
// exports from a temporary folder.
class VistaPrevia : public ::testing::Test {
protected:
    VistaPrevia() : ctx(ui) {
        ctx.Cnx = cat.Cnx();
        ctx.Dir.DirPrograma = cat.Planta().Dir();
        ctx.Dir.DirParam = cat.Planta().Zul();
        ctx.Dir.DirCCC = cat.Planta().Dir() + "CCC/";
        InitIdioma(cat.Planta().Zul(), "KT", ctx.Lang, ui);
        // Two pages of two horizontal pages (the second one's text in columns 181 on).
        reporte = cat.Planta().Ruta("ADM1234");
        QStringList l = {"[FONTNAME=Courier New]", "[FONTSIZE=10]", "!", "@", "@", "EMPRESA"};
        // Padding to 180 puts "lejos" at column 181. At 90 columns a sheet, horizontal page A
        // holds "Renglon", B (columns 91 to 180) is blank and C holds "lejos". With EMPRESA there
        // are 71 lines, two pages at 40 lines each.
        for (int i = 1; i <= 70; ++i) l << QString("Renglon %1").arg(i).leftJustified(180) + QString("lejos %1").arg(i);
        GrabaArchivo(reporte, A1252(l.join("\r\n") + "\r\n"));
    }
    std::unique_ptr<Preview> Abre(const QString& titulo = "Reporte de prueba", int renglones = 40, int columnas = 90) {
        auto p = std::make_unique<Preview>(ctx);
        // The members are the window's input and have to be set before Carga, which reads the
        // report and the settings kept for the title.
        p->PrevTit = titulo;
        p->PrevGlp = reporte;
        p->PrevRxH = renglones;
        p->PrevCxH = columnas;
        p->Documentos = docs.path();
        p->resize(1000, 800);
        p->Carga();
        return p;
    }
    // The INFORME row of a title: margin, lines, characters; empty without one.
    std::vector<double> Fila(const QString& titulo) {
        // A connection of its own reads what is stored in the database, not what a window still
        // holds in memory.
        ado::Connection c;
        c.Open(ctx.Cnx.StrCnxWork);
        ado::Recordset rs;
        // The title is cut to 50 characters because the row is kept under that much of it.
        rs.Open("SELECT Margen, Rens, Cols FROM INFORME WHERE TITULO = ?", c, {titulo.left(50)});
        if (rs.Eof()) return {};
        return {rs.Value(0).toDouble(), rs.Value(1).toDouble(), rs.Value(2).toDouble()};
    }
    QString Texto(const QString& pdf) {
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        // A tool that is absent or hangs fails the test here, before its empty text is compared.
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    test::CatalogoPrueba cat;
    InteraccionGuion ui;
    KstrContexto ctx;
    QString reporte;
    QTemporaryDir docs;
};

TEST_F(VistaPrevia, TheFirstUseOfATitleKeepsItsRowAndLaterRunsTakeIt) {
    // The title has 62 characters, so the stored key ends inside the word "semana" and the tail is
    // not part of it.
    const QString titulo = "Reporte de tonelaje por turno y por maquina, semana 51 de 2026";
    EXPECT_TRUE(Fila(titulo).empty());
    {
        // No row exists yet, so the caller's 66 lines and 90 characters are taken, with a margin
        // of 3 that the test does not supply.
        auto p = Abre(titulo, 66, 90);
        EXPECT_EQ(p->Conf().margen, 3);
        EXPECT_EQ(p->Conf().renglones, 66);
        EXPECT_EQ(p->Conf().columnas, 90);
        p->spinFilas->setValue(50);
        // Closing with reject() does not discard the change: the 50 lines set above must be in the
        // row afterwards. The later block shows the same for accept().
        p->reject();
    }
    EXPECT_EQ(Fila(titulo), (std::vector<double>{3, 50, 90}));
    // A caption that agrees in its first 50 characters shares the row; the caller's values
    // no longer count.
    {
        // The 25 lines and 115 characters passed here must lose against the stored 50 and 90.
        auto p = Abre(titulo.left(50) + " (copia)", 25, 115);
        EXPECT_EQ(p->Conf().renglones, 50);
        EXPECT_EQ(p->Conf().columnas, 90);
        p->spinMargen->setValue(7);
        p->accept();
    }
    EXPECT_EQ(Fila(titulo), (std::vector<double>{7, 50, 90}));
    ado::Connection c;
    c.Open(ctx.Cnx.StrCnxWork);
    ado::Recordset rs;
    // Counting by the common beginning shows that the second caption updated the row and did not
    // add one.
    rs.Open("SELECT COUNT(*) FROM INFORME WHERE TITULO LIKE 'Reporte de tonelaje%'", c);
    EXPECT_EQ(rs.Value(0).toInt(), 1);
}

// Clicks through the zoom levels in a real window, then checks the layout function alone. Portrait
// goes 2, 3, 1 and back to 2; landscape has just two levels, 2 and 1.
TEST_F(VistaPrevia, ZoomLevelsCycleByOrientation) {
    struct Caso {
        QPageLayout::Orientation o;
        std::vector<int> niveles;
    } casos[] = {{QPageLayout::Portrait, {2, 3, 1, 2}}, {QPageLayout::Landscape, {2, 1, 2}}};
    for (const Caso& c : casos) {
        Preview p(ctx);
        p.PrevTit = "Zoom";
        p.PrevGlp = reporte;
        // The orientation decides the cycle and the proportions of the sheet, so it is set before
        // Carga.
        p.Orientacion = c.o;
        p.resize(1000, 800);
        p.Carga();
        p.show();
        // The simulated clicks need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
        // The starting level is recorded before any click, which is why the loop below begins at 1
        // and clicks once less than there are levels.
        std::vector<int> vistos{p.NivelZoom()};
        std::vector<QSize> tamanos{p.ImagenPagina().size()};
        for (size_t i = 1; i < c.niveles.size(); ++i) {
            QTest::mouseClick(p.cmdZoom, Qt::LeftButton);
            vistos.push_back(p.NivelZoom());
            tamanos.push_back(p.ImagenPagina().size());
        }
        EXPECT_EQ(vistos, c.niveles);
        // The sheet keeps the proportions of a letter page at every level.
        for (const QSize& s : tamanos) {
            const double r = double(s.height()) / s.width();
            // A letter sheet gives 11 / 8.5, about 1.294, upright and 0.773 lying. The tolerance
            // absorbs the rounding to whole pixels.
            EXPECT_NEAR(r, c.o == QPageLayout::Portrait ? 11 / 8.5 : 8.5 / 11, 0.02);
        }
        p.reject();
    }
    // The layouts: the whole sheet fits the frame; wider levels need pan bars.
    const QSize v(1000, 800);
    // The same level number means different things by orientation: the whole sheet is level 1 in
    // portrait and level 2 in landscape.
    const vista::Acomodo a1 = vista::ZoomAcomoda(1, false, v), a2 = vista::ZoomAcomoda(2, false, v),
                         a3 = vista::ZoomAcomoda(3, false, v), l1 = vista::ZoomAcomoda(1, true, v),
                         l2 = vista::ZoomAcomoda(2, true, v);
    EXPECT_EQ(a1.imagen, a1.marco.size());
    EXPECT_FALSE(a1.panVertical || a1.panHorizontal);
    EXPECT_EQ(a2.imagen.width(), a2.marco.width());
    EXPECT_TRUE(a2.panVertical && !a2.panHorizontal);
    EXPECT_NEAR(a3.imagen.width(), 1.33 * a3.marco.width(), 1);
    EXPECT_TRUE(a3.panVertical && a3.panHorizontal);
    EXPECT_NEAR(l1.imagen.width(), 1.4 * l1.marco.width(), 1);
    EXPECT_EQ(l2.imagen, l2.marco.size());
    // The image exceeds the frame by 300 pixels and the bar spreads them over six steps: position
    // 3 moves it by 300 * 3 / 6 = 150, position 6 by all 300. The offset is negative because the
    // image slides up or left.
    EXPECT_EQ(vista::Desplazamiento(1300, 1000, 0), 0);
    EXPECT_EQ(vista::Desplazamiento(1300, 1000, 3), -150);
    EXPECT_EQ(vista::Desplazamiento(1300, 1000, 6), -300);
}

TEST_F(VistaPrevia, KeysMoveThroughPagesAndHorizontalPages) {
    auto p = Abre();
    p->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.get()));
    // The layout holds just the sheet on show, labelled with the page number and the letter of the
    // horizontal page.
    ASSERT_EQ(p->Maqueta().hojas.size(), 1u);
    EXPECT_EQ(p->Maqueta().hojas[0].etiqueta, "P.1A");
    EXPECT_EQ(p->cmdPagina->text(), "1A");
    // For a person to look at: the window at its first zoom level, and the sheet alone.
    ASSERT_TRUE(p->grab().toImage().save(test::CarpetaArtefactos() + "/preview.png"));
    ASSERT_TRUE(p->ImagenPagina().save(test::CarpetaArtefactos() + "/preview-hoja.png"));
    p->VScrollPag->setFocus();
    QTest::keyClick(p->VScrollPag, Qt::Key_Down);
    EXPECT_EQ(p->Pagina(), 2);
    EXPECT_EQ(p->cmdPagina->text(), "2A");
    ASSERT_EQ(p->Maqueta().hojas.size(), 1u);
    EXPECT_EQ(p->Maqueta().hojas[0].etiqueta, "P.2A");
    // The second horizontal page has no text: it is empty, the third holds "lejos".
    p->HScrollPag->setFocus();
    // The position moves on to 2B although nothing is drawn there; blank horizontal pages are not
    // skipped on screen as they are in print.
    QTest::keyClick(p->HScrollPag, Qt::Key_Right);
    EXPECT_EQ(p->cmdPagina->text(), "2B");
    EXPECT_TRUE(p->Maqueta().hojas.empty());
    QTest::keyClick(p->HScrollPag, Qt::Key_Right);
    ASSERT_EQ(p->Maqueta().hojas.size(), 1u);
    EXPECT_EQ(p->Maqueta().hojas[0].etiqueta, "P.2C");
    // Beyond the last page: an empty sheet.
    p->VScrollPag->setFocus();
    // The 71 lines end on page 2. Going past them is allowed and gives an empty sheet without a
    // message.
    QTest::keyClick(p->VScrollPag, Qt::Key_Down);
    EXPECT_TRUE(p->Maqueta().hojas.empty());
    EXPECT_TRUE(ui.Textos().isEmpty());
    p->reject();
}

TEST_F(VistaPrevia, PrintingAllPutsEveryPageIntoOnePdfAndOtherwiseTheShownOne) {
    auto p = Abre();
    const QString todo = cat.Planta().Dir() + "todo.pdf", una = cat.Planta().Dir() + "una.pdf";
    ui.EligeArchivo(todo);
    p->Imprime_Click();
    ASSERT_TRUE(QFile::exists(todo));
    const QString t = Texto(todo);
    qsizetype desde = 0;
    // Each search starts at the previous hit, so the labels must appear in this order. The blank B
    // pages are not in the list because they are not printed.
    for (const QString e : {"P.1A", "P.1C", "P.2A", "P.2C"}) {
        const qsizetype i = t.indexOf(e, desde);
        EXPECT_GE(i, 0) << e.toStdString() << " in order";
        // The maximum keeps the last good position when a label is missing and indexOf returns -1.
        desde = std::max(desde, i);
    }
    EXPECT_TRUE(t.contains("EMPRESA") && t.contains("Renglon 70") && t.contains("lejos 70"));
    // The text tool ends each page with a form feed, so counting them counts the sheets.
    EXPECT_EQ(t.count('\f'), 4) << "one sheet a drawn horizontal page";

    p->chkTodo->setChecked(false);
    // Page 1, third horizontal page: the sheet labelled P.1C.
    p->IrA(1, 3);
    ui.EligeArchivo(una);
    p->Imprime_Click();
    const QString u = Texto(una);
    EXPECT_TRUE(u.contains("P.1C"));
    EXPECT_FALSE(u.contains("P.1A") || u.contains("P.2A"));
    EXPECT_EQ(u.count('\f'), 1);
    EXPECT_TRUE(ui.Textos().isEmpty());
    p->reject();
}

TEST_F(VistaPrevia, ExportWritesIntoTheDocumentsFolderAndHandsTheFileOn) {
    QStringList entregados;
    ctx.AbreMail = [&](const QString& a) { entregados << a; };
    auto p = Abre();
    // A name without a folder lands in the documents folder, and the extension is appended even if
    // the name has one already, hence x.txt.XLS.
    ui.Escribe("x.txt");
    QTest::mouseClick(p->cmdExcel, Qt::LeftButton);
    const QString xls = docs.path() + "/x.txt.XLS";
    ASSERT_TRUE(QFile::exists(xls));
    EXPECT_EQ(LeeArchivo(xls), rep::TextoTabulado(reporte));
    EXPECT_EQ(entregados, QStringList{xls});
    // The prompt offered the default name in the documents folder.
    ASSERT_FALSE(ui.Mostrados.empty());
    EXPECT_EQ(ui.Mostrados.back().texto, ctx.Lang.T(10, 64));

    // An answer with a full path is used as it stands, apart from the added extension.
    ui.Escribe(docs.path() + "/informe");
    QTest::mouseClick(p->cmdTexto, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(docs.path() + "/informe.TXT"));
    EXPECT_EQ(entregados.size(), 2);
    // An empty answer or a cancel end the export.
    ui.Escribe("");
    // The argument chooses the format, 0 for .XLS and 1 for .TXT. Neither an empty answer nor a
    // cancel may reach the mail hand-off, so the count stays at two.
    p->Exporta_Click(0);
    ui.CancelaEntrada();
    p->Exporta_Click(1);
    EXPECT_EQ(entregados.size(), 2);
    // Without a mail window the export ends with the file.
    ctx.AbreMail = nullptr;
    ui.Escribe("sin-correo");
    p->Exporta_Click(0);
    EXPECT_TRUE(QFile::exists(docs.path() + "/sin-correo.XLS"));
    p->reject();

    EXPECT_EQ(vista::ArchivoExporta("a.xls", "/d", true), "/d/a.xls.XLS");
    EXPECT_EQ(vista::ArchivoExporta("/otra/a", "/d", false), "/otra/a.TXT");
}

// No answer is scripted: in this mode the export takes its default name from the language texts,
// writes the .TXT file, hands it on and closes the window. The caller sets no page size, so the
// row ends up with 66 lines and 90 characters.
TEST_F(VistaPrevia, InAutoModeItExportsHandsOnAndClosesByItself) {
    QStringList entregados;
    ctx.AbreMail = [&](const QString& a) { entregados << a; };
    Preview p(ctx);
    p.PrevTit = "Automatico";
    p.PrevGlp = reporte;
    p.Modo = "AUTO";
    p.Documentos = docs.path();
    p.Muestra();   // returns once the window has closed itself
    const QString txt = docs.path() + "/" + ctx.Lang.T(11, 64) + ".TXT";
    EXPECT_EQ(entregados, QStringList{txt});
    EXPECT_EQ(LeeArchivo(txt), rep::TextoTabulado(reporte));
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(Fila("Automatico"), (std::vector<double>{3, 66, 90}));
    EXPECT_TRUE(ui.Textos().isEmpty());
}

TEST_F(VistaPrevia, PrintOffAndExportOffDisableTheirButtons) {
    struct Caso {
        bool printOff, exportOff;
    } casos[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    // All four combinations run, since printing and exporting are switched independently and both
    // export buttons follow the one flag.
    for (const Caso& c : casos) {
        Preview p(ctx);
        p.PrevTit = "Botones";
        p.PrevGlp = reporte;
        p.PrintOff = c.printOff;
        p.ExportOff = c.exportOff;
        p.Documentos = docs.path();
        p.Carga();
        EXPECT_EQ(p.cmdImprime->isEnabled(), !c.printOff);
        EXPECT_EQ(p.cmdExcel->isEnabled(), !c.exportOff);
        EXPECT_EQ(p.cmdTexto->isEnabled(), !c.exportOff);
        p.reject();
    }
}

TEST_F(VistaPrevia, AReportFileThatCannotBeReadIsToldAndThePreviewStaysOpen) {
    Preview p(ctx);
    p.PrevTit = "Falta";
    p.PrevGlp = cat.Planta().Dir() + "no-existe";
    p.Documentos = docs.path();
    p.Carga();
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    // Stops the test if nothing was told, because the next lines index the first message.
    ASSERT_FALSE(ui.Textos().isEmpty());
    EXPECT_TRUE(ui.Textos()[0].startsWith("Preview. FiletoSalida."));
    EXPECT_TRUE(ui.Textos()[0].contains("no-existe"));
    EXPECT_TRUE(p.isVisible());
    // An export of it writes nothing and hands nothing on.
    bool entregado = false;
    ctx.AbreMail = [&](const QString&) { entregado = true; };
    // Clears the message of the failed load, so the last text checked below can only come from the
    // export.
    ui.Limpia();
    ui.Escribe("nada");
    p.Exporta_Click(0);
    EXPECT_FALSE(QFile::exists(docs.path() + "/nada.XLS"));
    EXPECT_FALSE(entregado);
    EXPECT_TRUE(ui.Textos().last().startsWith("Preview. FiletoExcel."));
    p.reject();
}

}  // namespace
}  // namespace kstr
