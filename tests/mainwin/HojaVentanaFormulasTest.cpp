// Calculated columns of a sheet opened offscreen: typing fills them row by row, entering a
// row brings its current calculated cell up to date, the row menu recalculates a range to the
// same stored values as typing the rows one by one, and a formula naming a key the format
// lacks is told once when the sheet opens and leaves its column empty.
#include "ApoyoHoja.h"

#include "core/sheet/Recalculo.h"
#include "mainwin/DialRCal.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace kstr;

namespace {

// Drives a sheet of format FC through its grid and checks what ends up in the database. Each sheet
// test opens the fixture's usual sheet, writes the format and its formulas into CXP, then reopens
// the window on FC, answering Yes so that its file is created. Samples are inserted through a
// separate connection, so RefrescaTabla2 must run before the grid can work on them. Results are
// read back through fresh connections, which keeps the stored values apart from what the grid
// displays.
class HojaFormulas : public test::HojaPrincipal {
protected:
    // Format FC: A and B typed; S, P, K, I and Q calculated (grid columns 6 to 12).
    void FormatoFormulas(const std::vector<std::pair<QString, QString>>& calculadas) {
        // The order here fixes the grid columns: A is 6, B is 7 and the calculated keys follow
        // from 8 in the order given. Tests move by these numbers, so reordering the list changes
        // which cell they reach.
        std::vector<Car> cars{{"A", "V", "M", ""}, {"B", "V", "M", ""}};
        for (const auto& c : calculadas) cars.push_back({c.first, "V", "C", ""});
        Formato("FC", cars);
        // Must follow Formato, which supplies the rows. The limits are wide enough for every value
        // the samples give: K climbs to 491, and Q peaks at 16/1 + 16^2 = 272.
        Sql("UPDATE CXP SET CXPLINFC = -1000, CXPLSUPC = 1000, CXPDECIM = 2");
        for (const auto& c : calculadas) Sql("UPDATE CXP SET CXPFORMU = ? WHERE CXPCARAC = ?", {c.second, c.first});
    }
    QString Archivo() const { return ctx.Cnx.DirDatos + "FC/M1/P1.mdb"; }
    void HojaSql(const QString& sql, const QVariantList& p = {}) {
        ado::Connection c;
        c.Open(ConnStr(ctx.Cnx, kJet4, Archivo()));
        c.Execute(sql, p);
    }
    QStringList Filas(const QString& sql) {
        ado::Connection c;
        c.Open(ConnStr(ctx.Cnx, kJet4, Archivo()));
        ado::Recordset rs;
        QStringList r;
        for (rs.Open(sql, c); !rs.Eof(); rs.MoveNext()) {
            QStringList v;
            // NULL becomes "~", so an emptied cell cannot be mistaken for a stored 0 or an empty
            // text.
            for (int i = 0; i < rs.FieldCount(); ++i) v << (rs.Value(i).isNull() ? QStringLiteral("~") : rs.Value(i).toString());
            r << v.join("|");
        }
        return r;
    }
    // `n` samples, a minute apart, with A = N mod 17 and B = N mod 5.
    void Muestras(int n) {
        ado::Connection c;
        c.Open(ConnStr(ctx.Cnx, kJet4, Archivo()));
        c.BeginTrans();
        // N is left to the table, so A = N mod 17 and B = N mod 5 hold only when the sheet starts
        // empty and numbers from 1.
        for (int i = 1; i <= n; ++i)
            c.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, A, B) VALUES (?, 1, 'ADMIN', 0, ?, ?)",
                      {QDateTime(QDate(2024, 5, 1), QTime(0, 0)).addSecs(60 * i), i % 17, i % 5});
        c.CommitTrans();
    }
    // Looked up again for each key: once the first one opens a cell editor, the focus is there and
    // no longer on the grid.
    static QWidget* Foco(QWidget* g) { return QApplication::focusWidget() ? QApplication::focusWidget() : g; }
    static void Teclea(QWidget* g, const QString& texto) {
        for (QChar c : texto) QTest::keyClick(Foco(g), c.toLatin1());
        QTest::keyClick(Foco(g), Qt::Key_Return);
        QApplication::processEvents();
    }
    DBGrid* Grid(KSTRMain& w) {
        w.activateWindow();
        w.Table2->setFocus();
        QApplication::processEvents();
        return w.Table2;
    }
};

