// The print layout dialog on a plant folder: typed values limited by the drawing of the sheet
// and stored as the boxes then hold them, KTIMPRE.ZUL written value by value, the current
// cell rule, a failed write, the printer set-up, and real keys on the offscreen window.
#include "core/settings/Configuracion.h"
#include "core/settings/InitIdioma.h"
#include "mainwin/Contexto.h"
#include "platform/Disco.h"
#include "platform/Texto.h"
#include "reports/Dialimpr.h"
#include "support/Planta.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kstr {
namespace {

using impre::Campo;

// Runs the dialog on a temporary plant folder. Messages shown through ctx land in ui, where a test
// can read them back, and the layout starts from the plant's own KTIMPRE.ZUL.
class DialogoImpre : public ::testing::Test {
protected:
    DialogoImpre() : ctx(ui) {
        // The folders must be in place before the dialog is built. ctx.ParamImpre is filled here
        // by the same reader that a later test uses on the file the dialog wrote.
        ctx.Dir.DirPrograma = planta.Dir();
        ctx.Dir.DirParam = planta.Zul();
        InitIdioma(planta.Zul(), "KT", ctx.Lang, ui);
        LeeParamImpre(Ruta(), ctx.ParamImpre);
    }
    QString Ruta() const { return planta.Zul() + "KTIMPRE.ZUL"; }
    // The closing line break leaves an empty string at the end of the split, which is dropped, so
    // fifteen values give fifteen items. An empty value in the middle would stay and still be
    // counted.
    QStringList Lineas() const {
        QString t = Desde1252(LeeArchivo(Ruta()));
        QStringList l = t.split("\r\n");
        if (!l.isEmpty() && l.back().isEmpty()) l.removeLast();
        return l;
    }

