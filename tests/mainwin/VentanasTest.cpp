#include "core/settings/InitIdioma.h"
#include "mainwin/DialIdioma.h"
#include "mainwin/InteraccionKstr.h"
#include "mainwin/MensaBox.h"
#include "mainwin/RutinasVentana.h"
#include "platform/widgets/SuperInputBox.h"
#include "ApoyoVentanas.h"
#include "support/Planta.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include "support/EsperaQue.h"

#include <gtest/gtest.h>

using namespace kstr;

using test::AlMostrarse;
using test::Salvavidas;

namespace {
TablaIdioma Tabla(test::PlantaTemporal& p) {
    InteraccionGuion ui;
    TablaIdioma t;
    InitIdioma(p.Zul(), "KT", t, ui);
    return t;
}
}  // namespace

TEST(MensaBox, ClosesItselfAfterItsDuration) {
    InteraccionGuion ui;
    MensaBox m(nullptr, &ui);
    m.Mensaje = QString(120, 'x');
    m.Icono = 48;
    m.Duracion = 0.3;
    Salvavidas();
    int r = m.exec();
    EXPECT_EQ(r, QDialog::Accepted);   // closed by its timer, not by the safety net
    EXPECT_EQ(m.height(), 120);        // 1800 twips
    EXPECT_EQ(m.width(), 442);         // 6630 twips
    EXPECT_EQ(m.Label1->text(), m.Mensaje);
    EXPECT_FALSE(m.Image1->pixmap().isNull());
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].tipo, InteraccionGuion::Tipo::Beep);
    EXPECT_DOUBLE_EQ(MensaBox::AltoTwips(30), 1350);
}

TEST(MensaBox, WithoutDurationWaitsForAKeyOrAClick) {
    for (int via = 0; via < 3; ++via) {
        InteraccionGuion ui;
        MensaBox m(nullptr, &ui);
        m.Mensaje = "Aviso";
        m.Icono = 0;
        bool abierta = false;
        AlMostrarse<MensaBox>([&, via](MensaBox* d) {
            abierta = d->isVisible() && !d->Timer1->isActive();
            if (via == 0) QTest::keyClick(d, Qt::Key_Escape);
            else if (via == 1) QTest::keyClick(d, Qt::Key_Q);
            else QTest::mouseClick(d->Label1, Qt::LeftButton);
        });
        Salvavidas();
        EXPECT_EQ(m.exec(), QDialog::Accepted) << via;
        EXPECT_TRUE(abierta);
        EXPECT_TRUE(m.Image1->pixmap().isNull());   // icon 0: none, but still a beep
        EXPECT_EQ(ui.Mostrados.size(), 1u);
    }
}

TEST(InteraccionKstr, InputBoxesAndTimedMessagesAreTheProgramsOwn) {
    test::PlantaTemporal p;
    TablaIdioma t = Tabla(p);
    InteraccionKstr ui(&t);
    QString aceptar, cancelar;
    AlMostrarse<SuperInputBox>([&](SuperInputBox* s) {
        aceptar = s->Command1->text();
        cancelar = s->Command2->text();
        QTest::keyClicks(s->Text1, "clave");
        QTest::keyClick(s->Text1, Qt::Key_Enter);
    });
    Salvavidas();
    SolicitudEntrada s;
    s.prompt = "P";
    s.passwordChar = "#";
    ResultadoEntrada r = ui.Entrada(s);
    EXPECT_TRUE(r.aceptado);
    EXPECT_EQ(r.texto, "clave");
    // The buttons speak the program's language.
    EXPECT_EQ(aceptar, t.T(0, 2));
    EXPECT_EQ(cancelar, t.T(4, 2));

    bool vista = false;
    AlMostrarse<MensaBox>([&](MensaBox* m) { vista = m->Label1->text() == "Se cierra sola"; });
    Salvavidas();
    QElapsedTimer reloj;
    reloj.start();
    ui.MensajeTemporal("Se cierra sola", 64, 0.2);
    EXPECT_TRUE(vista);
    EXPECT_LT(reloj.elapsed(), 4000);   // closed by itself, long before the safety net
}

