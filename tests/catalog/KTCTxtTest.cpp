// The reaction text editor driven offscreen on the sample catalog: the list and the text of
// the current key, a text saved in seven slices of 198 characters, the box's length limit,
// the key test of a typed key, typing without a key, the question when leaving a row after
// typing, a failed save that loses nothing, and the double-click that fills the settings
// editor's first empty text key box.
#include "ApoyoCatalogo.h"

#include "catalog/KTCCxP.h"
#include "catalog/KTCTxt.h"
#include "catalog/KTCTxtProc.h"
#include "mainwin/ApoyoVentanas.h"
#include "support/EsperaQue.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace kstr;
using namespace kstr::test;

namespace {


class EditorTextos : public CatalogoKTC {
protected:
    EditorTextos() {
        Sql("INSERT INTO TEX (TEXCLAVE, TEXLIN01, TEXLIN02) VALUES ('ALARMA1', ?, ?)",
            {QString("Pare la máquina\r\ny avise").leftJustified(198, ' '), QString(198, ' ')});
        Sql("INSERT INTO TEX (TEXCLAVE, TEXLIN01) VALUES ('INFO1', 'Mida en frío')");
    }
    std::unique_ptr<KTCTxt> Abre() {
        auto w = std::make_unique<KTCTxt>(ctx);
        w->show();
        (void)QTest::qWaitForWindowExposed(w.get());
        return w;
    }
    void Fila(KTCTxt& w, const QString& clave) {
        FuenteFilas* f = w.DBGrid1->Fuente();
        for (int i = 0; i < f->Filas(); ++i)
            if (f->Valor(i, 0).toString() == clave) {
                ASSERT_TRUE(w.DBGrid1->PonFila(i));
                return;
            }
        FAIL() << "no row " << clave.toStdString();
    }
    // Types a key into the list's add-new row and ends it with Enter.
    void NuevaClave(KTCTxt& w, const QString& clave) {
        w.DBGrid1->setFocus();
        ASSERT_TRUE(w.DBGrid1->PonMarcador(std::nullopt));
        for (QChar c : clave) QTest::keyClick(Foco(w.DBGrid1), c.toLatin1());
        QTest::keyClick(Foco(w.DBGrid1), Qt::Key_Return);
    }
    QStringList Lineas(const QString& clave) {
        ado::Recordset rs;
        rs.Open("SELECT * FROM TEX WHERE TEXCLAVE = ?", cnx, {clave});
        QStringList l;
        if (rs.Eof()) return l;
        for (int i = 1; i <= 7; ++i) l << rs.Value(i).toString();
        return l;
    }
};

}  // namespace

