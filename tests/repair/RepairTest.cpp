// The repair tool's window offscreen: its captions after the start-up, a click on each button
// of the configuration database and the label that follows the action.
#include "repair/Repair.h"
#include "repair/ApoyoRepair.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

struct VentanaRepair : ::testing::Test, test::PlantaRepair {};

}  // namespace

TEST_F(VentanaRepair, ShowsItsCaptionsAndRunsEachButton) {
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
    // The data-sheet actions are not built: their buttons stay disabled.
    EXPECT_FALSE(w.findChild<QPushButton*>("cmdMttoHD_0")->isEnabled());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.grab().toImage().save(test::CarpetaArtefactos() + "/remendo.png"));
    const QStringList antes = test::Contenido(Cadena());
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        QTest::mouseClick(w.findChild<QPushButton*>(QString("cmdRepar_%1").arg(i)), Qt::LeftButton);
        EXPECT_EQ(w.Label2->text(), w.Label2->text().left(8) + "  " + T69(14));
        EXPECT_EQ(w.Label2->text().left(8), reloj.t.toString("HH:mm:ss"));
        EXPECT_TRUE(w.cmdRepar[size_t(i)]->isEnabled());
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
    EXPECT_TRUE(ui.Mostrados.empty());
    EXPECT_EQ(w.TrasMostrar(), salidaRepair::Error);
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].texto, T69(24) + " [SQLSERVER]");
}
