// Typing into the sample sheet offscreen by key events: capture limits and formatting, the new
// row, the change log, rights and the time window, the newest-row confinement, the log-note
// box, instrument readings through their one entry, retyping into another window, find in a
// column, and a whole shift of values typed and rolled up when the sheet closes.
#include "ApoyoHoja.h"

#include "core/base/Rutinas.h"
#include "core/settings/Turnos.h"
#include "mainwin/DialBusc.h"
#include "mainwin/HojaVentanaProc.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <memory>

using namespace kstr;

namespace {

class HojaEdicion : public test::HojaPrincipal {
protected:
    void SetUp() override {
        HojaPrincipal::SetUp();
        // Two decimals and capture limits 10 to 12 for the diameter.
        Sql("UPDATE CXP SET CXPDECIM = 2, CXPLINFC = 10, CXPLSUPC = 12 WHERE CXPCARAC = 'DIAM'");
    }
    DBGrid* Grid(KSTRMain& w) {
        w.activateWindow();
        w.Table2->setFocus();
        QApplication::processEvents();
        return w.Table2;
    }
    static QWidget* Foco(QWidget* g) { return QApplication::focusWidget() ? QApplication::focusWidget() : g; }
    static void Teclea(QWidget* g, const QString& texto, bool enter = true) {
        for (QChar c : texto) QTest::keyClick(Foco(g), c.toLatin1());
        if (enter) QTest::keyClick(Foco(g), Qt::Key_Return);
        QApplication::processEvents();
    }
    static void Pulsa(QWidget* g, Qt::Key k) {
        QTest::keyClick(Foco(g), k);
        QApplication::processEvents();
    }
    // The sheet's change log, user and action of each line; empty while the table is missing.
    QStringList Log() {
        ado::Connection c;
        c.Open(ConnStr(ctx.Cnx, kJet4, ctx.Cnx.DirDatos + "F1/M1/P1.mdb"));
        return c.ExisteTabla("Log") ? Hoja("SELECT USUARIO, ACCION FROM Log ORDER BY FECHA") : QStringList();
    }
    void HojaSql(const QString& sql, const QVariantList& p = {}) {
        ado::Connection c;
        c.Open(ConnStr(ctx.Cnx, kJet4, ctx.Cnx.DirDatos + "F1/M1/P1.mdb"));
        c.Execute(sql, p);
    }
    int FilaDeN(DBGrid* g, int n) {
        for (int f = 0; f < g->Filas(); ++f)
            if (g->Col(0).TextoEn(g->Fuente()->MarcadorDe(f)).toInt() == n) return f;
        return -1;
    }
    QColor Fondo(QLabel* l) { return l->palette().color(QPalette::Window); }
    QString Accion(int n, const QString& clave, const QString& viejo, const QString& nuevo) {
        return ctx.Lang.T(3, 67) + " N=" + QString::number(n) + " " + clave + " " + viejo + " " + ctx.Lang.T(4, 67) + " " + nuevo;
    }
};

}  // namespace