TEST_F(EditorTextos, ListShowsTheKeysAndTheBoxTheCurrentText) {
    auto w = Abre();
    EXPECT_EQ(w->windowTitle(), "[44.50]");
    ASSERT_EQ(w->DBGrid1->Filas(), 2);
    EXPECT_EQ(w->DBGrid1->Col(0).Titulo(), "[44.8] (12)");
    EXPECT_EQ(w->DBGrid1->Col(0).LimiteCaracteres(), 12);
    for (int c = 1; c < w->DBGrid1->Columnas(); ++c) EXPECT_FALSE(w->DBGrid1->Col(c).Visible()) << c;
    EXPECT_EQ(w->Label2->text(), "[44.55] ALARMA1");
    EXPECT_EQ(w->txtLinea->toPlainText(), "Pare la máquina\ny avise");
    EXPECT_FALSE(w->cmdGrabar->isEnabled());
    EXPECT_EQ(w->cmdGrabar->text(), "[2.16]");
    Fila(*w, "INFO1");
    EXPECT_EQ(w->Label2->text(), "[44.55] INFO1");
    EXPECT_EQ(w->txtLinea->toPlainText(), "Mida en frío");
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(EditorTextos, TextIsSavedInSevenSlicesOf198Characters) {
    auto w = Abre();
    Fila(*w, "INFO1");
    w->txtLinea->clear();
    QString texto;
    for (int i = 0; i < 200; ++i) texto += QChar('a' + i % 26);
    QTest::keyClicks(w->txtLinea, texto);
    EXPECT_TRUE(w->Modificado());
    EXPECT_EQ(w->ClaveEditada(), "INFO1");
    EXPECT_TRUE(w->cmdGrabar->isEnabled());
    EXPECT_EQ(w->cmdGrabar->text(), "[2.16] INFO1");
    w->cmdGrabar->click();
    const QStringList l = Lineas("INFO1");
    ASSERT_EQ(l.size(), 7);
    EXPECT_EQ(l[0], texto.left(198));
    EXPECT_EQ(l[1], texto.mid(198) + QString(196, ' '));
    for (int i = 2; i < 7; ++i) EXPECT_EQ(l[i], QString(198, ' ')) << i;
    EXPECT_FALSE(w->Modificado());
    EXPECT_FALSE(w->cmdGrabar->isEnabled());
    EXPECT_EQ(w->cmdGrabar->text(), "[2.16]");
    // The list was read again: back on the row, the box shows what was saved.
    Fila(*w, "ALARMA1");
    Fila(*w, "INFO1");
    EXPECT_EQ(w->txtLinea->toPlainText(), texto);
    // A line break is stored as CR LF and may fall across two slices.
    w->txtLinea->setPlainText(QString(197, 'x'));
    w->txtLinea->moveCursor(QTextCursor::End);
    QTest::keyClick(w->txtLinea, Qt::Key_Return);
    QTest::keyClicks(w->txtLinea, "fin");
    w->cmdGrabar->click();
    EXPECT_EQ(Lineas("INFO1").mid(0, 2), QStringList({QString(197, 'x') + "\r", "\nfin" + QString(194, ' ')}));
}

TEST_F(EditorTextos, BoxTakesAtMost1386Characters) {
    auto w = Abre();
    w->txtLinea->setPlainText(QString(1384, 'x'));
    w->txtLinea->moveCursor(QTextCursor::End);
    QTest::keyClick(w->txtLinea, Qt::Key_Return);   // a line break takes two
    QTest::keyClicks(w->txtLinea, "abc");
    EXPECT_EQ(w->txtLinea->toPlainText(), QString(1384, 'x') + "\n");
    w->txtLinea->setPlainText(QString(1380, 'x'));
    w->txtLinea->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText("123456789");
    w->txtLinea->paste();
    EXPECT_EQ(ktctxt::LargoCatalogo(w->txtLinea->toPlainText()), 1386);
    EXPECT_TRUE(w->txtLinea->toPlainText().endsWith("x123456"));
}

TEST_F(EditorTextos, KeyTestRefusesTheFirstCharacterOutsideTheSet) {
    const struct {
        const char* clave;
        const char* aviso;   // "" passes
    } casos[] = {
        {"ab_-Z9", ""},
        {"A B", "[   ] (32) [44.66] A B"},
        {"A.B.", "[ . ] (46) [44.66] A.B."},
        {"añ", "[ Ñ ] (209) [44.66] añ"},
        {"", "[44.67]"},
    };
    for (const auto& c : casos) {
        const auto r = ktctxt::RevisaClave(QString::fromUtf8(c.clave), ctx.Lang);
        EXPECT_EQ(r.value_or(""), QString::fromUtf8(c.aviso)) << c.clave;
    }
    auto w = Abre();
    NuevaClave(*w, "alto-1");
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM TEX WHERE TEXCLAVE = 'alto-1'"), 1);   // as typed
    NuevaClave(*w, "AB.C");
    EXPECT_TRUE(ui.Mostro("[ . ] (46) [44.66] AB.C")) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM TEX"), 3);
    // A key that exists is refused by the catalog, and said.
    QTest::keyClick(Foco(w->DBGrid1), Qt::Key_Escape);
    QTest::keyClick(Foco(w->DBGrid1), Qt::Key_Escape);
    ui.Limpia();
    NuevaClave(*w, "INFO1");
    EXPECT_FALSE(ui.Textos().isEmpty());
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM TEX"), 3);
    // A stored key emptied is refused; the row keeps its key.
    QTest::keyClick(Foco(w->DBGrid1), Qt::Key_Escape);
    QTest::keyClick(Foco(w->DBGrid1), Qt::Key_Escape);
    ui.Limpia();
    Fila(*w, "INFO1");
    QTest::keyClick(Foco(w->DBGrid1), Qt::Key_F2);
    QTest::keyClick(Foco(w->DBGrid1), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Foco(w->DBGrid1), Qt::Key_Delete);
    QTest::keyClick(Foco(w->DBGrid1), Qt::Key_Return);
    EXPECT_TRUE(ui.Mostro("[44.67]")) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM TEX WHERE TEXCLAVE = 'INFO1'"), 1);
}

TEST_F(EditorTextos, TypingWithoutAKeyEnablesNothing) {
    auto w = Abre();
    w->DBGrid1->setFocus();
    ASSERT_TRUE(w->DBGrid1->PonMarcador(std::nullopt));
    EXPECT_EQ(w->txtLinea->toPlainText(), "Pare la máquina\ny avise");   // the add-new row keeps the text
    QTest::keyClicks(w->txtLinea, "nuevo");
    EXPECT_TRUE(w->Modificado());
    EXPECT_TRUE(w->ClaveEditada().isEmpty());
    EXPECT_FALSE(w->cmdGrabar->isEnabled());
    w->cmdGrabar_Click();
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM TEX"), 2);
}

TEST_F(EditorTextos, LeavingTheRowAsksAndSavesUnderTheKeyTyped) {
    auto w = Abre();
    QTest::keyClicks(w->txtLinea, "!");
    ui.Responde(Respuesta::No);
    Fila(*w, "INFO1");
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].texto, "[44.64]");
    EXPECT_EQ(ui.Mostrados[0].titulo, "[44.50]");
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::YesNo | mb::Exclamation);
    EXPECT_FALSE(w->Modificado());
    EXPECT_EQ(w->txtLinea->toPlainText(), "Mida en frío");
    EXPECT_EQ(Lineas("ALARMA1")[0].trimmed(), "Pare la máquina\r\ny avise");

    w->txtLinea->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->txtLinea, " y seco");
    ui.Responde(Respuesta::Yes);
    Fila(*w, "ALARMA1");
    EXPECT_EQ(Lineas("INFO1")[0].trimmed(), "Mida en frío y seco");
    EXPECT_EQ(w->Label2->text(), "[44.55] ALARMA1");
    EXPECT_EQ(w->txtLinea->toPlainText(), "Pare la máquina\ny avise");
    EXPECT_FALSE(w->cmdGrabar->isEnabled());
}

