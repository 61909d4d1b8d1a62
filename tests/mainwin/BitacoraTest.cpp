// The logbook window on a sample row of a real sheet file: the entry it shows, the closing
// rules with and without a signature (no way out without a valid one), what it writes, and the
// alarm's colours.
#include "ApoyoUsuarios.h"
#include "ApoyoVentanas.h"

#include "core/sheet/HojaEjemplo.h"
#include "mainwin/Bitacora.h"
#include "mainwin/BitacoraProc.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

const QString kTexto = "turno noche @DIAM (ajuste) pieza $DIAM OPER1 26-dic-2026  10:15:00";
// Signing right: character 13 of the rights string.
const QString kFirma = "00000000000010000000", kSinFirma = "00000000000000000000";

class VentanaBitacora : public ::testing::Test {
protected:
    void SetUp() override {
        // Texts that name their own item, up to table 67.
        t.ctx.Lang.Dimensiona(1, 100, 67);
        for (int tabla = 0; tabla <= 67; ++tabla)
            for (int i = 0; i <= 100; ++i) t.ctx.Lang.Pon(1, i, tabla, QString("[%1.%2]").arg(tabla).arg(i));
        t.ctx.Maquina = "M1";
        t.ctx.Producto = "P1";
        t.ctx.Hoja.Columnas.resize(3);
        t.ctx.Hoja.Columnas[1].Clave = "DIAM";
        t.ctx.Hoja.Columnas[2].Clave = "DIAM2";
        ASSERT_TRUE(CreaHojaEjemplo(t.ctx.Cnx.DirDatos, QString(), QDate(2024, 5, 2)));
        hoja.Open(ConnStr(t.ctx.Cnx, kJet4, t.ctx.Cnx.DirDatos + "F1/M1/P1.mdb"));
        hoja.Execute("UPDATE Datos SET BITACORA = ? WHERE N = 7", {kTexto});
        rs.Open("SELECT N, FECHA, BITACORA FROM Datos ORDER BY FECHA, N", hoja);
        t.Usuario("SUP1", kFirma, HashClave("firma-1"));
        t.Usuario("JEFE", kSinFirma, HashClave("jefe-12"));
        t.Usuario("OPER3", kSinFirma, HashClave("oper-33"));
        t.Sql("UPDATE PXM SET PXMSUPV2 = 'jefe' WHERE PXMMAQUI = 'M1' AND PXMPRODU = 'P1'");
    }
    std::unique_ptr<Bitacora> Ventana(bool pass, bool log = false, int col = 1) {
        auto b = std::make_unique<Bitacora>(t.ctx);
        b->Titulo = "Alarma";
        b->Mensaje = "Punto fuera de control";
        b->Alarma = "Regla 1 <RGB(255,0,0)>fuera del límite";
        b->NeedsPass = pass;
        b->NeedsLog = log;
        b->ColAbs = col;
        b->nReg = 7;
        b->RsDatos = &rs;
        b->show();
        return b;
    }
    QString Texto() { return test::PrimerValor(hoja, "SELECT BITACORA FROM Datos WHERE N = 7").toString(); }

    test::ContextoCatalogo t;
    ado::Connection hoja;
    ado::Recordset rs;
};

TEST_F(VentanaBitacora, ShowsTheEntryAndTheAlarmColouredAfterItsTag) {
    auto b = Ventana(true);
    EXPECT_EQ(b->windowTitle(), "Alarma");
    ASSERT_TRUE(b->screen());
    EXPECT_LE((b->geometry().center() - b->screen()->availableGeometry().center()).manhattanLength(), 4)
        << "centred on the screen";
    EXPECT_EQ(b->txtLOG->toPlainText(), "(ajuste) pieza");
    EXPECT_EQ(b->txtClave->text(), "OPER1");
    EXPECT_TRUE(b->txtContra->isVisibleTo(b.get()));
    const QString alarma = b->rtbAlarm->toPlainText();
    EXPECT_EQ(alarma, "Regla 1 fuera del límite");
    QTextCursor c(b->rtbAlarm->document());
    c.setPosition(3);
    EXPECT_NE(c.charFormat().foreground().color(), QColor(255, 0, 0)) << "before the tag";
    c.setPosition(int(alarma.indexOf("fuera")) + 2);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0)) << "after the tag";
    EXPECT_EQ(b->rtbAlarm->textCursor().position(), 0);
    // Another characteristic, even one whose key begins with DIAM, gets the free note.
    auto otra = Ventana(false, false, 2);
    EXPECT_EQ(otra->txtLOG->toPlainText(), "turno noche");
    EXPECT_EQ(otra->txtClave->text(), "");
    EXPECT_FALSE(otra->txtContra->isVisibleTo(otra.get()));
}

TEST_F(VentanaBitacora, ASignatureNeedsAKnownUserTheRightPasswordAndTheRightToSign) {
    struct Caso {
        const char* clave;
        const char* contra;
        int texto;   // item of table 45 shown; 0: accepted
    };
    const Caso casos[] = {{"NADIE", "x", 19}, {"SUP1", "mala", 18}, {"OPER3", "oper-33", 17},
                          {"JEFE", "jefe-12", 0}};   // a supervisor of the machine and product
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.clave);
        auto b = Ventana(true);
        b->txtLOG->setPlainText("nuevo");
        b->txtClave->setText(c.clave);
        b->txtContra->setText(c.contra);
        t.ui.Limpia();
        b->close();
        if (c.texto) {
            EXPECT_TRUE(b->isVisible()) << "the window stays open";
            EXPECT_EQ(t.ui.Textos(), QStringList{QString("[45.%1]").arg(c.texto)});
            EXPECT_EQ(Texto(), kTexto) << "nothing is written";
        } else {
            EXPECT_FALSE(b->isVisible());
            EXPECT_EQ(b->result(), QDialog::Accepted);
            EXPECT_TRUE(Texto().startsWith("turno noche @DIAM nuevo $DIAM OPER1 26-dic-2026  10:15:00 $DIAM JEFE "))
                << Texto().toStdString();
            EXPECT_EQ(FirmadoPorOK(rs, 7, "DIAM", t.ui), "OPER1") << "the first signature counts";
        }
    }
}