TEST_F(HojaEdicion, TypedValuesMeetTheCaptureLimitsAndChangesOfStoredOnesAreLogged) {
    HojaSql("UPDATE Datos SET DIAM = 10.5 WHERE N = 300");
    HojaSql("UPDATE Datos SET DIAM = NULL WHERE N = 301");
    KSTRMain w(ctx);
    HojaVentana::Adjunta(w, ctx);
    Abre(w);
    ASSERT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    DBGrid* g = Grid(w);
    const int antes = g->Filas();
    ASSERT_TRUE(g->EnFilaNueva());
    ASSERT_EQ(g->ColumnaActual(), 6);

    // The first key makes the row; the value just above the limit is refused and the row stays.
    Teclea(g, "12.01");
    EXPECT_EQ(g->Filas(), antes + 1);
    EXPECT_TRUE(g->Editando()) << "a refused value stays in edit";
    EXPECT_EQ(Fondo(w.PieUInL), QColor(255, 0, 0));
    EXPECT_NE(Fondo(w.PieLInL), QColor(255, 0, 0));
    EXPECT_TRUE(w.Timer4->isActive());
    const QStringList nueva = Hoja("SELECT FECHA, TURNO, OPERADOR, FLAGS, DIAM FROM Datos ORDER BY N DESC LIMIT 1");
    const QDateTime ahora = ctx.Hora().Ahora();
    ASSERT_EQ(nueva.size(), 1);
    const QStringList v = nueva[0].split('|');
    EXPECT_EQ(FechaDeTexto(v[0]).date(), ahora.date());
    EXPECT_EQ(v[1].toInt(), int(ValNum(TurnoDe(ctx.Turnos, FechaDeTexto(v[0]).time()))));
    EXPECT_EQ(v[2], "ADMIN");
    EXPECT_EQ(v[3], "0");
    EXPECT_TRUE(v[4].isEmpty());
    Pulsa(g, Qt::Key_Escape);
    w.Timer4->start(0);
    ESPERA_QUE(!w.Timer4->isActive());
    EXPECT_NE(Fondo(w.PieUInL), QColor(255, 0, 0)) << "the label turns back";

    // The upper limit itself is accepted and written with the column's format.
    g->PonColumnaActual(6);
    Teclea(g, "12");
    EXPECT_FALSE(g->Editando());
    EXPECT_EQ(Hoja("SELECT DIAM FROM Datos ORDER BY N DESC LIMIT 1"), QStringList{"12"});
    EXPECT_EQ(g->Col(6).Texto(), "12.00");
    EXPECT_EQ(g->ColumnaActual(), 7) << "the cursor moves by the column's after-entry key";
    EXPECT_TRUE(Log().isEmpty()) << "filling an empty cell writes no log line";

    // Overwriting a stored value writes one line; clearing it writes one more.
    g->MueveA(FilaDeN(g, 300), 6);
    Teclea(g, "11");
    g->MueveA(FilaDeN(g, 300), 6);
    Pulsa(g, Qt::Key_Delete);
    Pulsa(g, Qt::Key_Return);
    g->MueveA(FilaDeN(g, 301), 6);
    Teclea(g, "10.9");   // an empty cell of a stored row: no line
    EXPECT_EQ(Log(), (QStringList{"ADMIN|" + Accion(300, "DIAM", "10.50", "11.00"),
                                  "ADMIN|" + ctx.Lang.T(3, 67) + " N=300 DIAM 11.00 " + ctx.Lang.T(5, 67)}));
    EXPECT_EQ(Hoja("SELECT DIAM FROM Datos WHERE N = 300"), QStringList{""});
    EXPECT_EQ(Hoja("SELECT DIAM FROM Datos WHERE N = 301"), QStringList{"10.9"});
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(HojaEdicion, PassFailTextsRightsTimeWindowAndTheNewestRow) {
    Sql("UPDATE CXP SET CXPANALI = 'D' WHERE CXPCARAC = 'RAYAS'");
    KSTRMain w(ctx);
    HojaVentana::Adjunta(w, ctx);
    ui.Responde(Respuesta::OK);   // the pass/fail column becomes a text column
    Abre(w);
    DBGrid* g = Grid(w);
    const int ultima = g->Filas() - 1;
    g->MueveA(ultima, 9);
    Teclea(g, "X1");
    EXPECT_TRUE(g->Editando());
    EXPECT_EQ(Fondo(w.PieUInL), QColor(255, 0, 0));
    EXPECT_EQ(Fondo(w.PieLInL), QColor(255, 0, 0));
    Pulsa(g, Qt::Key_Escape);

    // Without the right to change, no stored value past the time window; empty cells still fill.
    ctx.Poder.Modifica = false;
    ctx.Poder.TWMod = 0;
    ui.Limpia();
    g->MueveA(ultima, 6);
    Teclea(g, "1", false);
    EXPECT_FALSE(g->Editando());
    EXPECT_EQ(ui.Textos(), QStringList{ctx.Lang.T(70, 0) + "\n0 minutes"});
    HojaSql("UPDATE Datos SET LARGO = NULL WHERE N = (SELECT max(N) FROM Datos)");
    HojaVentana::De(&w)->RefrescaTabla2();
    ui.Limpia();
    g->MueveA(g->Filas() - 1, 7);
    Teclea(g, "50.01");
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(Hoja("SELECT LARGO FROM Datos WHERE N = (SELECT max(N) FROM Datos)"), QStringList{"50.01"});

    // Without the right to enter data nothing is typed.
    ctx.Poder.Captura = false;
    ui.Limpia();
    g->PonMarcador(std::nullopt);
    Teclea(g, "1", false);
    EXPECT_EQ(ui.Textos(), QStringList{ctx.Lang.T(69, 0)});
    ctx.Poder.Captura = true;

    // Without the fourth right a click on an older row goes back to the newest one.
    ctx.Poder.Poder4 = false;
    g->PonFila(3);
    QApplication::processEvents();
    EXPECT_EQ(g->Fila(), g->Filas() - 1);
    g->PonMarcador(std::nullopt);
    EXPECT_TRUE(g->EnFilaNueva()) << "the add-new row stays reachable";
}

TEST_F(HojaEdicion, InstrumentReadingsEnterThroughTheSameRules) {
    Sql("UPDATE CXP SET CXPCAPTU = 'A', CXPLINFC = 0, CXPLSUPC = 100 WHERE CXPCARAC = 'PESO'");
    KSTRMain w(ctx);
    HojaVentana& h = HojaVentana::Adjunta(w, ctx);
    Abre(w);
    ui.Limpia();
    DBGrid* g = Grid(w);
    ASSERT_TRUE(w.MSerial->isChecked());
    g->PonColumnaActual(8);
    Teclea(g, "3", false);
    EXPECT_EQ(ui.Textos(), QStringList{ctx.Lang.T(65, 0)}) << "typing into an instrument column is refused";
    ui.Limpia();
    const int antes = g->Filas();
    EXPECT_TRUE(h.ValorCapturado(8, "30.25"));
    QApplication::processEvents();
    EXPECT_EQ(g->Filas(), antes + 1) << "a reading on the add-new row starts a row";
    EXPECT_EQ(Hoja("SELECT PESO, OPERADOR FROM Datos ORDER BY N DESC LIMIT 1"), QStringList{"30.25|ADMIN"});
    EXPECT_EQ(g->ColumnaActual(), 9);
    EXPECT_FALSE(h.ValorCapturado(8, "130")) << "outside the capture limits";
    EXPECT_EQ(Hoja("SELECT PESO FROM Datos ORDER BY N DESC LIMIT 1"), QStringList{"30.25"});
    EXPECT_FALSE(g->Editando());
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    EXPECT_FALSE(h.CapturaEquipo);
}

TEST_F(HojaEdicion, RetypingReachesOnlyThisProgramsWindows) {
    Sql("UPDATE CXP SET CXPEQOP3 = 'E', CXPFORMU = 'Destino' WHERE CXPCARAC = 'DIAM'");
    Sql("UPDATE CXP SET CXPEQOP3 = 'T', CXPFORMU = 'Hoja de calculo' WHERE CXPCARAC = 'LARGO'");
    QLineEdit destino;
    destino.setWindowTitle("Destino de prueba");
    destino.show();
    KSTRMain w(ctx);
    HojaVentana::Adjunta(w, ctx);
    Abre(w);
    ui.Limpia();
    DBGrid* g = Grid(w);
    Teclea(g, "11");
    ESPERA_QUE(destino.text() == "11.00");
    // Another program's window is out of reach: the activation says so.
    w.activateWindow();
    g = Grid(w);
    g->MueveA(g->Filas() - 1, 7);
    Teclea(g, "50");
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("Salida. AppActivaOK.\n\nHoja de calculo")) << ui.Textos()[0].toStdString();
    EXPECT_TRUE(ui.Textos()[0].contains("only the windows of this program"));
}

