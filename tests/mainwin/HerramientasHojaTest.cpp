// The row tools on the sample sheet offscreen: deleting a block with its audit copy, the
// renumbering after it by security level, inserting rows, copying a column into another
// sheet, and the row menu's renumbering entry.
#include "ApoyoHoja.h"

#include "core/db/Esquema.h"
#include "mainwin/CopiaCol.h"
#include "mainwin/DialBorr.h"
#include "mainwin/DialBorrProc.h"
#include "mainwin/DialInse.h"
#include "mainwin/HerramientasHoja.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>

using namespace kstr;

namespace {

class Herramientas : public test::HojaPrincipal {
protected:
    void SetUp() override {
        HojaPrincipal::SetUp();
        RegistraHerramientasHoja(ctx.Ventanas);
        w = std::make_unique<KSTRMain>(ctx);
        HojaVentana::Adjunta(*w, ctx);
        Abre(*w);
        ASSERT_TRUE(w->Table2->isVisible()) << ui.Textos().join("|").toStdString();
        ui.Limpia();
    }
    void TearDown() override {
        w.reset();
        HojaPrincipal::TearDown();
    }
    QString Ruta(const QString& m = "M1") const { return ctx.Cnx.DirDatos + "F1/" + m + "/P1.mdb"; }
    QStringList Filas(const QString& sql, const QVariantList& p = {}, const QString& m = "M1") {
        ado::Connection c;
        c.Open(ConnStr(ctx.Cnx, kJet4, Ruta(m)));
        return test::FilasTexto(c, sql, p);
    }
    void HojaSql(const QString& sql, const QVariantList& p = {}, const QString& m = "M1") {
        test::Ejecuta(ConnStr(ctx.Cnx, kJet4, Ruta(m)), sql, p);
    }
    long Cuenta(const QString& donde = "1=1") { return Filas("SELECT COUNT(*) FROM Datos WHERE " + donde)[0].toLong(); }
    QStringList Log(const QString& m = "M1") {
        ado::Connection c;
        c.Open(ConnStr(ctx.Cnx, kJet4, Ruta(m)));
        return c.ExisteTabla("Log") ? Filas("SELECT ACCION FROM Log ORDER BY FECHA", {}, m) : QStringList();
    }
    // Puts the grid on the row of sample n.
    void VeA(long n) {
        ado::Recordset& rs = w->Data2.Recordset();
        rs.MoveFirst();
        ASSERT_TRUE(rs.Find("N = " + QString::number(n)));
        w->Table2->Sincroniza();
    }
    // A deletion from `de` to `a` with `filtro`; answers whether the dialog closed.
    bool Borra(long de, long a, const QString& filtro = QString(), bool renumera = false) {
        DialBorr d(ctx, *w);
        d.Text1->setText(QString::number(de));
        d.Text2->setText(QString::number(a));
        d.Filt->setText(filtro);
        d.chkRenum->setChecked(renumera);
        d.cmdAceptar_Click();
        return d.result() == QDialog::Accepted;
    }
    std::unique_ptr<KSTRMain> w;
};

TEST_F(Herramientas, DeletingKeepsTheRowsInTheAuditTableAndLogsIt) {
    // The dialog proposes the current row and the filter of the last data selection.
    VeA(17);
    ctx.SeleData.Filtro = " TURNO = 3 ";
    {
        DialBorr d(ctx, *w);
        EXPECT_EQ(d.Text1->text(), "17");
        EXPECT_EQ(d.Text2->text(), "17");
        EXPECT_EQ(d.Filt->text(), "TURNO = 3");
        EXPECT_TRUE(d.chkRenum->isChecked());
    }
    const long total = Cuenta();
    const QStringList fila = Filas("SELECT FECHA, TURNO, OPERADOR, DIAM, LARGO FROM Datos WHERE N = 5");
    ASSERT_EQ(fila.size(), 1);
    ctx.FechaCambioMonitor = ctx.FechaCambioRangos = QDateTime(QDate(2999, 12, 31), QTime(0, 0));
    EXPECT_TRUE(Borra(5, 5));
    EXPECT_EQ(ctx.FechaCambioMonitor.toString("yyyy-MM-dd hh:mm:ss"), fila[0].section('|', 0, 0))
        << "the monitors look again from the deleted row on";
    EXPECT_EQ(ctx.FechaCambioRangos, ctx.FechaCambioMonitor);
    EXPECT_EQ(Cuenta(), total - 1);
    EXPECT_EQ(Cuenta("N = 5"), 0);
    EXPECT_EQ(Filas("SELECT FECHA, TURNO, OPERADOR, DIAM, LARGO FROM Audit WHERE N = 5"), fila);
    EXPECT_EQ(Log(), QStringList{"1 " + ctx.Lang.T(1, 67) + " N=5"});
    EXPECT_TRUE(ui.Mostro(QString("1 ") + ctx.Lang.T(4, 11)));

    // A block with a filter: the log names both ends and the filter; the audit table grows.
    EXPECT_TRUE(Borra(10, 20, "TURNO = 1 AND DIAM > 0"));
    const long k = total - 1 - Cuenta();
    EXPECT_GT(k, 0);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM Audit")[0].toLong(), k + 1);
    EXPECT_EQ(Log().last(), QString::number(k) + " " + ctx.Lang.T(2, 67) + " N=10-20 (TURNO = 1 AND DIAM > 0)");
    EXPECT_EQ(ctx.SeleData.Filtro, "TURNO = 1 AND DIAM > 0");

    // An empty range, a filter that keeps no row, and Cancel leave everything and the dialog open.
    const long ahora = Cuenta();
    ui.Limpia();
    EXPECT_FALSE(Borra(30, 3));
    EXPECT_FALSE(Borra(30, 40, "DIAM < -1000"));
    ui.Responde(Respuesta::Cancel);
    EXPECT_FALSE(Borra(30, 30));
    EXPECT_EQ(Cuenta(), ahora);
    EXPECT_EQ(Log().size(), 2);
}

TEST_F(Herramientas, AFilterOrAnAuditCopyThatFailsDeletesNothing) {
    const long total = Cuenta();
    // Filters beyond the sheet's own columns, constants and operators are refused.
    for (const char* f : {"DIAM > 0; DROP TABLE Datos", "NOCOL = 1", "DIAM > 0 -- x", "N IN (SELECT N FROM Datos)",
                          "OPERADOR = 'ADMIN"}) {
        ui.Limpia();
        EXPECT_FALSE(Borra(1, 50, f)) << f;
        EXPECT_EQ(ui.Mostrados.size(), 1u) << f;
    }
    // A quote inside a text is a constant, not part of the statement.
    EXPECT_FALSE(Borra(1, 50, "OPERADOR = 'O''X'"));
    EXPECT_EQ(Cuenta(), total);

    // An audit table that cannot take the rows stops the deletion with a message.
    HojaSql("CREATE TABLE Audit (X INTEGER NOT NULL)");
    ui.Limpia();
    EXPECT_FALSE(Borra(5, 8));
    EXPECT_TRUE(ui.Mostro("GrabaAudit"));
    EXPECT_EQ(Cuenta(), total);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM Audit")[0], "0");
    EXPECT_TRUE(Log().isEmpty());
}

TEST_F(Herramientas, TheSheetIsRenumberedAfterADeletionUnderNormalSecurityOnly) {
    const long total = Cuenta();
    for (int nivel : {2, 1}) {
        SCOPED_TRACE(nivel);
        ctx.Inst.NivelSeguridad = nivel;
        test::AlMostrarse<DialBorr>([nivel](DialBorr* d) {
            d->Text1->setText(nivel == 2 ? "3" : "5");
            d->Text2->setText(nivel == 2 ? "4" : "6");
            d->chkRenum->setChecked(true);
            d->cmdAceptar_Click();
        });
        test::Salvavidas();
        VeA(10);
        emit w->MRenglon->aboutToShow();
        ASSERT_TRUE(w->MBorrar->isEnabled());
        w->MBorrar->trigger();
        if (nivel == 2) {
            EXPECT_EQ(Filas("SELECT MAX(N) FROM Datos")[0].toLong(), total);
        }
    }
    // Level 2 left the gap at 3..4; level 1 renumbered 1..n.
    EXPECT_EQ(Cuenta(), total - 4);
    EXPECT_EQ(Filas("SELECT MAX(N) FROM Datos")[0].toLong(), total - 4);
    EXPECT_TRUE(w->Table2->isVisible());
    EXPECT_EQ(w->Table2->Filas(), total - 4);
}

TEST_F(Herramientas, EachEntryOpensItsWindowOnTheOpenSheet) {
    auto cierra = [](QDialog* d) { d->done(QDialog::Rejected); };
    const std::pair<QAction*, const char*> entradas[] = {
        {w->MInsertar, "DialInse"}, {w->MCopiar, "CopiaCol"}, {w->MRespaldo, "Respaldo"}, {w->MRAuditoria, "Auditoria"}};
    VeA(10);
    emit w->MRenglon->aboutToShow();
    for (auto [a, nombre] : entradas) {
        SCOPED_TRACE(nombre);
        ASSERT_TRUE(a->isEnabled());
        QString visto;
        test::AlMostrarse<QDialog>([&visto, cierra](QDialog* d) {
            visto = d->objectName();
            cierra(d);
        });
        test::Salvavidas();
        a->trigger();
        EXPECT_EQ(visto, nombre);
    }
}

TEST_F(Herramientas, TheRowMenuOffersRenumberingBySecurityLevelEachTimeItOpens) {
    for (int nivel : {1, 2, 1}) {
        ctx.Inst.NivelSeguridad = nivel;
        emit w->MRenglon->aboutToShow();
        EXPECT_EQ(w->MOrdenar->isEnabled(), nivel < 2) << nivel;
    }
}

TEST_F(Herramientas, InsertedRowsTakeTheCurrentRowsDateShiftAndOperator) {
    HojaSql("UPDATE Datos SET FECHA = '2024-04-10 10:15:00', TURNO = 2, OPERADOR = 'OPX' WHERE N = 12");
    HojaVentana::De(w.get())->RefrescaTabla2();
    // A short grid, the row at its foot: from the first row down to it.
    w->resize(800, 360);
    ESPERA_QUE(w->height() == 360);
    VeA(1);
    VeA(12);
    const long total = Cuenta();
    DialInse d(ctx, *w);
    d.Text1->setText("3");
    d.Command2_Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The inserted rows follow the row and are shown.
    DBGrid& g = *w->Table2;
    for (int f = g.Fila(); f <= g.Fila() + 3; ++f) {
        const double top = g.TopFila(f);
        EXPECT_TRUE(top >= 0 && g.FilaEn(top + g.AltoFila() - 15) == f) << "row " << f << " is not shown whole";
    }
    EXPECT_EQ(Cuenta(), total + 3);
    EXPECT_EQ(Filas("SELECT FECHA, TURNO, OPERADOR, DIAM, LARGO FROM Datos WHERE N > ?", {qlonglong(total)}),
              QStringList(3, "2024-04-10 10:15:00|2|OPX||"));
    EXPECT_EQ(w->Table2->Col(0).Texto().toLong(), 12) << "the grid stays on the row";

    // An empty sheet gets no rows.
    QDir().mkpath(ctx.Cnx.DirDatos + "F1/M2");
    CreaModeloHoja(Ruta("M2"));
    ado::Connection vacia;
    vacia.Open(ConnStr(ctx.Cnx, kJet4, Ruta("M2")));
    EXPECT_EQ(InsertaFilas(vacia, ctx.Hoja, QDateTime(QDate(2024, 4, 10), QTime(10, 15)), 2, "OPX", 3), 0);
    EXPECT_EQ(test::PrimerValor(vacia, "SELECT COUNT(*) FROM Datos").toInt(), 0);
}

TEST_F(Herramientas, ACopiedColumnFillsEmptyCellsOrAddsRowsAndTheDestinationLogsIt) {
    // Destination: the same format on machine M2, with one row at the date of samples 7 and 8.
    QDir().mkpath(ctx.Cnx.DirDatos + "F1/M2");
    CreaModeloHoja(Ruta("M2"));
    for (const char* c : {"DIAM", "LARGO", "PESO"}) HojaSql(QString("ALTER TABLE Datos ADD [") + c + "] DOUBLE", {}, "M2");
    HojaSql("ALTER TABLE Datos ADD [RAYAS] TEXT(14)", {}, "M2");
    HojaSql("UPDATE Datos SET FECHA = '2024-04-10 10:15:00' WHERE N IN (7, 8)");
    HojaSql("UPDATE Datos SET DIAM = 10.25 WHERE N = 7");
    HojaSql("UPDATE Datos SET DIAM = 10.75 WHERE N = 8");
    HojaSql("UPDATE Datos SET DIAM = 99 WHERE N = 9");   // outside the destination's capture limits
    HojaSql("INSERT INTO Datos (FECHA, TURNO, OPERADOR, LARGO) VALUES ('2024-04-10 10:15:00', 1, 'OTRO', 5)", {}, "M2");
    Sql("UPDATE CXP SET CXPLINFC = 0, CXPLSUPC = 50 WHERE CXPCARAC = 'DIAM'");
    HojaVentana::De(w.get())->RefrescaTabla2();
    w->Table2->PonColumnaActual(6);   // DIAM

    // A machine without its folder is named, and nothing is written.
    {
        CopiaCol d(ctx, *w);
        EXPECT_EQ(d.windowTitle(), ctx.Lang.T(0, 9) + " DIAM");
        d.Maquina->setText("M9");
        d.Aceptar_Click();
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_TRUE(ui.Mostro("M9 " + ctx.Lang.T(5, 9)));
    }
    CopiaCol d(ctx, *w);
    d.RenIni->setText("7");
    d.RenFin->setText("9");
    d.Maquina->setText("M2");
    ui.Limpia();
    d.Aceptar_Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Filas("SELECT OPERADOR, LARGO, DIAM FROM Datos ORDER BY N", {}, "M2"),
              (QStringList{"OTRO|5|10.25", QString("ADMIN||10.75")}))
        << "the first value fills the empty cell, the second comes in a new row";
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("1 " + ctx.Lang.T(12, 9))) << ui.Textos()[0].toStdString();
    EXPECT_TRUE(ui.Textos()[0].contains("N=9 99"));
    const QStringList log = Log("M2");
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("2 " + ctx.Lang.T(11, 9) + " F1/M1/P1 DIAM N=7-9")) << log[0].toStdString();
    EXPECT_TRUE(Log().isEmpty()) << "the open sheet is not changed";
}

}  // namespace