// P gives a value on every third row only. Q spells its reference to A in both ways, @A and @[A],
// and has no value when B is 0.
const std::vector<std::pair<QString, QString>> kCalculadas = {
    {"S", "SUM(@A,@B)"}, {"P", "AVGV(@A,3)"}, {"K", "INC(1)"}, {"I", "IIF(@A>10,1,0)"}, {"Q", "@A/@B+@[A]^2"}};

}  // namespace

// The range run comes first and its rows serve as the reference; the calculated columns are then
// emptied and filled again by typing. Both roads must agree on all 520 rows, including those
// outside 10 to 500, which stay empty.
TEST_F(HojaFormulas, RangeRecalculationStoresWhatTypingTheRowsOneByOneStores) {
    KSTRMain w(ctx);
    HojaVentana& h = HojaVentana::Adjunta(w, ctx);
    Abre(w);
    FormatoFormulas(kCalculadas);
    ui.Responde(Respuesta::Yes);   // the new sheet is created
    Reabre(w, "FC");
    ASSERT_TRUE(h.Abierta());
    Muestras(520);
    h.RefrescaTabla2();
    ui.Limpia();
    DBGrid* g = Grid(w);

    // The row menu offers the recalculation on a calculated column only.
    g->MueveA(20, 7);
    // The signal is emitted by hand because the enabled state is worked out when the menu is about
    // to show, and no menu is opened here.
    emit w.MRenglon->aboutToShow();
    EXPECT_FALSE(w.MRecalc->isEnabled());
    g->MueveA(20, 8);
    emit w.MRenglon->aboutToShow();
    ASSERT_TRUE(w.MRecalc->isEnabled());
    // Registered before the trigger, since the dialog is filled in and accepted while trigger() is
    // still running.
    test::AlMostrarse<DialRCal>([](DialRCal* d) {
        EXPECT_EQ(d->txtRenIni->text(), "21") << "both boxes start at the current row";
        EXPECT_EQ(d->txtRenFin->text(), "21");
        d->txtRenIni->setText("10");
        d->txtRenFin->setText("500");
        d->chkAllCols->setChecked(true);
        d->bAceptar->click();
    });
    test::Salvavidas();
    w.MRecalc->trigger();
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    const QString consulta = "SELECT N, S, P, K, I, Q FROM Datos ORDER BY N";
    const QStringList recalculadas = Filas(consulta);
    // 10 to 500 is 491 rows. Multiples of 3 number 166 - 3 = 163, and multiples of 5 number 100 -
    // 1 = 99, leaving 392 rows with a Q.
    EXPECT_EQ(Filas("SELECT count(S), count(P), count(K), count(I), count(Q) FROM Datos"),
              QStringList{"491|163|491|491|392"})
        << "P on multiples of 3 only, Q empty where B is 0, nothing outside 10 to 500";
    EXPECT_EQ(recalculadas[9], "10|10|~|1|0|~") << "B is 0: Q divides by zero";
    // Row 12 has A = 12 and B = 2: S = 14, P = (10 + 11 + 12)/3 = 11, K = 3 as the third row of
    // the run, and Q = 12/2 + 144 = 150.
    EXPECT_EQ(recalculadas[11], "12|14|11|3|1|150");
    EXPECT_EQ(Filas("SELECT USUARIO, ACCION FROM Log"),
              QStringList{"ADMIN|" + AccionRecalculo(ctx.Lang, ctx.Hoja, {3, 4, 5, 6, 7}, 10, 500, 491 * 3 + 163 + 392)});
    // The current row is still N = 21, where A = 4 and B = 1.
    EXPECT_EQ(g->Col(8).Texto(), "5.00") << "the grid shows the stored values again";

    // The same rows typed one by one from empty calculated columns.
    HojaSql("UPDATE Datos SET S = NULL, P = NULL, K = NULL, I = NULL, Q = NULL");
    h.RefrescaTabla2();
    g = Grid(w);
    // Ascending order matters: K continues from the row before. Retyping B with the value it
    // already holds is enough to calculate the whole row.
    for (int n = 10; n <= 500; ++n) {
        ASSERT_TRUE(g->MueveA(n - 1, 7));
        ASSERT_EQ(g->Col(0).Texto(), QString::number(n));
        Teclea(g, QString::number(n % 5));
    }
    EXPECT_EQ(Filas(consulta), recalculadas);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(Filas("SELECT count(*) FROM Log").value(0), "1") << "typing the same values logs nothing";
}