TEST_F(HojaEdicion, FindMovesTheGridToTheRowMeetingTheCondition) {
    HojaSql("UPDATE Datos SET DIAM = 10.777 WHERE N IN (30, 40)");
    KSTRMain w(ctx);
    HojaVentana::Adjunta(w, ctx);
    Abre(w);
    DBGrid* g = Grid(w);
    g->MueveA(g->Filas() - 1, 6);
    w.Mbuscar->trigger();
    DialBusc* d = w.findChild<DialBusc*>("DialBusc");
    ASSERT_NE(d, nullptr);
    ESPERA_QUE(d->isVisible());
    EXPECT_EQ(d->Text1->text(), "DIAM = ");
    EXPECT_EQ(d->Text1->cursorPosition(), 7);
    d->Text1->setText("DIAM = 10.777");
    d->bFind[0]->click();
    EXPECT_EQ(g->Col(0).Texto(), "30");
    d->bFind[2]->click();
    EXPECT_EQ(g->Col(0).Texto(), "40");
    d->bFind[2]->click();
    EXPECT_EQ(g->Col(0).Texto(), "40") << "next on the last one stays there";
    d->bFind[1]->click();
    EXPECT_EQ(g->Col(0).Texto(), "30");
    ui.Limpia();
    for (const char* c : {"DIAM = 99", "DIAM == ", "NOHAY = 1"}) {
        d->Text1->setText(c);
        d->bFind[0]->click();
        EXPECT_EQ(g->Col(0).Texto(), "30") << c;
    }
    EXPECT_TRUE(ui.Textos().isEmpty());
    // An emptied box offers the condition of the column now current.
    g->PonColumnaActual(1);
    d->Text1->clear();
    d->Form_Activate();
    EXPECT_EQ(d->Text1->text(), "Fecha >= #yyyy-mm-dd#");
    EXPECT_EQ(d->Text1->cursorPosition(), 10);
}

