// The MIL-STD-414 window on the sample sheet opened as the program opens it: chart 22 makes
// it on the variables column DIAM and judges the newest n values; its options dialog is the
// variables one; a count column draws one line; a shortage draws only its two lines; a
// missing table file leaves settings and selection.
#include "VentanaMuestreo.h"

#include "analysis/histogram/Histo.h"
#include "analysis/sampling/DialMuestreo.h"
#include "analysis/sampling/Mues105.h"
#include "analysis/sampling/Mues414.h"
#include "charts/GrVar.h"
#include "mainwin/GraficaSustituta.h"
#include "mainwin/Lanzador.h"
#include "support/Planta.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace kstr;

namespace {

// Adds a small default plan to the common sampling fixture, so that five values of the sheet are
// enough for a verdict.
class VentanaMues414 : public test::VentanaMuestreo {
protected:
    void SetUp() override {
        test::VentanaMuestreo::SetUp();
        // Set after the base setup, which prepares the context and its windows, and before a chart
        // opens, since the plan is worked out from these settings.
        ctx.GrafParm.Lote414 = 40, ctx.GrafParm.Nivel414 = "IV", ctx.GrafParm.NCA414 = 1.0f;   // D, n = 5
    }
    // Returns null when no such window opened, so each test checks the pointer before using it.
    Mues414* Abre22(int c) { return AbreGrafica<Mues414>(22, c); }
};

TEST_F(VentanaMues414, ChartTwentyTwoJudgesTheNewestValues) {
    // The window selects its sample in a selection of its own; this copy proves that the program's
    // shared one stays as it was.
    const QStringList antes = Campos(ctx.SeleData);
    Mues414* m = Abre22(diam);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->objectName(), "Mues414");
    EXPECT_EQ(m->windowTitle(), ctx.Lang.T(0, 31));
    EXPECT_EQ(m->Dibujos, 1);
    EXPECT_EQ(m->Res.Plan.n, 5);
    EXPECT_DOUBLE_EQ(m->Res.Plan.M, 3.32);
    EXPECT_EQ(Campos(ctx.SeleData), antes);
    EXPECT_EQ(m->SeleMuestra.ModoIni, 5);
    EXPECT_EQ(m->SeleMuestra.ModoFin, 3);
    // The expected values are read straight from the sheet file, independently of the window. The
    // grid's cursor is on the last row, so the sample ends at the highest N.
    const std::vector<double> v = Ultimos("DIAM", 5, UltimaN());
    // The mean below divides by a fixed 5, so any other number of values must stop the test here.
    ASSERT_EQ(v.size(), 5u);
    double media = 0;
    for (double x : v) media += x / 5;
    EXPECT_NEAR(m->Res.Muestra.Media, media, 1e-9);
    EXPECT_EQ(m->Res.Rechazado, m->Res.p > 3.32);
    EXPECT_GT(m->Res.Muestra.S, 0);
    EXPECT_TRUE(ui.Textos().isEmpty());
    EXPECT_TRUE(m->G1->Imagen().save(test::CarpetaArtefactos() + "/Mues414.png"));
}

TEST_F(VentanaMues414, TheOptionsDialogIsTheVariablesOne) {
    Mues414* m = Abre22(diam);
    ASSERT_NE(m, nullptr);
    const int antes = m->Dibujos;
    // Queued before the click because the dialog holds bConf_Click until it closes; the timer
    // fires while it is open and answers it. Hidden top-level windows are listed too, hence the
    // visibility test.
    QTimer::singleShot(0, [] {
        for (QWidget* v : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<DialMueV*>(v); d && d->isVisible()) {
                EXPECT_EQ(d->NInsp->count(), 5);
                d->NACal->setText("0.05");
                d->BConfOk->click();
            }
    });
    m->bConf_Click();
    // The typed 0.05 ends up as 0.065, the lowest tabulated AQL, and accepting the dialog redraws
    // the page once.
    EXPECT_EQ(ctx.GrafParm.NCA414, 0.065f);
    EXPECT_EQ(m->Dibujos, antes + 1);
}

TEST_F(VentanaMues414, CountColumnShortageAndMissingTable) {
    Mues414* v = Abre22(rayas);
    ASSERT_NE(v, nullptr);
    // On a count column the window still opens, but no plan page is counted as drawn.
    EXPECT_EQ(v->Dibujos, 0);

    ctx.GrafParm.Lote414 = 2000000, ctx.GrafParm.Nivel414 = "V";   // Q, n = 200
    ctx.GrafParm.NCA414 = 15.0f;
    Mues414* m = Abre22(diam);
    ASSERT_NE(m, nullptr);
    // Whether 200 values are available depends on the sheet. Only when the page was not drawn is
    // there a shortage to check, and it must not raise a message.
    if (m->Dibujos == 0) {
        EXPECT_TRUE(ui.Textos().isEmpty()) << "the shortage is on the page, not in a box";
    }

    ASSERT_TRUE(QFile::remove(ctx.Dir.DirParam + "KT414B3.ZUL"));
    // Known values in the selection and an AQL that is not tabulated make any change left behind
    // by the failed redraw visible.
    ctx.SeleData.ModoIni = 0, ctx.SeleData.ModoFin = 0;
    ctx.GrafParm.NCA414 = 0.7f;
    ui.Limpia();
    const int antes = m->Dibujos;
    m->Redibuja();
    EXPECT_TRUE(ui.Mostro("KT414B3.ZUL"));
    EXPECT_EQ(ui.Textos().size(), 1);
    // A redraw that fails on the table does not count as a drawing.
    EXPECT_EQ(m->Dibujos, antes);
    EXPECT_EQ(ctx.SeleData.ModoIni, 0);
    EXPECT_EQ(ctx.GrafParm.NCA414, 0.7f);
}

TEST_F(VentanaMues414, ChartTwentyFiveIsTheZ19Window) {
    ctx.GrafParm.LoteZ19 = 2, ctx.GrafParm.NivelZ19 = "II", ctx.GrafParm.NCAZ19 = 2.5f;   // drawn as 3: B, n 3
    // The launcher takes the kind of chart from the context, so it is set before the call.
    ctx.TipoGrafica = 25;
    l->MuestraGraf(diam);
    MuesZ19* m = nullptr;
    for (VentanaGrafica* g : l->Abiertas())
        if (g->Tag == 25 && g->ColAbs == diam) m = dynamic_cast<MuesZ19*>(g);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->objectName(), "MuesZ19");
    EXPECT_EQ(m->windowTitle(), ctx.Lang.T(36, 31));
    EXPECT_EQ(m->Dibujos, 1);
    // The batch of 2 is raised to 3 in the settings themselves, and the sample takes the whole
    // batch.
    EXPECT_EQ(ctx.GrafParm.LoteZ19, 3);
    EXPECT_EQ(m->Res.Plan.n, 3);
    EXPECT_DOUBLE_EQ(m->Res.Plan.M, 7.59);
    EXPECT_TRUE(ui.Textos().isEmpty());
    QTimer::singleShot(0, [] {
        for (QWidget* v : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<DialMueV*>(v); d && d->isVisible()) {
                // Both standards share one dialog class, and this field tells which one it was
                // opened for.
                EXPECT_EQ(d->Version, "Z19");
                d->BConfOk->click();
            }
    });
    m->bConf_Click();
    EXPECT_TRUE(m->G1->Imagen().save(test::CarpetaArtefactos() + "/MuesZ19.png"));
}

}  // namespace