TEST(DialIdioma, ListsEachLanguageInItsOwnNameAndChangesOnlyTheDigit) {
    test::PlantaTemporal p;
    TablaIdioma t = Tabla(p);
    const QString ruta = p.Zul() + "KTLang.ZUL";
    const QByteArray antes = p.Lee("ZUL/KTLang.ZUL");
    InteraccionGuion ui;
    DialIdioma d(t, ui, ruta);
    EXPECT_EQ(d.windowTitle(), t.T(7, 0));
    ASSERT_EQ(d.lstIdiomas->count(), 7);
    EXPECT_EQ(d.lstIdiomas->item(0)->text(), QString::fromUtf8("Español"));
    EXPECT_EQ(d.lstIdiomas->item(3)->text(), "Deutsch");
    EXPECT_EQ(d.lstIdiomas->currentRow(), 0);
    EXPECT_EQ(d.cmdOK->text(), t.T(0, 2));

    d.show();
    d.lstIdiomas->setCurrentRow(4);
    ui.Responde(Respuesta::Cancel);
    d.cmdOK->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(p.Lee("ZUL/KTLang.ZUL"), antes);
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].texto, t.T(90, 0) + "\n" + t.T(12, 0));
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::OKCancel | mb::Information);

    ui.Responde(Respuesta::OK);
    d.cmdOK->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const QByteArray despues = p.Lee("ZUL/KTLang.ZUL");
    ASSERT_EQ(despues.size(), antes.size());
    for (qsizetype i = 0; i < antes.size(); ++i)
        if (i != 2) {
            ASSERT_EQ(despues[i], antes[i]) << i;
        }
    EXPECT_EQ(despues[2], '5');
    EXPECT_EQ(t.Idioma, 1);   // the running program keeps its texts
}

TEST(Mosaico, LayoutByTheNumberOfWindows) {
    const QRect area(0, 0, 1200, 900);
    auto cinco = DisposicionMosaico(area, 5, 500);
    ASSERT_EQ(cinco.size(), 5u);
    EXPECT_EQ(*cinco[0], QRect(0, 0, 1200, 300));   // main window in the top third
    EXPECT_EQ(*cinco[1], QRect(0, 300, 600, 300));
    EXPECT_EQ(*cinco[2], QRect(600, 300, 600, 300));
    EXPECT_EQ(*cinco[3], QRect(0, 600, 600, 300));
    EXPECT_EQ(*cinco[4], QRect(600, 600, 600, 300));
    struct Caso { int n, altoMain, columnas, filas; } casos[] = {
        {1, 900, 0, 0}, {2, 450, 1, 1}, {3, 450, 2, 1}, {4, 450, 3, 1}, {6, 300, 3, 2},
        {7, 300, 3, 2}, {8, 300, 3, 3}, {9, 300, 3, 3}, {10, 225, 3, 3}, {11, 225, 4, 3}, {13, 225, 4, 3},
    };
    for (const auto& c : casos) {
        auto r = DisposicionMosaico(area, c.n, 500);
        EXPECT_EQ(r[0]->height(), c.altoMain) << c.n;
        for (int k = 1; k < c.n; ++k) {
            ASSERT_TRUE(r[size_t(k)].has_value()) << c.n << " " << k;
            EXPECT_EQ(r[size_t(k)]->width(), 1200 / c.columnas) << c.n;
            EXPECT_EQ(r[size_t(k)]->height(), (900 - c.altoMain) / c.filas) << c.n;
        }
    }
    auto muchas = DisposicionMosaico(area, 14, 500);
    EXPECT_EQ(muchas[0]->height(), 500);
    for (size_t k = 1; k < muchas.size(); ++k) EXPECT_FALSE(muchas[k].has_value());
}

TEST(Mosaico, TilesRealWindows) {
    QWidget principal;
    std::vector<std::unique_ptr<QWidget>> otras;
    QList<QWidget*> lista;
    principal.setGeometry(40, 50, 700, 600);
    principal.show();
    const QRect propia = principal.geometry();
    for (int i = 0; i < 4; ++i) {
        otras.push_back(std::make_unique<QWidget>());
        otras.back()->show();
        lista << otras.back().get();
    }
    Mosaico(&principal, lista);
    EXPECT_FALSE(MosaicoEnCurso());
    QRect area = principal.screen()->availableGeometry();
    EXPECT_EQ(principal.geometry(), propia) << "the main window stays where it was";
    EXPECT_EQ(otras[0]->frameGeometry().top(), area.top() + area.height() / 3);
    EXPECT_EQ(otras[3]->frameGeometry().top(), area.top() + area.height() / 3 + (area.height() - area.height() / 3) / 2);
    EXPECT_EQ(otras[3]->frameGeometry().width(), area.width() / 2);
}

TEST(RutinasVentana, FontFromTheWindowAndSelectAll) {
    QWidget w;
    w.resize(613, 410);   // 9195 x 6150 twips
    AplicaFuente(FuenteVentana{"DejaVu Sans", 10, false, true}, &w);
    EXPECT_NEAR(w.font().pointSizeF(), 10, 0.05);
    EXPECT_TRUE(w.font().italic());

    QLineEdit e;
    e.setText("todo el texto");
    e.show();
    QApplication::setActiveWindow(&e);
    e.setFocus();
    ESPERA_QUE(e.hasFocus());
    SeleccionaTodo();
    EXPECT_EQ(e.selectedText(), "todo el texto");
}