TEST_F(HojaEdicion, ANoteBeingEditedIsStoredOnceWhenTheSheetCloses) {
    HojaSql("UPDATE Datos SET BITACORA = 'Cambio de turno' WHERE N = 359");
    KSTRMain w(ctx);
    HojaVentana& h = HojaVentana::Adjunta(w, ctx);
    w.show();
    QApplication::setActiveWindow(&w);
    Abre(w);
    DBGrid* g = Grid(w);
    // A note being edited when the sheet closes is stored first, once.
    g->MueveA(FilaDeN(g, 359), 6);
    w.Bitacora->setFocus();
    QApplication::processEvents();
    w.Bitacora->setPlainText("Cierre de turno");
    ui.Limpia();
    h.CerrarHojaDatos();
    QApplication::processEvents();
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("\n").toStdString();
    EXPECT_EQ(Hoja("SELECT BITACORA FROM Datos WHERE N = 359"), QStringList{"Cierre de turno"});
    EXPECT_EQ(Log(), QStringList{"ADMIN|" + Accion(359, "", "Cambio de turno", "Cierre de turno")});
}

TEST_F(HojaEdicion, NotesFrozenColumnsAndAFailureBeforeTheUpdateAreHandled) {
    HojaSql("UPDATE Datos SET BITACORA = 'Cambio de turno' WHERE N = 360");
    KSTRMain w(ctx);
    HojaVentana& h = HojaVentana::Adjunta(w, ctx);
    Abre(w);
    DBGrid* g = Grid(w);
    g->MueveA(FilaDeN(g, 360), 6);
    EXPECT_EQ(w.Bitacora->toPlainText(), "Cambio de turno");
    // A changed note is saved and logged like any other stored value.
    w.Bitacora->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(h.NotaRenglon, 360);
    w.Bitacora->setPlainText("Cambio de inserto");
    g->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Hoja("SELECT BITACORA FROM Datos WHERE N = 360"), QStringList{"Cambio de inserto"});
    EXPECT_EQ(Log(), QStringList{"ADMIN|" + Accion(360, "", "Cambio de turno", "Cambio de inserto")});
    // Without the right to change, a stored note keeps its text.
    ctx.Poder.Modifica = false;
    ui.Limpia();
    w.Bitacora->setFocus();
    QApplication::processEvents();
    QTest::keyClick(w.Bitacora, 'x');
    EXPECT_EQ(w.Bitacora->toPlainText(), "Cambio de inserto");
    EXPECT_EQ(ui.Textos(), QStringList{ctx.Lang.T(70, 0)});
    // ... by no other road either: Backspace, cut, paste.
    QApplication::clipboard()->setText("pegado");
    w.Bitacora->moveCursor(QTextCursor::End);
    QTest::keyClick(w.Bitacora, Qt::Key_Backspace);
    w.Bitacora->selectAll();
    QTest::keyClick(w.Bitacora, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(w.Bitacora, Qt::Key_V, Qt::ControlModifier);
    w.Bitacora->cut();
    w.Bitacora->paste();
    EXPECT_EQ(w.Bitacora->toPlainText(), "Cambio de inserto");
    g->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Hoja("SELECT BITACORA FROM Datos WHERE N = 360"), QStringList{"Cambio de inserto"});
    w.Bitacora->setFocus();
    QApplication::processEvents();
    ctx.Poder.Modifica = true;
    g->setFocus();

    // Freezing asks how many columns; as many as the characteristics leaves the tick off.
    ui.Escribe("2");
    w.MFixCar1->trigger();
    EXPECT_TRUE(w.MFixCar1->isChecked());
    EXPECT_EQ(h.ColumnasFijas, 2);
    EXPECT_EQ(g->Paneles(), 3);
    ui.Escribe("4");
    w.MFixCar1->trigger();   // off
    w.MFixCar1->trigger();   // on again: asks again
    EXPECT_FALSE(w.MFixCar1->isChecked());

    // An unexpected failure before the update is shown and keeps the cell in edit.
    // (the outside request table lacks the columns the option writes).
    ctx.Inst.EnlazaTERDIN = true;
    HojaSql("CREATE TABLE TERDIN (ENRQST TEXT(20), ENTEST TEXT(10))");
    ctx.Hoja.Columnas[1].Clave = "ENRQST";   // the request number leads the sheet
    g->MueveA(FilaDeN(g, 350), 7);
    ui.Limpia();
    Teclea(g, "50.02");
    ASSERT_EQ(ui.Textos().size(), 1) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(ui.Textos()[0].startsWith("KSTRMain. Table2_BeforeColUpdate.")) << ui.Textos()[0].toStdString();
    EXPECT_TRUE(g->Editando());
    EXPECT_EQ(Log().size(), 1) << "nothing logged for a value not stored";
    Pulsa(g, Qt::Key_Escape);
}

