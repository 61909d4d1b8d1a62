// The input box the programs share: masking, placing, colouring, its captions, Escape and F6.
#include "platform/widgets/SuperInputBox.h"
#include "mainwin/ApoyoVentanas.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace kstr;

using test::AlMostrarse;
using test::Salvavidas;

TEST(SuperInputBox, MasksWithItsPasswordCharAndAccepts) {
    SuperInputBox d;
    d.Title = "Clave";
    d.Prompt = "Escriba";
    d.XPos = 1500;
    d.YPos = 3000;
    d.ColorFondo = QColor(223, 231, 223);
    d.PasswordChar = "*";
    d.TextoAceptar = "Vale";
    d.TextoCancelar = "Deja";
    QString mostrado;
    AlMostrarse<SuperInputBox>([&](SuperInputBox* s) {
        QTest::keyClicks(s->Text1, "abc");
        mostrado = s->Text1->displayText();
        QTest::keyClick(s->Text1, Qt::Key_Return);
    });
    Salvavidas();
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_EQ(mostrado, "***");
    EXPECT_EQ(d.Resultado, "abc");
    EXPECT_EQ(d.windowTitle(), "Clave");
    EXPECT_EQ(d.Label1->text(), "Escriba");
    EXPECT_EQ(d.Command1->text(), "Vale");
    EXPECT_EQ(d.Command2->text(), "Deja");
    EXPECT_EQ(d.pos(), QPoint(100, 200));
    EXPECT_EQ(d.palette().color(QPalette::Window), QColor(223, 231, 223));
}

TEST(SuperInputBox, EscapeGivesAnEmptyResultAndF6TheDate) {
    SuperInputBox d;
    d.Default = "texto previo";
    AlMostrarse<SuperInputBox>([](SuperInputBox* s) { QTest::keyClick(s->Text1, Qt::Key_Escape); });
    Salvavidas();
    EXPECT_EQ(d.exec(), QDialog::Rejected);
    EXPECT_EQ(d.Resultado, "");
    EXPECT_EQ(d.Text1->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(d.Command1->text(), "Aceptar");   // no captions given: the defaults
    EXPECT_EQ(d.Command2->text(), "Cancelar");

    SuperInputBox f;
    f.Default = "x";
    AlMostrarse<SuperInputBox>([](SuperInputBox* s) {
        QTest::keyClick(s->Text1, Qt::Key_F6);
        s->Command1->click();
    });
    Salvavidas();
    EXPECT_EQ(f.exec(), QDialog::Accepted);
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d$)").match(f.Resultado).hasMatch()) << f.Resultado.toStdString();
}

// A request through the seam reaches the box whole, and a cancel answers nothing.
TEST(SuperInputBox, PideEntradaCarriesTheRequest) {
    SolicitudEntrada s;
    s.prompt = "P";
    s.titulo = "T";
    s.predeterminado = "previo";
    s.passwordChar = "#";
    QString titulo, texto, aceptar;
    bool enmascarado = false;
    AlMostrarse<SuperInputBox>([&](SuperInputBox* b) {
        titulo = b->windowTitle();
        texto = b->Text1->text();
        aceptar = b->Command1->text();
        enmascarado = b->Text1->echoMode() == QLineEdit::Password;
        QTest::keyClick(b->Text1, Qt::Key_End);
        QTest::keyClicks(b->Text1, "2");
        QTest::keyClick(b->Text1, Qt::Key_Enter);
    });
    Salvavidas();
    ResultadoEntrada r = PideEntrada(s, "OK", "Cancel");
    EXPECT_TRUE(r.aceptado);
    EXPECT_EQ(r.texto, "previo2");
    EXPECT_EQ(titulo, "T");
    EXPECT_EQ(texto, "previo");
    EXPECT_EQ(aceptar, "OK");
    EXPECT_TRUE(enmascarado);

    AlMostrarse<SuperInputBox>([](SuperInputBox* b) { b->Command2->click(); });
    Salvavidas();
    r = PideEntrada(s, "OK", "Cancel");
    EXPECT_FALSE(r.aceptado);
    EXPECT_EQ(r.texto, "");
}