TEST_F(VentanaBitacora, OnlyAValidSignatureClosesAWindowThatNeedsOneAndEnterInThePasswordBoxConfirms) {
    auto b = Ventana(true);
    EXPECT_TRUE(b->findChildren<QPushButton*>().isEmpty()) << "no button leaves without a signature";
    b->txtLOG->setPlainText("cambiado");
    b->txtClave->setText("SUP1");
    b->txtContra->setText("mala");
    for (QWidget* w : std::initializer_list<QWidget*>{b->txtLOG, b->txtClave, b->txtContra}) {
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(b->isVisible()) << "Esc closed it from " << w->objectName().toStdString();
    }
    EXPECT_TRUE(t.ui.Textos().isEmpty()) << "Esc does nothing: " << t.ui.Textos().join("|").toStdString();
    b->close();
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(t.ui.Textos(), QStringList{"[45.18]"});
    EXPECT_EQ(Texto(), kTexto) << "nothing is written";
    // Without a signature to give, Esc closes the window and confirms the entry.
    auto n = Ventana(false, false, 2);
    n->txtLOG->setPlainText("sin firma");
    QTest::keyClick(n->txtLOG, Qt::Key_Escape);
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(n->result(), QDialog::Accepted);
    EXPECT_TRUE(Texto().endsWith(" @DIAM2 sin firma")) << Texto().toStdString();

    auto e = Ventana(true);
    e->txtLOG->setPlainText("otro");
    e->txtClave->setText("SUP1");
    e->txtContra->setText("firma-1");
    QTest::keyClick(e->txtContra, Qt::Key_Return);
    EXPECT_EQ(e->result(), QDialog::Accepted);
    EXPECT_TRUE(Texto().contains("@DIAM otro $DIAM OPER1")) << Texto().toStdString();
    EXPECT_TRUE(Texto().contains("$DIAM SUP1 ")) << Texto().toStdString();
}

TEST_F(VentanaBitacora, TypingGoesToTheEntryAndTabReachesTheSignature) {
    auto b = Ventana(true);
    QApplication::setActiveWindow(b.get());
    ASSERT_EQ(b->focusWidget(), b->txtLOG) << "the entry has the keyboard when the window opens";
    QTest::keyClicks(b->focusWidget(), " nuevo");
    EXPECT_EQ(b->txtLOG->toPlainText(), "(ajuste) pieza nuevo") << "typed after the loaded text";
    QTest::keyClick(b->txtLOG, Qt::Key_Tab);
    EXPECT_EQ(b->txtLOG->toPlainText(), "(ajuste) pieza nuevo") << "Tab is no character of the entry";
    EXPECT_EQ(b->focusWidget(), b->txtClave);
}

TEST_F(VentanaBitacora, WithoutSignatureAnEntryIsWrittenAndAnEmptyOneRefusedWhenNeeded) {
    auto n = Ventana(false, true, 2);
    n->txtLOG->setPlainText("  ");
    n->close();
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(t.ui.Textos(), QStringList{"[45.21]"});
    n->txtLOG->setPlainText("calibrado");
    n->close();
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(Texto(), kTexto + " @DIAM2 calibrado") << "DIAM's entry is untouched";
    // Unchanged and without signature needed: nothing is written.
    auto s = Ventana(false);
    s->close();
    EXPECT_EQ(s->result(), QDialog::Accepted);
    EXPECT_EQ(Texto(), kTexto + " @DIAM2 calibrado");
}

TEST_F(VentanaBitacora, SigningAnUnchangedTextAddsTheSignatureOnly) {
    auto b = Ventana(true, false, 2);   // DIAM2 has no entry: the box shows the free note
    ASSERT_EQ(b->txtLOG->toPlainText(), "turno noche");
    b->txtClave->setText("SUP1");
    b->txtContra->setText("firma-1");
    b->close();
    EXPECT_EQ(b->result(), QDialog::Accepted);
    EXPECT_TRUE(Texto().startsWith(kTexto + " $DIAM2 SUP1 ")) << Texto().toStdString();
    EXPECT_FALSE(Texto().contains("@DIAM2"));
}

TEST(ColoresAlarma, EachTagColoursWhatFollowsIt) {
    const TextoColores a = QuitaColores("a<RGB(255,0,0)>bb<RGB( 0, 128 ,0)>c<RGB(1,2)>d");
    EXPECT_EQ(a.texto, "abbc<RGB(1,2)>d") << "a tag without its parts stays text";
    ASSERT_EQ(a.tramos.size(), 2u);
    EXPECT_EQ(a.tramos[0].desde, 1);
    EXPECT_EQ(a.tramos[0].color, QColor(255, 0, 0));
    EXPECT_EQ(a.tramos[1].desde, 3);
    EXPECT_EQ(a.tramos[1].color, QColor(0, 128, 0));
}

}  // namespace