TEST_F(HojaEdicion, AShiftOfTypedValuesIsStoredLoggedAndRolledUpWhenTheSheetCloses) {
    // The machine and product's own settings row for the diameter, stored limits.
    {
        ado::Connection c;
        c.Open(ctx.Cnx.StrCnxConf);
        c.Execute("CREATE TEMP TABLE T AS SELECT * FROM CXP WHERE CXPCARAC = 'DIAM'");
        c.Execute("UPDATE T SET CXPMAQUI = 'M1', CXPPRODU = 'P1', CXPETAPA = 'C', CXPLINFC = 0, CXPLSUPC = 100");
        c.Execute("INSERT INTO CXP SELECT * FROM T");
    }
    KSTRMain w(ctx);
    HojaVentana::Adjunta(w, ctx);
    Abre(w);
    ASSERT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    DBGrid* g = Grid(w);
    const int antes = g->Filas();
    // Five samples of the four characteristics, typed row by row; each Enter moves right.
    const QStringList valores = {"10.00", "50.00", "30.00", "0",  "10.01", "50.01", "30.01", "0",
                                 "10.02", "50.02", "30.02", "1",  "10.06", "50.03", "30.03", "0",
                                 "10.00", "49.99", "29.99", "2"};
    for (int i = 0; i < valores.size(); ++i) {
        if (i % 4 == 0) {
            g->PonMarcador(std::nullopt);
            g->PonColumnaActual(6);
        }
        Teclea(g, valores[i]);
    }
    EXPECT_EQ(g->Filas(), antes + 5);
    // Two values retyped: two change-log lines.
    g->MueveA(antes + 1, 6);
    Teclea(g, "10.03");
    g->MueveA(antes + 3, 9);
    Teclea(g, "1");
    ui.Limpia();
    // Entering a selection list closes the sheet, which runs the monitors.
    w.ComboOper->setFocus(Qt::MouseFocusReason);
    ESPERA_QUE(!g->isVisible());
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();

    // Status bits by value: out of control above 10.012, out of specification above 10.05;
    // the subgroup of five closes on the last row with a range beyond its limit.
    const QStringList filas = Hoja("SELECT DIAM, LARGO, PESO, RAYAS, OPERADOR, FLAGS FROM Datos ORDER BY N DESC LIMIT 5");
    EXPECT_EQ(filas, (QStringList{"10|49.99|29.99|2|ADMIN|4", "10.06|50.03|30.03|1|ADMIN|3",
                                  "10.02|50.02|30.02|1|ADMIN|1", "10.03|50.01|30.01|0|ADMIN|1",
                                  "10|50|30|0|ADMIN|0"}));
    EXPECT_EQ(Log(), (QStringList{"ADMIN|" + Accion(antes + 2, "DIAM", "10.01", "10.03"),
                                  "ADMIN|" + Accion(antes + 4, "RAYAS", "0", "1")}));
    const int cxp = Valor("SELECT CXPDISPO FROM CXP WHERE CXPMAQUI='M1' AND CXPPRODU='P1' AND CXPCARAC='DIAM'").toInt();
    EXPECT_EQ(cxp, 1 + 2 + 4) << "out of control, out of specification, range out of control";
    const int pxm = Valor("SELECT PXMDISPO FROM PXM WHERE PXMMAQUI='M1' AND PXMPRODU='P1'").toInt();
    EXPECT_EQ(pxm, cxp);
    EXPECT_EQ(Valor("SELECT MXEDISPO FROM MXE WHERE MXEMAQUI='M1' AND MXEESTAC='E1'").toInt(), pxm);
    EXPECT_EQ(Valor("SELECT EXUDISPO FROM EXU WHERE EXUESTAC='E1'").toInt(), pxm);
    EXPECT_EQ(ctx.FechaCambioMonitor, SinCambios());
    EXPECT_EQ(ctx.FechaCambioRangos, SinCambios());
}