TEST_F(HojaFormulas, EnteringARowBringsItsCalculatedCellUpToDate) {
    KSTRMain w(ctx);
    HojaVentana& h = HojaVentana::Adjunta(w, ctx);
    Abre(w);
    FormatoFormulas(kCalculadas);
    ui.Responde(Respuesta::Yes);
    Reabre(w, "FC");
    Muestras(5);
    ui.Limpia();
    HojaSql("UPDATE Datos SET B = NULL, S = 99 WHERE N = 2");
    HojaSql("UPDATE Datos SET A = NULL, B = NULL, S = 98 WHERE N = 3");
    h.RefrescaTabla2();
    DBGrid* g = Grid(w);
    // Starting on the first row makes the next move a real row change, which is what triggers the
    // update.
    g->MueveA(0, 8);
    g->MueveA(1, 8);
    EXPECT_EQ(Filas("SELECT S FROM Datos WHERE N = 2"), QStringList{"2"}) << "B empty: S is A alone";
    g->MueveA(2, 8);
    EXPECT_EQ(Filas("SELECT S FROM Datos WHERE N = 3"), QStringList{"98"}) << "no referenced value: left as it was";
    // Typing into the row: every calculated column follows, and one without value empties.
    g->MueveA(2, 7);
    Teclea(g, "4");
    EXPECT_EQ(Filas("SELECT S, K, I, Q FROM Datos WHERE N = 3"), QStringList{"4|1|~|0"});
    // A new row: the counter goes on from the newest row.
    HojaSql("UPDATE Datos SET K = 41 WHERE N = 5");
    h.RefrescaTabla2();
    g = Grid(w);
    g->PonMarcador(std::nullopt);
    g->PonColumnaActual(6);
    Teclea(g, "12");
    EXPECT_EQ(Filas("SELECT N, A, S, K, I FROM Datos WHERE N = 6"), QStringList{"6|12|12|42|1"});
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(HojaFormulas, AFormulaNamingAKeyTheFormatLacksIsToldOnceAndItsColumnStaysEmpty) {
    KSTRMain w(ctx);
    HojaVentana& h = HojaVentana::Adjunta(w, ctx);
    Abre(w);
    FormatoFormulas({{"S", "SUM(@A,@B)"}, {"X", "@A*@NADA"}});
    ui.Limpia();
    ui.Responde(Respuesta::Yes);
    Reabre(w, "FC");
    // Filtered because opening a new sheet also asks whether to create it.
    const QStringList avisos = ui.Textos().filter(ctx.Lang.T(67, 0));
    EXPECT_EQ(avisos, QStringList{ctx.Lang.T(67, 0) + " @A*@NADA\nNADA"});
    Muestras(3);
    h.RefrescaTabla2();
    ui.Limpia();
    DBGrid* g = Grid(w);
    g->MueveA(1, 6);
    Teclea(g, "7");
    test::AlMostrarse<DialRCal>([](DialRCal* d) {
        d->txtRenIni->setText("1");
        d->txtRenFin->setText("3");
        d->chkAllCols->setChecked(true);
        d->bAceptar->click();
    });
    test::Salvavidas();
    // Called directly, so the menu's enabled state plays no part. Row 2 gives S = 7 + 2 = 9, while
    // X stays empty on all three rows.
    h.MRecalc_Click();
    EXPECT_EQ(Filas("SELECT N, A, S, X FROM Datos ORDER BY N"), QStringList({"1|1|2|~", "2|7|9|~", "3|3|6|~"}));
    EXPECT_TRUE(ui.Textos().isEmpty()) << "told once: " << ui.Textos().join("|").toStdString();
}

TEST_F(HojaFormulas, TheDialogGivesTheRangeAndALastRowOfZeroRecalculatesNothing) {
    {
        DialRCal d(ctx, 42);
        d.show();
        EXPECT_EQ(d.windowTitle(), ctx.Lang.T(0, 53));
        EXPECT_EQ(d.lblRenIni->text(), ctx.Lang.T(1, 53));
        EXPECT_EQ(d.lblRenFin->text(), ctx.Lang.T(2, 53));
        EXPECT_EQ(d.chkAllCols->text(), ctx.Lang.T(3, 53));
        EXPECT_EQ(d.bAceptar->text(), ctx.Lang.T(0, 2));
        EXPECT_EQ(d.txtRenIni->text(), "42");
        EXPECT_EQ(d.txtRenFin->maxLength(), 6);
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.txtRenFin->setFocus(Qt::MouseFocusReason);   // a click: the box itself selects nothing
        ESPERA_QUE(d.txtRenFin->selectedText() == "42");
        d.reject();
        EXPECT_EQ(d.Rango.RenIni, 0) << "closed another way: no range";
        EXPECT_EQ(d.Rango.RenFin, 0);
    }
    struct Caso { const char *desde, *hasta; long ini, fin; } casos[] = {
        {"10", "500", 10, 500}, {"0", "5", 1, 5}, {"-3", "x", 1, 0}, {"12.7", "99,5", 12, 99}, {"abc", " 7 ", 1, 7},
    };
    // A first row below 1 or unreadable becomes 1, and an unreadable last row becomes 0, which
    // makes the range empty. Decimals are cut, not rounded: 12.7 gives 12 and "99,5" gives 99.
    for (const auto& c : casos) {
        const RangoRecalculo r = RangoDeCajas(c.desde, c.hasta, false);
        EXPECT_EQ(r.RenIni, c.ini) << c.desde;
        EXPECT_EQ(r.RenFin, c.fin) << c.hasta;
    }

    KSTRMain w(ctx);
    HojaVentana& h = HojaVentana::Adjunta(w, ctx);
    Abre(w);
    FormatoFormulas({{"S", "SUM(@A,@B)"}});
    ui.Responde(Respuesta::Yes);
    Reabre(w, "FC");
    Muestras(3);
    h.RefrescaTabla2();
    test::AlMostrarse<DialRCal>([](DialRCal* d) {
        d->txtRenIni->setText("1");
        d->txtRenFin->setText("0");
        d->bAceptar->click();
    });
    test::Salvavidas();
    h.MRecalc_Click();
    EXPECT_EQ(Filas("SELECT count(S) FROM Datos"), QStringList{"0"});

    // A database failure half-way is shown and keeps nothing of the run.
    HojaSql("CREATE TRIGGER NoTres BEFORE UPDATE ON Datos WHEN NEW.N = 3 BEGIN SELECT RAISE(ABORT, 'no'); END");
    ui.Limpia();
    test::AlMostrarse<DialRCal>([](DialRCal* d) {
        d->txtRenIni->setText("1");
        d->txtRenFin->setText("3");
        d->chkAllCols->setChecked(true);
        d->bAceptar->click();
    });
    h.MRecalc_Click();
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("KSTRMain. MRecalc_Click.\n\n")) << ui.Textos()[0].toStdString();
    EXPECT_EQ(Filas("SELECT count(S) FROM Datos"), QStringList{"0"});
    // The failed run must not leave the shared data connection open.
    EXPECT_FALSE(ctx.CnxDatos.IsOpen());
}
