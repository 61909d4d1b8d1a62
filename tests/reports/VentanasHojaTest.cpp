// The sheet report windows and the export window on the main window with the sample sheet,
// driven offscreen: the page made in the data folder, shown, offered for mailing and deleted
// on closing; a non-numeric characteristic refused; the export's questions and path errors.
#include "mainwin/ApoyoHoja.h"

#include "core/sheet/RangoAnalisis.h"
#include "reports/Export.h"
#include "reports/ImpoArch.h"
#include "reports/Import.h"
#include "reports/RHoja.h"
#include "reports/RPareto.h"
#include "reports/RepoXSR.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace kstr {
namespace {

// Runs the sheet's report, export and import windows on a real main window with the sample sheet
// open. SetUp opens the sheet, and most tests then call SobreColumna to pick the characteristic
// and give ctx.RsHoja its rows. The windows take both from ctx and the main window. Display and
// mailing go through hooks that record paths or read the page, and questions are answered from ui.
// Results are checked in the files, the clipboard or the sheet's database.
class VentanasDeHoja : public test::HojaPrincipal {
protected:
    // The order matters: the base prepares ctx, the main window is built on it, the sheet window
    // is attached, and then the sheet opens. The column names are read from ctx.Hoja after that,
    // and the opening messages are dropped so that tests count just their own.
    void SetUp() override {
        test::HojaPrincipal::SetUp();
        w = std::make_unique<KSTRMain>(ctx);
        HojaVentana::Adjunta(*w, ctx);
        Abre(*w);
        ASSERT_TRUE(w->Table2->isVisible());
        ctx.ListaColumnas = NombresColumnas(ctx.SeleData.Columnas, ctx.Hoja);
        ui.Limpia();
    }
    // The clone comes from the window's recordset, so it is closed before the window is destroyed.
    void TearDown() override {
        if (ctx.RsHoja.IsOpen()) ctx.RsHoja.Close();
        w.reset();
    }
    // The grid on characteristic column `col` and the clone of its rows, as the menu does.
    void SobreColumna(int col) {
        // The characteristics start after the sheet's leading columns: column 1 becomes grid
        // column 6, which is DIAM in the sample.
        w->Table2->PonColumnaActual(col + 5);
        // A clone has its own cursor, so walking its rows does not move the grid's current row.
        ctx.RsHoja = w->Data2.Recordset().Clone();
    }
    // Reads without text mode, so CR LF pairs survive for the export test to split on. A file that
    // cannot be opened reads as an empty string.
    static QString Lee(const QString& ruta) {
        QFile f(ruta);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    std::unique_ptr<KSTRMain> w;
};

TEST_F(VentanasDeHoja, DataSheetPageIsMadeShownMailedAndDeletedOnClosing) {
    ado::Connection c;
    c.Open(ConnStr(ctx.Cnx, kJet4, ctx.Cnx.DirDatos + "F1/M1/P1.mdb"));
    // Puts markup characters into a comment; on the page a<b must come out as a&lt;b, with the
    // ampersand and the quotes escaped as well.
    c.Execute("UPDATE Datos SET BITACORA = ? WHERE N = 3", {"a<b & \"c\""});
    c.Close();
    SobreColumna(1);
    RHoja r(ctx, *w);
    r.chkBitacora->setChecked(true);
    QStringList vistos, enviados;
    r.Muestra = [&](const QString& p) { vistos << p; };
    r.Envia = [&](const QString& p) { enviados << p; };
    r.Preparar_Click();
    // The name is the window title plus the clock to the second, in the data folder.
    const QString esperado = ctx.Cnx.DirDatos + r.windowTitle() + ctx.Hora().Ahora().toString("_yyMMdd_hhmmss") + ".HTM";
    ASSERT_EQ(vistos, QStringList{esperado}) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(enviados, vistos);
    const QString html = Lee(esperado);
    EXPECT_TRUE(html.contains("a&lt;b &amp; &quot;c&quot;")) << html.left(3000).toStdString();
    EXPECT_TRUE(html.contains("<td width=200>DIAM</td>"));
    EXPECT_TRUE(html.trimmed().endsWith("</body></html>"));
    // A second page replaces the first; closing the window deletes it.
    ctx.RelojPropio = &reloj;
    // Page names differ by the second, so the clock has to move on; with equal names the first
    // path would still exist after the second run.
    reloj.Pausa(2, false);
    r.Preparar_Click();
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_FALSE(QFile::exists(vistos[0]));
    EXPECT_TRUE(QFile::exists(vistos[1]));
    r.close();
    EXPECT_FALSE(QFile::exists(vistos[1]));
}

TEST_F(VentanasDeHoja, MeansAndParetoPagesAndTheRefusedKind) {
    SobreColumna(1);
    {
        RepoXSR x(ctx, *w);
        QString vista;
        // The page is read inside the hook because its file goes when the window closes.
        x.Muestra = [&](const QString& p) { vista = Lee(p); };
        x.Envia = [](const QString&) {};
        x.Preparar_Click();
        EXPECT_TRUE(vista.contains("<tr class=alt><td>1</td>")) << ui.Textos().join("|").toStdString();
        EXPECT_TRUE(vista.contains("/DIAM</p>"));
    }
    {
        RPareto p(ctx, *w);
        p.ComboClave->setCurrentText("TURNO");
        // The range is typed as one text, and 1-15 must be split into 1 and 15.
        p.txtNivel->setText("1-15");
        QString vista;
        p.Muestra = [&](const QString& r) { vista = Lee(r); };
        p.Envia = [](const QString&) {};
        p.Preparar_Click();
        EXPECT_EQ(ctx.GrafParm.ParetoClave, "TURNO");
        EXPECT_EQ(ctx.GrafParm.NivelAgrupaIni, 1);
        EXPECT_EQ(ctx.GrafParm.NivelAgrupaFin, 15);
        // ... and kept in the chart settings file.
        KstrContexto otro(ui);
        // A fresh context shares just the folders, so the values it loads can have come from the
        // settings file alone.
        otro.Dir = ctx.Dir;
        ASSERT_TRUE(LeeConf(otro));
        EXPECT_EQ(otro.GrafParm.ParetoClave, "TURNO");
        EXPECT_EQ(otro.GrafParm.NivelAgrupaFin, 15);
        EXPECT_TRUE(vista.contains("<td>3</td><td class=left>")) << vista.toStdString();   // three shifts
        // Row 3 present and row 4 absent together fix the number of groups at three.
        EXPECT_FALSE(vista.contains("<td>4</td><td class=left>"));
    }
    // The attribute column of the sample is fine; a text characteristic is refused for 3 s.
    ctx.Hoja.Columnas[1].Anali = "L";
    RepoXSR x(ctx, *w);
    bool vista = false;
    x.Muestra = [&](const QString&) { vista = true; };
    // Envia is left unset, as the refusal comes before a page is shown or mailed.
    x.Preparar_Click();
    EXPECT_FALSE(vista);
    ASSERT_FALSE(ui.Mostrados.empty());
    EXPECT_EQ(ui.Mostrados.back().tipo, InteraccionGuion::Tipo::Temporal);
    EXPECT_EQ(ui.Mostrados.back().segundos, 3);
    EXPECT_TRUE(ui.Mostrados.back().texto.startsWith("DIAM\n"));
    // An empty path means that no page was made and none is left to delete.
    EXPECT_TRUE(x.RutaReporte.isEmpty());
}

TEST_F(VentanasDeHoja, ExportAsksBeforeReplacingAndKeepsTheWindowOnABadPath) {
    SobreColumna(1);
    const QString ruta = cat.Planta().Ruta("salida.txt");
    {
        // The block closes the file, so its old content is on disk before the export looks at it.
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        f.write("viejo");
    }
    Export e(ctx, *w);
    // Shown first, because whether the window stays open is judged by isVisible.
    e.show();
    e.optArchivo->setChecked(true);
    EXPECT_TRUE(e.txtArchivo->isEnabled());
    e.txtArchivo->setText(ruta);
    ui.Responde(Respuesta::No);
    e.Aceptar->click();
    EXPECT_EQ(Lee(ruta), "viejo");
    EXPECT_TRUE(e.isVisible());
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::YesNo | mb::Exclamation);
    ui.Limpia();
    ui.Responde(Respuesta::Yes);
    // Without the identification and N columns, just the four characteristics remain on each line.
    e.chkIdent->setChecked(false);
    e.chkN->setChecked(false);
    e.optSeparador[1]->setChecked(true);
    e.Aceptar->click();
    EXPECT_FALSE(e.isVisible());
    const QStringList filas = Lee(ruta).split("\r\n", Qt::SkipEmptyParts);
    // Guards the index below and makes sure that at least two data rows follow the heading, which
    // is the fifth line.
    ASSERT_GT(filas.size(), 6);
    EXPECT_EQ(filas[4], "\"DIAM\",\"LARGO\",\"PESO\",\"RAYAS\"");
    // Four fields give three commas; a decimal comma would raise the count.
    for (const QString& f : filas.mid(5)) EXPECT_EQ(f.count(','), 3) << f.toStdString();