TEST_F(HojaEdicion, TheNoteBoxTakesSeveralLinesUpTo998Characters) {
    KSTRMain w(ctx);
    HojaVentana::Adjunta(w, ctx);
    Abre(w);
    DBGrid* g = Grid(w);
    g->MueveA(FilaDeN(g, 359), 6);
    w.Bitacora->setFocus();
    QApplication::processEvents();
    w.Bitacora->setPlainText("primera línea\nsegunda línea");
    g->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Hoja("SELECT BITACORA FROM Datos WHERE N = 359"), QStringList{"primera línea\nsegunda línea"});
    w.Bitacora->setFocus();
    QApplication::processEvents();
    w.Bitacora->setPlainText(QString(1200, 'n'));
    EXPECT_EQ(w.Bitacora->toPlainText().size(), 998);
    g->setFocus();
    QApplication::processEvents();
}

TEST_F(HojaEdicion, TextsThatAreNoNumberAreRefusedAndADecimalCommaIsRead) {
    PonLocaleSistema(QLocale::c());
    HojaSql("UPDATE Datos SET DIAM = 10.5 WHERE N = 300");
    KSTRMain w(ctx);
    HojaVentana::Adjunta(w, ctx);
    Abre(w);
    DBGrid* g = Grid(w);
    struct Caso {
        const char* tecleado;
        const char* guardado;   // "" refused: the stored 10.5 stays
    } casos[] = {{"abc", ""}, {"12 kg", ""}, {"1-2", ""}, {"11,25", "11.25"}, {"10.75", "10.75"}, {"1.1e1", "11"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tecleado);
        HojaSql("UPDATE Datos SET DIAM = 10.5 WHERE N = 300");
        Pulsa(g, Qt::Key_F5);
        ui.Limpia();
        g->MueveA(FilaDeN(g, 300), 6);
        Teclea(g, c.tecleado);
        ESPERA_QUE(!g->Editando());
        if (*c.guardado) {
            EXPECT_EQ(Hoja("SELECT DIAM FROM Datos WHERE N = 300"), QStringList{c.guardado});
            EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
        } else {
            EXPECT_EQ(Hoja("SELECT DIAM FROM Datos WHERE N = 300"), QStringList{"10.5"});
            EXPECT_EQ(ui.Textos(), QStringList{ctx.Lang.T(95, 0) + " " + c.tecleado});
            EXPECT_EQ(g->Col(6).TextoEn(g->Fuente()->MarcadorDe(FilaDeN(g, 300))), "10.50") << "the old value shows";
        }
    }
    const QStringList log = Log();
    EXPECT_EQ(log.size(), 3) << "a text that is no number is not logged: " << log.join("|").toStdString();
    PonLocaleSistema(QLocale::system());
}