TEST_F(EditorTextos, FailedSaveIsReportedAndTheTextStaysToBeSaved) {
    auto w = Abre();
    Sql("CREATE TRIGGER sin_tex BEFORE UPDATE ON TEX BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
    QTest::keyClicks(w->txtLinea, "?");
    w->cmdGrabar->click();
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("KTCTxt. Graba.")) << ui.Textos()[0].toStdString();
    EXPECT_TRUE(w->Modificado());
    EXPECT_TRUE(w->cmdGrabar->isEnabled());
    // Leaving the row with Yes: the failure keeps the row's text in the box, still to be saved.
    ui.Limpia();
    ui.Responde(Respuesta::Yes);
    Fila(*w, "INFO1");
    EXPECT_TRUE(ui.Mostro("[44.64]"));
    EXPECT_TRUE(w->txtLinea->toPlainText().startsWith("?Pare"));
    EXPECT_EQ(w->ClaveEditada(), "ALARMA1");
    EXPECT_TRUE(w->cmdGrabar->isEnabled());
}

TEST_F(EditorTextos, DoubleClickFillsTheSettingsEditorsFirstEmptyTextBox) {
    RegistraTextos(ctx.Ventanas);
    KTCCxP e(ctx);
    e.KTCtxtMaqui = "***";
    e.KTCtxtProdu = "***";
    e.KTCtxtForma = "F1";
    e.KTCtxtCarac = "DIAM";
    ASSERT_TRUE(e.Carga());
    e.show();
    ASSERT_TRUE(e.cmdTextos->isEnabled());
    e.txtInfo[0]->setText("OTRO");
    auto dobleClic = [&](KTCTxt* t, const QString& clave) {
        Fila(*t, clave);
        QAbstractItemView* vista = t->DBGrid1->findChildren<QAbstractItemView*>().value(0);
        ASSERT_TRUE(vista);
        const QPoint p = vista->visualRect(vista->model()->index(t->DBGrid1->Fila(), 0)).center();
        QTest::mouseDClick(vista->viewport(), Qt::LeftButton, {}, p);
    };
    auto abreYPulsa = [&](const QString& clave) {
        bool visto = false;
        AlMostrarse<KTCTxt>([&](KTCTxt* t) {
            visto = t->Editor == &e;
            dobleClic(t, clave);
            t->close();
        });
        Salvavidas();
        e.cmdTextos->click();
        EXPECT_TRUE(visto);
    };
    abreYPulsa("INFO1");
    EXPECT_EQ(e.txtInfo[1]->text(), "INFO1");
    EXPECT_TRUE(e.txtInfo[2]->text().isEmpty());
    e.txtInfo[2]->setText("B");
    e.txtInfo[3]->setText("C");
    abreYPulsa("ALARMA1");
    QStringList cajas;
    for (QLineEdit* c : e.txtInfo) cajas << c->text();
    EXPECT_EQ(cajas.join(' '), "OTRO INFO1 B C");
}
