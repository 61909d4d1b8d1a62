// The search window on the sample plant: the search by its button, the grid with the
// keyboard, its copy from the first cell under the fixed rows, refused conditions.
#include "mainwin/ApoyoHoja.h"

#include "reports/DialBuscG.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace kstr {
namespace {

struct VentanaBusqueda : test::HojaPrincipal {
    void SetUp() override {
        test::HojaPrincipal::SetUp();
        ctx.CnxConf.Open(ctx.Cnx.StrCnxConf);
        ctx.Formato = "F1", ctx.Maquina = "M1", ctx.Producto = "P1";
    }
};

TEST_F(VentanaBusqueda, SearchFillsTheGridAndCopiesWithItsLabels) {
    DialBuscG w(ctx);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.Columna(), "DIAM");
    EXPECT_EQ(w.bFormato->text(), ctx.Lang.T(4, 36) + " (1)");
    w.dtpFecI->setDateTime(QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
    w.dtpFecF->setDateTime(QDateTime(QDate(2024, 5, 2), QTime(0, 0)));
    QTest::keyClicks(w.txtBuscar, "1");
    EXPECT_EQ(w.txtFilter->toPlainText(), "DIAM LIKE '%1%'");
    QTest::keyClick(w.txtBuscar, Qt::Key_Return);   // the search is the default button
    ESPERA_QUE(w.Resultado().Filas() > 0);
    EXPECT_TRUE(w.txtKSTR->toPlainText().contains("F1/M1/P1.mdb.  Registros "));
    EXPECT_EQ(w.MemGrid->item(0, 0)->text(), "CC");
    ASSERT_EQ(w.MemGrid->currentRow(), 2);
    ASSERT_EQ(w.MemGrid->currentColumn(), 1);
    EXPECT_TRUE(w.MemGrid->hasFocus());
    // The selection from (2, 1) to the end of its row by keys: the labels and keys come with it.
    QTest::keyClick(w.MemGrid, Qt::Key_End, Qt::ShiftModifier);
    w.cmdClip_Click();
    EXPECT_EQ(QApplication::clipboard()->text().count('\r'), 2);
    EXPECT_TRUE(QApplication::clipboard()->text().section('\r', 0, 0).contains("\tDIAM\t"));
    // And from (2, 1) to the last cell.
    w.MemGrid->clearSelection();
    w.MemGrid->setRangeSelected(
        QTableWidgetSelectionRange(2, 1, w.MemGrid->rowCount() - 1, w.MemGrid->columnCount() - 1), true);
    w.cmdClip_Click();
    const QString t = QApplication::clipboard()->text();
    EXPECT_TRUE(t.startsWith("CC\t")) << t.left(80).toStdString();
    EXPECT_TRUE(t.section('\r', 0, 0).contains("\tDIAM\t")) << t.left(200).toStdString();
    EXPECT_EQ(t.count('\r') + 1, w.MemGrid->rowCount());
    // From any other cell only the selection is copied.
    w.MemGrid->setCurrentCell(12, 10);
    w.cmdClip_Click();
    EXPECT_EQ(QApplication::clipboard()->text(), w.MemGrid->item(12, 10)->text());
}

TEST_F(VentanaBusqueda, AConditionOutsideTheSheetColumnsIsRefused) {
    DialBuscG w(ctx);
    w.show();
    w.txtFilter->setPlainText("DIAM > 1 OR NOPE = 2");
    w.cmdBuscar_Click();
    EXPECT_EQ(w.Resultado().Filas(), -1);   // nothing searched
    EXPECT_TRUE(ui.Mostro("NOPE")) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(w.txtKSTR->toPlainText().isEmpty());
}

}  // namespace
}  // namespace kstr