    Export m(ctx, *w);
    m.show();
    m.optArchivo->setChecked(true);
    m.txtArchivo->setText(cat.Planta().Ruta("no/existe/salida.txt"));
    ui.Limpia();
    m.Aceptar->click();
    EXPECT_TRUE(m.isVisible());
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].contains("Export. ExportArchivo."));
    EXPECT_TRUE(ui.Textos()[0].contains("no/existe/salida.txt"));
    EXPECT_FALSE(QFile::exists(cat.Planta().Ruta("no/existe/salida.txt")));

    // The clipboard gets tab text.
    Export p(ctx, *w);
    p.show();
    // With no destination chosen, the export goes to the clipboard.
    p.Aceptar->click();
    const QString t = QApplication::clipboard()->text();
    EXPECT_TRUE(t.contains("\tDIAM\tLARGO\tPESO\tRAYAS\t")) << t.left(400).toStdString();
}

TEST_F(VentanasDeHoja, PasteOverFilledCellsWithoutTheRightCountsThemAndLogsTwice) {
    SobreColumna(1);
    ado::Recordset& rs = w->Data2.Recordset();
    rs.MoveFirst();
    w->Table2->Sincroniza();
    const qlonglong n = rs.Value("N").toLongLong();
    ctx.Poder.Captura = true;
    // Capture without modification lets the user fill empty cells but not change filled ones.
    ctx.Poder.Modifica = false;
    Import d(ctx, *w);
    EXPECT_TRUE(d.windowTitle().endsWith(" @DIAM")) << d.windowTitle().toStdString();
    EXPECT_TRUE(d.cmdPegar->isEnabled());
    // Row n holds DIAM and LARGO; the next row's PESO is emptied first, so one cell goes in.
    ado::Connection c;
    c.Open(ConnStr(ctx.Cnx, kJet4, ctx.Cnx.DirDatos + "F1/M1/P1.mdb"));
    c.Execute("UPDATE Datos SET PESO = NULL WHERE N = ?", {n + 1});
    // The first line aims at DIAM and LARGO of row n; the second skips two cells of row n+1 and
    // aims 7,5 at its PESO.
    d.txtTexto->setPlainText("1\t2\r\n\t\t7,5");
    d.Aceptar_Click();
    ASSERT_EQ(ui.Textos().size(), 1) << ui.Textos().join("|").toStdString();
    // Two cells in the first line and three in the second make 5. Four of them were already
    // filled, counting the two pasted blank, so one goes in.
    EXPECT_TRUE(ui.Textos()[0].startsWith("4 / 5 ")) << ui.Textos()[0].toStdString();
    EXPECT_EQ(test::FilasTexto(c, "SELECT PESO FROM Datos WHERE N = " + QString::number(n + 1)), QStringList{"7.5"});
    // Ordered by rowid, so the entry for the starting cell comes before the one with the result, 1
    // of 5 written.
    const QStringList log = test::FilasTexto(c, "SELECT ACCION FROM Log ORDER BY rowid");
    ASSERT_EQ(log.size(), 2) << log.join("|").toStdString();
    EXPECT_TRUE(log[0].endsWith(" N=" + QString::number(n) + " DIAM")) << log[0].toStdString();
    EXPECT_TRUE(log[1].contains(" N=" + QString::number(n + 1) + " PESO 1 / 5 ")) << log[1].toStdString();
}