    // ui stands before ctx because ctx is constructed from it and members are built in declaration
    // order.
    test::PlantaTemporal planta;
    InteraccionGuion ui;
    KstrContexto ctx;
};

// Limita corrects the texts inside the Diseno and also returns the boxes in inches, so each case
// checks both results of one call.
TEST(DisenoImpre, TheSheetLimitsTypedValuesAndWritesThemBack) {
    // cell: height, top, width, left as typed -> as the drawing leaves them.
    struct Caso {
        const char* nombre;
        // A size is held to 20..100 and an offset to 0..(100 - size), so the size wins: 90 with 30
        // gives 10, and width 60 with left 70 gives 40. Text that is no number ends at the lowest
        // value, 20 or 0.
        impre::CeldaTextos tecleado, limitado;
    } casos[] = {
        {"inside the sheet", {"50", "0", "100", "0", "1"}, {"50", "0", "100", "0", "1"}},
        {"too low a height", {"10", "0", "100", "0", "1"}, {"20", "0", "100", "0", "1"}},
        {"height and top beyond the sheet", {"90", "30", "100", "0", "1"}, {"90", "10", "100", "0", "1"}},
        {"width and left beyond the sheet", {"50", "0", "60", "70", "2"}, {"50", "0", "60", "40", "2"}},
        {"over 100 and negative", {"150", "-5", "250", "90", "1"}, {"100", "0", "100", "0", "1"}},
        {"not numbers", {"x", "", "abc", "?", "1"}, {"20", "0", "20", "0", "1"}},
    };
    for (const Caso& c : casos) {
        impre::Diseno d;
        d.graficas = 1;
        d.celdas[1] = c.tecleado;
        const auto cajas = impre::Limita(d);
        // The box is read by index below, so a wrong count has to stop the test here.
        ASSERT_EQ(cajas.size(), 1u);
        EXPECT_EQ(d.celdas[1].alto, c.limitado.alto) << c.nombre;
        EXPECT_EQ(d.celdas[1].arriba, c.limitado.arriba) << c.nombre;
        EXPECT_EQ(d.celdas[1].ancho, c.limitado.ancho) << c.nombre;
        EXPECT_EQ(d.celdas[1].izquierda, c.limitado.izquierda) << c.nombre;
        EXPECT_EQ(d.celdas[1].grosor, c.limitado.grosor) << c.nombre;
        // The box stays inside the quarter-inch border of the sheet.
        EXPECT_GE(cajas[0].caja.left(), 0.25 - 1e-9);
        // The sheet is 8.5 by 11 inches, which puts the far edges at 8.25 and 10.75. The 1e-9
        // allows for floating-point rounding.
        EXPECT_LE(cajas[0].caja.bottom(), 11 - 0.25 + 1e-9) << c.nombre;
        EXPECT_LE(cajas[0].caja.right(), 8.5 - 0.25 + 1e-9) << c.nombre;
    }
    // Height 90 with top 30: the box from 10 % to 100 % of the 10.5 inches inside the border.
    impre::Diseno d;
    // The cell count keeps its default here, and cajas[0] is read next, so that default must give
    // at least one cell.
    d.celdas[1] = {"90", "30", "100", "0", "1"};
    const auto cajas = impre::Limita(d);
    EXPECT_NEAR(cajas[0].caja.top(), 0.25 + 0.1 * 10.5, 1e-9);
    EXPECT_NEAR(cajas[0].caja.bottom(), 0.25 + 10.5, 1e-9);
    ParamImpreRec p;
    // Acepta runs after Limita and therefore stores the corrected top of 10, not the typed 30.
    impre::Acepta(d, p);
    EXPECT_EQ(p.MargSup[1], 10);

    // Redibuja tells whether a text is already good enough to redraw with: sizes from 20 to 100
    // and offsets from 0 to 80. A height of "10" on the way to "100" causes no redraw, so it isn't
    // turned into 20 while being typed.
    struct Redibujo {
        Campo campo;
        const char* texto;
        bool redibuja;
    } redibujos[] = {{Campo::Alto, "10", false},     {Campo::Alto, "20", true},     {Campo::Alto, "100", true},
                     {Campo::Ancho, "101", false},   {Campo::Arriba, "0", true},    {Campo::Arriba, "80", true},
                     {Campo::Izquierda, "81", false}, {Campo::Izquierda, "-1", false}, {Campo::Grosor, "3", false}};
    for (const Redibujo& r : redibujos) EXPECT_EQ(impre::Redibuja(r.campo, r.texto), r.redibuja) << r.texto;
}

TEST(DisenoImpre, StandardArrangementsOfOneToFourCells) {
    // Values are whole percentages, so three cells take 33 each at 0, 33 and 66 and leave 1 % free
    // at the foot. Four cells go row by row: the second is to the right of the first, the third
    // below it.
    const std::vector<std::vector<impre::CeldaTextos>> esperado = {
        {{"100", "0", "100", "0", "1"}},
        {{"50", "0", "100", "0", "1"}, {"50", "50", "100", "0", "1"}},
        {{"33", "0", "100", "0", "1"}, {"33", "33", "100", "0", "1"}, {"33", "66", "100", "0", "1"}},
        {{"50", "0", "50", "0", "1"}, {"50", "0", "50", "50", "1"}, {"50", "50", "50", "0", "1"}, {"50", "50", "50", "50", "1"}},
    };
    for (int n = 1; n <= 4; ++n) {
        impre::Diseno d;
        // The view and the line width start at other values to show that Arreglo puts both back to
        // 1.
        d.vista = 3;
        d.celdas[1].grosor = "4";
        impre::Arreglo(d, n);
        EXPECT_EQ(d.graficas, n);
        EXPECT_EQ(d.vista, 1);
        for (int i = 1; i <= n; ++i) {
            // The expected table counts from 0 while the cells of a Diseno count from 1.
            const impre::CeldaTextos& e = esperado[size_t(n - 1)][size_t(i - 1)];
            const impre::CeldaTextos& c = d.celdas[size_t(i)];
            EXPECT_EQ(QStringList({c.alto, c.arriba, c.ancho, c.izquierda, c.grosor}),
                      QStringList({e.alto, e.arriba, e.ancho, e.izquierda, e.grosor}))
                << n << " cells, cell " << i;
        }
    }
}

TEST_F(DialogoImpre, TwoCellsInBlackAndWhiteAreFifteenValuesOneALine) {
    Dialimpr d(ctx);
    EXPECT_EQ(d.windowTitle(), ctx.Lang.T(0, 14));
    EXPECT_EQ(d.Aceptar->text(), ctx.Lang.T(0, 2));
    // Index 1 means two cells. The handler is called directly, so the test doesn't rely on
    // setCurrentIndex setting it off.
    d.ComboGraficas->setCurrentIndex(1);
    d.ComboGraficas_Click();
    EXPECT_TRUE(d.optCelda[2]->isEnabled());
    EXPECT_FALSE(d.optCelda[3]->isEnabled());
    d.optColor[0]->setChecked(true);
    d.chkAvanzar->setChecked(true);
    d.Aceptar_Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Two leading values, five for each of the two cells (height, top, width, left, line width)
    // and three closing settings: 2 + 2 * 5 + 3 = 15.
    EXPECT_EQ(Lineas(), QString("2,1,50,0,100,0,1,50,50,100,0,1,-1,0,0").split(','));
    // The program reads back what it wrote.
    ParamImpreRec leido;
    // Read into a fresh record, so the values checked come from the file and not from
    // ctx.ParamImpre.
    LeeParamImpre(Ruta(), leido);
    EXPECT_EQ(leido.Graficas, 2);
    EXPECT_TRUE(leido.Avanzar);
    EXPECT_EQ(leido.MargSup[2], 50);
    EXPECT_TRUE(leido.ColorByN);
    EXPECT_FALSE(leido.ColorBG);
}

TEST_F(DialogoImpre, TypedValuesAreLimitedAtTheNextRedrawAndStoredSo) {
    Dialimpr d(ctx);
    d.ComboGraficas->setCurrentIndex(1);
    d.ComboGraficas_Click();
    // The boxes are indexed by cell from 1, then by field from 0: height, top, width, left, line
    // width.
    QLineEdit* alto = d.txt[1][0];
    QLineEdit* arriba = d.txt[1][1];
    // Height 10 is left as typed: no redraw.
    alto->setText("10");
    EXPECT_EQ(alto->text(), "10");
    // Cell 1's top of 30 redraws: the height becomes 20.
    arriba->setText("30");
    // A redraw limits the cell's other boxes too, not just the one that set it off. With the
    // height at 20, a top of 30 still fits.
    EXPECT_EQ(alto->text(), "20");
    EXPECT_EQ(arriba->text(), "30");
    // Height 90 with top 30 is drawn with top 10.
    alto->setText("90");
    // 90 + 30 passes 100, so the top gives way to 100 - 90 = 10.
    EXPECT_EQ(arriba->text(), "10");
    d.Aceptar_Click();
    const QStringList l = Lineas();
    ASSERT_EQ(l.size(), 15);
    // Items 2 to 6 are cell 1, after the two leading values.
    EXPECT_EQ(l.mid(2, 5), QStringList({"90", "10", "100", "0", "1"}));
    EXPECT_EQ(ctx.ParamImpre.Alto[1], 90);
    EXPECT_EQ(ctx.ParamImpre.MargSup[1], 10);
}

TEST_F(DialogoImpre, ChangingTheCountStartsANewSheetAndSavingAsItWasKeepsTheCell) {
    // The dialog takes its starting layout from ctx.ParamImpre, so the state is set there and not
    // in the file.
    ctx.ParamImpre.Graficas = 2;
    ctx.ParamImpre.CeldaActual = 1;
    {
        Dialimpr d(ctx);
        d.Aceptar_Click();
    }
    // With the count unchanged the current cell survives, and the next one to use is 2.
    EXPECT_EQ(ctx.ParamImpre.CeldaActual, 1);
    EXPECT_EQ(SiguienteCelda(ctx.ParamImpre).celda, 2);
    {
        Dialimpr d(ctx);
        d.ComboGraficas->setCurrentIndex(2);
        d.ComboGraficas_Click();
        d.Aceptar_Click();
    }
    EXPECT_EQ(ctx.ParamImpre.Graficas, 3);
    // A new count puts the current cell back to 0, which makes cell 1 the next.
    EXPECT_EQ(ctx.ParamImpre.CeldaActual, 0);
    EXPECT_EQ(SiguienteCelda(ctx.ParamImpre).celda, 1);
    // Closing without OK changes nothing.
    const QByteArray antes = LeeArchivo(Ruta());
    {
        Dialimpr d(ctx);
        d.ComboGraficas->setCurrentIndex(0);
        // This changes the design held by the dialog. The record and the file are written on OK,
        // so reject leaves both as they were.
        d.ComboGraficas_Click();
        d.reject();
    }
    EXPECT_EQ(ctx.ParamImpre.Graficas, 3);
    EXPECT_EQ(LeeArchivo(Ruta()), antes);
}

TEST_F(DialogoImpre, AFailedWriteIsToldAndLeavesTheOldFileWhole) {
    const QByteArray antes = LeeArchivo(Ruta());
    Dialimpr d(ctx);
    d.ComboGraficas->setCurrentIndex(3);
    d.ComboGraficas_Click();
    // A limit of 0 makes the write fail. It is set through a free function and outlives the
    // dialog's call, so -1 lifts it before the checks.
    disco::LimitaEscritura(0);
    d.Aceptar_Click();
    disco::LimitaEscritura(-1);
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("Dialimpr. Aceptar_Click.")) << ui.Textos()[0].toStdString();
    EXPECT_TRUE(ui.Textos()[0].contains("KTIMPRE.ZUL"));
    EXPECT_EQ(LeeArchivo(Ruta()), antes);
    EXPECT_TRUE(TemporalesDeGrabacion(planta.Zul()).isEmpty());
    // The dialog must not report Accepted after a failed write, or its caller would take the
    // layout as stored.
    EXPECT_NE(d.result(), QDialog::Accepted);
}