TEST_F(HojaEdicion, AWriteTheDatabaseRefusesIsReportedOnceUndoneAndLeavesNoEmptyRow) {
    KSTRMain w(ctx);
    HojaVentana::Adjunta(w, ctx);
    Abre(w);
    DBGrid* g = Grid(w);
    const int antes = g->Filas();
    const QStringList filas = Hoja("SELECT N FROM Datos ORDER BY N");
    ASSERT_TRUE(g->EnFilaNueva());
    Pulsa(g, Qt::Key_Home);
    ASSERT_EQ(g->ColumnaActual(), 0) << "Home goes to the sample number";
    Teclea(g, "x");                  // the first key stores a row; N refuses the text
    ESPERA_QUE(Hoja("SELECT N FROM Datos ORDER BY N") == filas);
    EXPECT_EQ(ui.Textos(), QStringList{ctx.Lang.T(84, 0)}) << ui.Textos().join("|").toStdString();
    EXPECT_FALSE(g->Editando()) << "the refused edit is undone";
    EXPECT_EQ(g->Filas(), antes);
    // Nothing brings the refusal back: moving, Escape, Enter, closing the sheet.
    Pulsa(g, Qt::Key_Escape);
    Pulsa(g, Qt::Key_Return);
    g->MueveA(0, 6);
    EXPECT_EQ(ui.Textos().size(), 1);
    // A stored row's number refused the same way keeps its row, and the change log keeps no
    // line for a change the sheet does not hold.
    const QStringList log = Log();
    g->MueveA(FilaDeN(g, 300), 0);
    Teclea(g, "301");
    ESPERA_QUE(!g->Editando());
    EXPECT_EQ(ui.Textos().size(), 2);
    EXPECT_EQ(Hoja("SELECT N FROM Datos ORDER BY N"), filas);
    EXPECT_EQ(Log(), log);
    // A value the sheet then takes is logged as before.
    g->MueveA(FilaDeN(g, 300), 6);
    Teclea(g, "10.25");
    ESPERA_QUE(!g->Editando());
    EXPECT_EQ(Log().size(), log.size() + 1) << Log().join("|").toStdString();
}

TEST_F(HojaEdicion, AWriteLockedByAnotherStationIsRetriedThenReportedOnceAndTheTypedValueStays) {
    HojaSql("UPDATE Datos SET DIAM = 10.5 WHERE N = 300");
    KSTRMain w(ctx);
    HojaVentana& h = HojaVentana::Adjunta(w, ctx);
    h.IntentosBloqueo = 2;
    Abre(w);
    DBGrid* g = Grid(w);
    // Another station holds the sheet's write lock.
    auto otra = std::make_unique<ado::Connection>();
    otra->Open(ConnStr(ctx.Cnx, kJet4, ctx.Cnx.DirDatos + "F1/M1/P1.mdb"));
    otra->BeginTrans();
    otra->Execute("UPDATE Datos SET BITACORA = 'otra' WHERE N = 1");
    struct Caso {
        const char* que;
        bool nueva;      // the add-new row, else a stored value
        bool libera;     // the other station lets go while the write is tried again
    } casos[] = {
        {"stored value, lock kept", false, false},
        {"new row, lock kept", true, false},
        {"stored value, lock let go", false, true},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.que);
        ui.Limpia();
        const int filas = Hoja("SELECT N FROM Datos").size();
        if (k.nueva) g->MueveA(g->Filas(), 6);
        else g->MueveA(FilaDeN(g, 300), 6);
        if (k.libera) QTimer::singleShot(300, [&] { otra->CommitTrans(); });
        // On the add-new row the first key makes the row: refused, it is reported (a real
        // message box then takes the keys that follow).
        Teclea(g, k.nueva ? "1" : "11", !k.nueva);
        if (k.libera) {
            EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
            EXPECT_FALSE(g->Editando());
            EXPECT_EQ(Hoja("SELECT DIAM FROM Datos WHERE N = 300"), QStringList{"11"});
            continue;
        }
        ASSERT_EQ(ui.Textos().size(), 1) << ui.Textos().join("|").toStdString();
        EXPECT_TRUE(ui.Textos()[0].contains("locked")) << ui.Textos()[0].toStdString();
        EXPECT_EQ(Hoja("SELECT N FROM Datos").size(), filas);
        EXPECT_EQ(Hoja("SELECT DIAM FROM Datos WHERE N = 300"), QStringList{"10.5"});
        if (!k.nueva) {
            EXPECT_TRUE(g->Editando()) << "the typed value stays in its cell";
            auto* editor = g->findChild<QLineEdit*>("EditorCelda");
            ASSERT_TRUE(editor);
            EXPECT_EQ(editor->text(), "11.00");
            Pulsa(g, Qt::Key_Escape);
        }
    }
}