TEST_F(VentanasDeHoja, FileImportAppendsTheOpenSheetsTwinAndNamesTheSheetWithoutALocalOne) {
    QTemporaryDir fuera;
    const QString hoja = ctx.Cnx.DirDatos + "F1/M1/P1.mdb";
    ado::Connection c;
    c.Open(ConnStr(ctx.Cnx, kJet4, hoja));
    const long antes = test::FilasTexto(c, "SELECT COUNT(*) FROM Datos")[0].toLong();
    // Closed before the file is copied, so the copies are taken from a sheet this test no longer
    // holds open.
    c.Close();
    for (const char* d : {"F1/M1", "F9/M1", "F1/M1/X"}) QDir().mkpath(fuera.filePath(d));
    ASSERT_TRUE(QFile::copy(hoja, fuera.filePath("F1/M1/P1.mdb")));
    ASSERT_TRUE(QFile::copy(hoja, fuera.filePath("F9/M1/P1.mdb")));
    ASSERT_TRUE(QFile::copy(hoja, fuera.filePath("F1/M1/X/P1.mdb")));
    ImpoArch d(ctx, *w);
    EXPECT_FALSE(d.Aceptar->isEnabled());
    d.txtCarpeta->setText(fuera.path());
    d.Examinar_Click();
    EXPECT_TRUE(d.Aceptar->isEnabled());
    // The copy one folder deeper, F1/M1/X, is not listed.
    EXPECT_EQ(d.Lista.size(), 2);
    d.Aceptar_Click();
    ASSERT_EQ(ui.Textos().size(), 1);
    const QStringList lineas = ui.Textos()[0].split('\n');
    ASSERT_EQ(lineas.size(), 2) << ui.Textos()[0].toStdString();
    EXPECT_TRUE(ui.Textos()[0].contains(QString::number(antes) + " ")) << ui.Textos()[0].toStdString();
    EXPECT_TRUE(ui.Textos()[0].contains("F9/M1/P1.mdb")) << ui.Textos()[0].toStdString();
    c.Open(ConnStr(ctx.Cnx, kJet4, hoja));
    // Count and highest N are equal and the lowest is 1: with 10 rows before, the text would be
    // 20|1|20.
    EXPECT_EQ(test::FilasTexto(c, "SELECT COUNT(*), MIN(N), MAX(N) FROM Datos"),
              QStringList{QString("%1|1|%1").arg(2 * antes)});
    // Renumbered by date: N follows the dates.
    EXPECT_EQ(test::FilasTexto(c, "SELECT COUNT(*) FROM Datos a JOIN Datos b ON b.N = a.N + 1 WHERE b.FECHA < a.FECHA"),
              QStringList{"0"});
    // The grid shows the rows again.
    EXPECT_EQ(w->Data2.Recordset().RecordCount(), 2 * antes);
}

}  // namespace
}  // namespace kstr