TEST_F(DialogoImpre, ThePrinterSetUpTurnsTheSheetAndCancelChangesNothing) {
    QPageLayout::Orientation o = QPageLayout::Portrait;
    Dialimpr d(ctx, &o);
    EXPECT_GT(d.Imagen().height(), d.Imagen().width());
    // The set-up is a replaceable function, so no printer dialog opens. An empty optional means
    // cancelled; a value is the chosen orientation, which the dialog passes back through the
    // pointer to o.
    d.PreparaImpresora = [](QPageLayout::Orientation) { return std::optional<QPageLayout::Orientation>(); };
    d.BImpresora_Click();
    EXPECT_EQ(o, QPageLayout::Portrait);
    d.PreparaImpresora = [](QPageLayout::Orientation) { return std::optional(QPageLayout::Landscape); };
    d.BImpresora_Click();
    EXPECT_EQ(o, QPageLayout::Landscape);
    EXPECT_GT(d.Imagen().width(), d.Imagen().height());
}

TEST_F(DialogoImpre, KeysOnTheWindowChooseCellsAndStore) {
    Dialimpr d(ctx);
    d.show();
    // isVisible and the key events below need a window that is really shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // The list by keys: two cells.
    d.ComboGraficas->setFocus();
    // Home first, so that Down ends on two cells whatever count the plant's file holds.
    QTest::keyClick(d.ComboGraficas, Qt::Key_Home);
    QTest::keyClick(d.ComboGraficas, Qt::Key_Down);
    EXPECT_EQ(d.ComboGraficas->currentText(), "2");
    EXPECT_TRUE(d.optCelda[2]->isEnabled());
    // Cell 2 chosen: its boxes shown, the sheet drawn with it dark.
    QTest::mouseClick(d.optCelda[2], Qt::LeftButton);
    EXPECT_TRUE(d.txt[2][0]->isVisible());
    EXPECT_FALSE(d.txt[1][0]->isVisible());
    const QImage& img = d.Imagen();
    // Two cells lie one above the other, so three quarters of the way down is the middle of cell
    // 2, and one quarter is the middle of cell 1.
    EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() * 3 / 4), QColor(128, 128, 128));
    EXPECT_NE(img.pixelColor(img.width() / 2 + 1, img.height() / 4 + 1), QColor(128, 128, 128));
    // A line width typed into cell 2.
    d.txt[2][4]->setFocus();
    // With the old text selected, the typed 3 replaces it instead of being added to it.
    d.txt[2][4]->selectAll();
    QTest::keyClicks(d.txt[2][4], "3");
    QTest::keyClick(d.Aceptar, Qt::Key_Space);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(ctx.ParamImpre.Grosor[2], 3);
    // Two leading values, five of cell 1 and four of cell 2 come before the line width of cell 2:
    // 2 + 5 + 4 = 11.
    EXPECT_EQ(Lineas().at(11), "3");
}

}  // namespace
}  // namespace kstr
