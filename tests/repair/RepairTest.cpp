// The repair tool's window offscreen: its captions after the start-up, a click on each button
// of the configuration database and the label that follows the action, the scope buttons
// with their lists and counts.
#include "repair/Repair.h"
#include "repair/ApoyoRepair.h"

#include "common/SelForm.h"
#include "mainwin/ApoyoVentanas.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

// Drives the repair window through its own widgets, each test building a fresh window from the
// fixture's context and loading it with the plant's directory. Form_Load must return no exit code
// before the rest is checked; TrasMostrar is a later step that can still end with an error.
// Messages gather in ui.Mostrados, so an empty list means that no step complained.
struct VentanaRepair : ::testing::Test, test::PlantaRepair {};

}  // namespace

TEST_F(VentanaRepair, ShowsItsCaptionsAndRunsEachButton) {
    // Set before the window is built, since the title is expected to show 1.0.3 as v.1.3.
    QCoreApplication::setApplicationVersion("1.0.3");
    Repair w(*ctx);
    ASSERT_EQ(w.Form_Load(p.Dir()), std::nullopt) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(w.TrasMostrar(), std::nullopt);
    EXPECT_EQ(w.windowTitle(), "Kestrion v.1.3");
    EXPECT_EQ(w.findChild<QGroupBox*>("Frame1")->title(), RutaConf());
    EXPECT_EQ(w.findChild<QGroupBox*>("Frame2")->title(), T69(4) + " " + p.Dir() + "Datos/");
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(w.findChild<QPushButton*>(QString("cmdRepar_%1").arg(i))->text(), T69(i));
    EXPECT_EQ(w.findChild<QPushButton*>("bMaquina")->text(), ctx->Lang.T(5, 36));
    EXPECT_EQ(w.findChild<QPushButton*>("cmdMttoHD_1")->text(), T69(15));
    EXPECT_TRUE(w.findChild<QPushButton*>("cmdMttoHD_0")->isEnabled());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.grab().toImage().save(test::CarpetaArtefactos() + "/remendo.png"));
    // Taken before the clicks, to be compared afterwards: the three actions must leave this
    // listing as it was.
    const QStringList antes = test::Contenido(Cadena());
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        QTest::mouseClick(w.findChild<QPushButton*>(QString("cmdRepar_%1").arg(i)), Qt::LeftButton);
        // The first eight characters come from the label itself, so this checks only the layout:
        // time, two spaces, caption. The next line checks the time against the test's clock.
        EXPECT_EQ(w.Label2->text(), w.Label2->text().left(8) + "  " + T69(14));
        EXPECT_EQ(w.Label2->text().left(8), reloj.t.toString("HH:mm:ss"));
        EXPECT_TRUE(w.cmdRepar[size_t(i)]->isEnabled());
        // A second more for each click, so a label left over from the previous button fails the
        // time check.
        reloj.t = reloj.t.addSecs(1);
    }
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(test::Contenido(Cadena()), antes);
    ASSERT_TRUE(w.grab().toImage().save(test::CarpetaArtefactos() + "/remendo-hecho.png"));
}

TEST_F(VentanaRepair, AServerKindIsRefusedOverTheShownWindow) {
    EscribeDirec(kSqlServer);
    Repair w(*ctx);
    ASSERT_EQ(w.Form_Load(p.Dir()), std::nullopt);
    EXPECT_EQ(w.findChild<QPushButton*>("cmdRepar_1")->text(), T69(1));
    // Loading succeeds and stays silent even with this server kind; the refusal comes from
    // TrasMostrar.
    EXPECT_TRUE(ui.Mostrados.empty());
    EXPECT_EQ(w.TrasMostrar(), salidaRepair::Error);
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].texto, T69(24) + " [SQLSERVER]");
}

TEST_F(VentanaRepair, TheScopeButtonsShowTheirListAndThenTheCount) {
    Repair w(*ctx);
    ASSERT_EQ(w.Form_Load(p.Dir()), std::nullopt) << ui.Textos().join("|").toStdString();
    w.show();
    struct Caso {
        QPushButton* boton;
        int texto;
        QString titulo;
        // A pointer, so that the check after the click reads the list as the dialog left it, not a
        // copy from before.
        const QStringList* lista;
        QStringList claves;
    } casos[] = {
        {w.bFormato, 4, ctx->Lang.T(0, 26), &ctx->ListaFormatos, {"F1"}},
        {w.bMaquina, 5, ctx->Lang.T(2, 26), &ctx->ListaMaquinas, {"M1", "M2"}},
        {w.bProceso, 6, ctx->Lang.T(4, 26), &ctx->ListaProductos, {"P1", "P2"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(c.boton->text(), ctx->Lang.T(c.texto, 36));   // no count before a choice
        QString titulo;
        // Registered before the click that opens the dialog. It takes the title first, then marks
        // everything and accepts.
        test::AlMostrarse<SelForm>([&](SelForm* f) {
            titulo = f->windowTitle();
            f->cmdTodo->click();
            f->cmdAceptar->click();
        });
        test::Salvavidas();
        QTest::mouseClick(c.boton, Qt::LeftButton);
        EXPECT_EQ(titulo, c.titulo);
        EXPECT_EQ(*c.lista, c.claves);
        // With M1 and M2 chosen, the machine button's caption ends in " (2)".
        EXPECT_EQ(c.boton->text(), ctx->Lang.T(c.texto, 36) + " (" + QString::number(c.claves.size()) + ")");
    }
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
}
