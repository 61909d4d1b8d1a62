// The limit history editor driven offscreen on the sample catalog: rows in date order, a new
// row's defaults stored once it has a date, a row left without a date refused, the key
// check of a machine key, and a date that is cleared.
#include "ApoyoCatalogo.h"

#include "catalog/KTCESP.h"

#include <QApplication>
#include <QTest>

using namespace kstr;
using namespace kstr::test;

namespace {

void Escribe(QWidget* w, const QString& texto) {
    for (QChar c : texto) QTest::keyClick(Foco(w), c.toLatin1());
    QTest::keyClick(Foco(w), Qt::Key_Return);
}

class EditorEsp : public CatalogoKTC {
protected:
    // The history's texts stand in table 75.
    EditorEsp() {
        ctx.Lang.Dimensiona(1, 100, 80);
        for (int t = 0; t <= 80; ++t)
            for (int i = 0; i <= 100; ++i) ctx.Lang.Pon(1, i, t, Rotulo(t, i));
    }
    std::unique_ptr<KTCESP> Abre(const QString& m, const QString& p, const QString& c) {
        auto w = std::make_unique<KTCESP>(ctx, m, p, c);
        w->show();
        (void)QTest::qWaitForWindowExposed(w.get());
        w->DBGrid1->setFocus();
        return w;
    }
    // Types into the cell of `col` on the add-new row (row < 0) or on row `fila`.
    void Celda(KTCESP& w, int fila, int col, const QString& texto) {
        if (fila < 0) ASSERT_TRUE(w.DBGrid1->PonMarcador(std::nullopt));
        else ASSERT_TRUE(w.DBGrid1->PonFila(fila));
        ASSERT_TRUE(w.DBGrid1->PonColumnaActual(col));
        Escribe(w.DBGrid1, texto);
    }
    long long Filas(const QString& m) { return Cuenta("SELECT COUNT(*) FROM ESP WHERE ESPMAQUI = ?", {m}); }
};

}  // namespace

TEST_F(EditorEsp, RowsShowInDateOrderWithTheirCaptions) {
    for (const char* f : {"2023-05-01 00:00:00", "2021-01-01 00:00:00", "2022-03-01 00:00:00"})
        Sql("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA) VALUES ('M1', 'P1', 'DIAM', ?)", {f});
    Sql("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA) VALUES ('M2', 'P1', 'DIAM', '2020-01-01 00:00:00')");
    auto w = Abre("M1", "P1", "DIAM");
    EXPECT_EQ(w->windowTitle(), "[75.0]");
    FuenteFilas* f = w->DBGrid1->Fuente();
    ASSERT_EQ(f->Filas(), 3);
    QStringList fechas;
    for (int i = 0; i < 3; ++i) fechas << f->Valor(i, 3).toDateTime().toString("yyyy-MM-dd");
    EXPECT_EQ(fechas, QStringList({"2021-01-01", "2022-03-01", "2023-05-01"}));
    EXPECT_EQ(w->DBGrid1->Col(0).Titulo(), "[0.18] (8)");
    EXPECT_EQ(w->DBGrid1->Col(3).Titulo(), "[75.1] (24)");
    EXPECT_EQ(w->DBGrid1->Col(9).Titulo(), "[75.7]");
    EXPECT_EQ(w->DBGrid1->Col(3).LimiteCaracteres(), 24);
}

TEST_F(EditorEsp, NewRowIsStoredWithItsDefaultsOnceItHasADate) {
    auto w = Abre("M1", "P1", "DIAM");
    EXPECT_EQ(w->DBGrid1->Filas(), 0);
    // A limit typed first is held: the row has no date yet.
    Celda(*w, -1, 6, "7");
    EXPECT_EQ(Filas("M1"), 0);
    ASSERT_TRUE(w->DBGrid1->PonColumnaActual(3));
    Escribe(w->DBGrid1, "2024-03-01");
    ASSERT_EQ(Filas("M1"), 1);
    ado::Recordset rs;
    rs.Open("SELECT ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, ESPLINFN, ESPLMEDN, ESPLSUPN FROM ESP "
            "WHERE ESPMAQUI = 'M1'",
            cnx);
    EXPECT_EQ(rs.Value(0).toString(), "P1");
    EXPECT_EQ(rs.Value(1).toString(), "DIAM");
    EXPECT_EQ(rs.Value(2).toDateTime().date(), QDate(2024, 3, 1));
    QStringList limites;
    for (int i = 3; i < 9; ++i) limites << QString::number(rs.Value(i).toDouble());
    EXPECT_EQ(limites.join(' '), "0 0.5 7 0 0.5 1");
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(EditorEsp, RowLeftWithoutADateIsRefusedAndSaid) {
    Sql("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA) VALUES ('M1', 'P1', 'DIAM', '2021-01-01 00:00:00')");
    auto w = Abre("M1", "P1", "DIAM");
    Celda(*w, -1, 4, "3");
    EXPECT_EQ(Filas("M1"), 1);
    ASSERT_TRUE(w->DBGrid1->PonFila(0));
    EXPECT_EQ(ui.Textos(), QStringList{"[75.8]"});
    EXPECT_EQ(Filas("M1"), 1);
    // Clearing the date of a stored row is refused too; the row keeps its date.
    ui.Limpia();
    ASSERT_TRUE(w->DBGrid1->PonColumnaActual(3));
    QTest::keyClick(Foco(w->DBGrid1), Qt::Key_F2);
    QTest::keyClick(Foco(w->DBGrid1), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Foco(w->DBGrid1), Qt::Key_Delete);
    QTest::keyClick(Foco(w->DBGrid1), Qt::Key_Return);
    EXPECT_TRUE(ui.Mostro("[75.8]")) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(Valor("SELECT ESPFECHA FROM ESP WHERE ESPMAQUI = 'M1'").toDateTime().date(), QDate(2021, 1, 1));
}

TEST_F(EditorEsp, MachineKeyLosesLowerCaseLettersWithAWarningEach) {
    Sql("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA) VALUES ('M1', 'P1', 'DIAM', '2021-01-01 00:00:00')");
    auto w = Abre("M1", "P1", "DIAM");
    Celda(*w, 0, 0, "ab-1");
    const QStringList t = ui.Textos();
    ASSERT_EQ(t.size(), 2) << t.join("|\n").toStdString();
    EXPECT_TRUE(t[0].startsWith("[a]b-1\n\n(ASCII 97) [44.66] ab-1"));
    EXPECT_TRUE(t[1].startsWith("a[b]-1\n\n(ASCII 98)"));
    EXPECT_EQ(Filas("-1"), 1);
    EXPECT_EQ(Filas("M1"), 0);
}
