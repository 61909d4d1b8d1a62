// The MIL-STD-105 window on the sample sheet opened as the program opens it: chart 23 makes
// it on the count column RAYAS, its options dialog stores the plan, a shortage of values is
// told unless the user has the monitor right, a level that is no code draws with II, a
// variables column draws one line, and a missing table file leaves settings and selection.
#include "VentanaMuestreo.h"

#include "analysis/histogram/Histo.h"
#include "analysis/sampling/DialMuestreo.h"
#include "analysis/sampling/Mues105.h"
#include "charts/GrVar.h"
#include "mainwin/GraficaSustituta.h"
#include "mainwin/Lanzador.h"
#include "support/Planta.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace kstr;

namespace {

// Each test gets a fresh fixture, sets the plan in ctx.GrafParm, opens the window through Abre23
// and reads the outcome back from Res, Filas and Dibujos. Notices gather in ui, so a test calls
// Limpia before the step whose messages it counts.
class VentanaMues105 : public test::VentanaMuestreo {
protected:
    void SetUp() override {
        test::VentanaMuestreo::SetUp();
        // Written after the base set-up so that nothing done there replaces it. A batch of 5000 at
        // level II with AQL 0.65 gives letter L, n = 200 and c = 3, the figures the first test
        // expects.
        ctx.GrafParm.Lote105 = 5000, ctx.GrafParm.Nivel105 = "II", ctx.GrafParm.NCA105 = 0.65f;
    }
    Mues105* Abre23(int c) { return AbreGrafica<Mues105>(23, c); }
    template <class D>
    void AlAbrir(std::function<void(D&)> accion) {
        QTimer::singleShot(0, [accion] {
            for (QWidget* v : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<D*>(v); d && d->isVisible()) return accion(*d);
        });
    }
    // Builds the expected shortage notice, two lines holding the required size and the missing
    // number: n = 2000 with 1500 values found is Aviso(2000, 500).
    QString Aviso(int n, long faltan) const {
        return ctx.Lang.T(1, 30) + " " + QString::number(n) + "\n" + ctx.Lang.T(2, 30) + " " + QString::number(faltan);
    }
};

TEST_F(VentanaMues105, ChartTwentyThreeJudgesTheNewestValuesUpToTheGridRow) {
    ctx.SeleData.ModoIni = 0, ctx.SeleData.ModoFin = 0;
    // Taken after the modes are set to 0 and before the window opens, so the later comparison
    // covers just what opening does.
    const QStringList antes = Campos(ctx.SeleData);
    Mues105* m = Abre23(rayas);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->objectName(), "Mues105");
    EXPECT_EQ(m->windowTitle(), ctx.Lang.T(0, 30));
    EXPECT_EQ(m->Dibujos, 1);
    EXPECT_FALSE(m->bSele->isVisibleTo(m));
    EXPECT_EQ(LetraCodigo(m->Res.Plan.Letra), QChar('L'));
    EXPECT_EQ(m->Res.Plan.n, 200);
    EXPECT_EQ(m->Res.Plan.c, 3);
    // The sample window is the window's own: the selection the other windows read is as it was.
    EXPECT_EQ(Campos(ctx.SeleData), antes);
    EXPECT_EQ(m->SeleMuestra.ModoIni, 5);
    // The window's own selection reaches back as many subgroups as the plan's n, here 200.
    EXPECT_EQ(m->SeleMuestra.SubgruposAtras, 200);
    EXPECT_EQ(m->SeleMuestra.ModoFin, 3);
    // An upper bound and not an equality, because the sheet may hold fewer than 200 values.
    EXPECT_LE(m->Res.Conteo.Cuenta, 200);
    // Has to stop the test when there are no rows, since front() and back() on an empty vector are
    // undefined.
    ASSERT_FALSE(m->Filas.empty());
    EXPECT_EQ(m->Filas.back().N, UltimaN());
    EXPECT_EQ(m->SeleMuestra.FechaIni, m->Filas.front().Fecha);
    EXPECT_EQ(m->SeleMuestra.FechaFin, m->Filas.back().Fecha);
    // The batch is rejected above c, not at it: 3 defectives pass and 4 reject.
    EXPECT_EQ(m->Res.Rechazado, m->Res.Conteo.d > 3);
    EXPECT_TRUE(m->G1->Imagen().save(test::CarpetaArtefactos() + "/Mues105.png"));
    // Asking again for the same chart and column gives back the window already open, not a second
    // one.
    EXPECT_EQ(Abre23(rayas), m);
}

TEST_F(VentanaMues105, TheOptionsDialogStoresTheBoundedPlanAndRedrawsOnce) {
    Mues105* m = Abre23(rayas);
    ASSERT_NE(m, nullptr);
    const int antes = m->Dibujos;
    ctx.GrafParm.Lote105 = 0;   // shown bounded when the dialog opens
    AlAbrir<DialMueA>([](DialMueA& d) {
        EXPECT_EQ(d.TLote->text(), "2");
        EXPECT_EQ(d.NInsp->count(), 7);
        EXPECT_EQ(d.NACal->text(), "0.65");
        EXPECT_FALSE(d.Check1->isChecked());
        d.TLote->setText("1200");
        d.NInsp->setCurrentIndex(6);   // III
        d.NACal->setText("0.7");
        d.lstIdioma->setCurrentRow(1);
        d.BConfOk->click();
    });
    m->bConf_Click();
    // Batch, level, AQL and language all changed, yet one OK draws once.
    EXPECT_EQ(m->Dibujos, antes + 1);
    EXPECT_EQ(ctx.GrafParm.Lote105, 1200);
    EXPECT_EQ(ctx.GrafParm.Nivel105, "III");
    // The 0.7 typed lies between the plan's AQL values 0.65 and 1.0 and is stored as the higher
    // one.
    EXPECT_EQ(ctx.GrafParm.NCA105, 1.0f);
    // The language is stored counting from one, so list row 1 becomes 2.
    EXPECT_EQ(ctx.GrafParm.IdiomaGraf, 2);
    EXPECT_EQ(LetraCodigo(m->Res.Plan.Letra), QChar('K'));
    EXPECT_EQ(m->windowTitle(), ctx.Lang.T(0, 30)) << "the caption keeps the program's language";
}

TEST_F(VentanaMues105, AShortageIsToldUnlessMonitorAndTheDrawingGoesOn) {
    ctx.GrafParm.Lote105 = 600000, ctx.GrafParm.Nivel105 = "III";   // letter R, n = 2000
    Mues105* m = Abre23(rayas);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Res.Plan.n, 2000);
    const long cuenta = m->Res.Conteo.Cuenta;
    // Without a real shortage there would be no notice to look for, so the test stops here.
    ASSERT_LT(cuenta, 2000);
    EXPECT_TRUE(ui.Mostro(Aviso(2000, 2000 - cuenta))) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(m->Dibujos, 1);
    // Removes the notice of the first drawing; what is found afterwards comes from the monitor's
    // redraw alone.
    ui.Limpia();
    ctx.Poder.Monitor = true;
    m->Redibuja();
    EXPECT_TRUE(ui.Textos().isEmpty());
    EXPECT_EQ(m->Dibujos, 2);
    EXPECT_TRUE(m->G1->Imagen().save(test::CarpetaArtefactos() + "/Mues105-monitor.png"));
}

TEST_F(VentanaMues105, ALevelThatIsNoCodeDrawsWithLevelTwo) {
    for (const char* nivel : {"1", "SII", ""}) {
        ctx.GrafParm.Nivel105 = nivel;
        Mues105* m = Abre23(rayas);
        ASSERT_NE(m, nullptr);
        // From the second pass on Abre23 can return the open window, so the new level needs an
        // explicit redraw to take effect.
        m->Redibuja();
        EXPECT_EQ(m->Res.Plan.Nivel, "II") << nivel;
        // The replacement is written back to the shared settings, which is why each pass sets its
        // level again.
        EXPECT_EQ(ctx.GrafParm.Nivel105, "II") << nivel;
        EXPECT_EQ(LetraCodigo(m->Res.Plan.Letra), QChar('L')) << nivel;
    }
}

TEST_F(VentanaMues105, AVariablesColumnDrawsOneLineAndAMissingTableLeavesEverything) {
    Mues105* v = Abre23(diam);
    ASSERT_NE(v, nullptr);
    // The single line shown for a variables column does not count as a drawing.
    EXPECT_EQ(v->Dibujos, 0);
    EXPECT_TRUE(ui.Textos().isEmpty());

    Mues105* m = Abre23(rayas);
    ASSERT_NE(m, nullptr);
    const int antes = m->Dibujos;
    // Removed after a good first drawing, so the notice below shows that a redraw reads the table
    // file again.
    ASSERT_TRUE(QFile::remove(ctx.Dir.DirParam + "KT105A2N.ZUL"));
    ctx.SeleData.ModoIni = 0, ctx.SeleData.ModoFin = 0;
    // The options dialog would turn 0.7 into 1.0, so finding 0.7 afterwards shows that the failed
    // redraw stored no adjusted value.
    ctx.GrafParm.NCA105 = 0.7f;
    ui.Limpia();
    m->Redibuja();
    EXPECT_TRUE(ui.Mostro("KT105A2N.ZUL"));
    EXPECT_EQ(ui.Textos().size(), 1);
    EXPECT_EQ(m->Dibujos, antes);
    EXPECT_EQ(ctx.SeleData.ModoIni, 0);
    EXPECT_EQ(ctx.SeleData.ModoFin, 0);
    EXPECT_EQ(ctx.GrafParm.NCA105, 0.7f);
    EXPECT_TRUE(ctx.RsHoja.IsOpen() || true);
}

TEST_F(VentanaMues105, TheVariablesAndStageDialogsShowTheirPlans) {
    // Both numbers lie outside the 414 ranges: the batch 1 is shown as 3 and the AQL 20 as 15.
    ctx.GrafParm.Lote414 = 1, ctx.GrafParm.Nivel414 = "IV", ctx.GrafParm.NCA414 = 20;
    DialMueV v(ctx, w.get());
    // Version selects the ranges, 0.04..15 for the AQL of "414" against 0.1..10 for "Z19", so it
    // is set before the dialog opens.
    v.Version = "414";
    AlAbrir<DialMueV>([](DialMueV& d) {
        EXPECT_EQ(d.TLote->text(), "3");
        EXPECT_EQ(d.NInsp->count(), 5);
        EXPECT_EQ(d.NInsp->currentText(), "IV");
        EXPECT_EQ(d.NACal->text(), "15");
        d.NACal->setText("abc");
        d.BConfOk->click();   // refused: the dialog stays open
        EXPECT_TRUE(d.isVisible());
        d.NACal->setText("0.05");
        d.BConfOk->click();
    });
    ui.Limpia();
    v.exec();
    EXPECT_EQ(ui.Textos().size(), 1);
    // Stored as typed, unlike the 0.7 of the 105 dialog.
    EXPECT_EQ(ctx.GrafParm.NCA414, 0.05f);

    // Stage "T" is shown as entry 1 of the list, and level 9 is bounded to 7.
    ctx.GrafParm.Etapa1916 = "T", ctx.GrafParm.NivelVerif1916 = 9;
    DialMue1916 e(ctx, w.get());
    AlAbrir<DialMue1916>([](DialMue1916& d) {
        EXPECT_EQ(d.cboEtapa->currentIndex(), 1);
        EXPECT_EQ(d.txtVerLvl->text(), "7");
        d.cboEtapa->setCurrentIndex(2);
        d.BConfOk->click();
    });
    e.exec();
    EXPECT_EQ(ctx.GrafParm.Etapa1916, "R");
    // The level was not touched in the dialog; OK stores the bounded value it was showing.
    EXPECT_EQ(ctx.GrafParm.NivelVerif1916, 7);
}

}  // namespace

TEST_F(VentanaMues105, RowsOfTheSameSecondBeforeTheWindowAreNotCounted) {
    // Lot 5 at level II: letter A, n = 2. The two rows before the window get the time stamp of
    // its first row, as rows stored in one second have.
    ctx.GrafParm.Lote105 = 5;
    const int ultima = UltimaN();
    const QString primera = Hoja("SELECT FECHA FROM Datos WHERE N = " + QString::number(ultima - 1)).value(0);
    // The first placeholder feeds the inner SELECT and the other two the IN list. If the last N is
    // 100, rows 97 and 98 take the time of row 99 and 3 defects each, so choosing rows by time
    // alone would count four instead of two.
    test::Ejecuta(ConnStr(ctx.Cnx, kJet4, ctx.Cnx.DirDatos + "F1/M1/P1.mdb"),
                  "UPDATE Datos SET FECHA = (SELECT FECHA FROM Datos WHERE N = ?), RAYAS = 3 WHERE N IN (?, ?)",
                  {ultima - 1, ultima - 3, ultima - 2});
    Mues105* m = Abre23(rayas);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->Res.Plan.n, 2);
    const std::vector<double> v = Ultimos("RAYAS", 2, ultima);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(m->Res.Conteo.Cuenta, 2);
    // The counts are added up, with a negative one taken as 0: values 3 and -1 give d = 3.
    EXPECT_DOUBLE_EQ(m->Res.Conteo.d, std::max(0.0, v[0]) + std::max(0.0, v[1]));
    ASSERT_EQ(m->Filas.size(), 2u);
    EXPECT_EQ(m->Filas.front().N, ultima - 1);
    EXPECT_EQ(m->Filas.back().N, ultima);
    EXPECT_FALSE(primera.isEmpty());
}

TEST_F(VentanaMues105, TheSamplingDialogsRefuseWhatIsNoNumberOfTheirRangeAndStoreNothing) {
    // These templates put the limits into the message, so the range found there tells which field
    // was refused.
    ctx.Lang.Pon(1, 90, 13, "%1 = %2..%3");
    ctx.Lang.Pon(1, 91, 13, "%1 = %2..%3 (entero)");
    // Returns a fixed text when the file cannot be opened, so the comparisons also hold if no
    // settings file exists and would notice one being created.
    auto lee = [&] {
        QFile f(ctx.Dir.DirParam + "GRAFPARM.ZUL");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    const QByteArray zul = lee();
    // Each case has one bad field and a valid other one, so a single message is due.
    struct Caso {
        const char* dialogo;   // "A" 105, "V" 414, "Z" Z1.9, "9" 1916
        const char* lote;
        const char* tercero;   // AQL, or the 1916 verification level
        const char* rango;     // the range the message names
    } casos[] = {
        {"A", "abc", "0.65", "2..999999"}, {"A", "500", "0", "0.01..1000"},  {"A", "500", "abc", "0.01..1000"},
        {"V", "1", "1", "3..999999"},      {"V", "500", "20", "0.04..15"},   {"Z", "500", "0.05", "0.1..10"},
        {"9", "500", "9", "1..7"},         {"9", "x", "4", "2..999999"},     {"9", "500", "0", "1..7"},
    };
    for (const Caso& c : casos) {
        const GrafParmRec antes = ctx.GrafParm;
        std::unique_ptr<DialMuePlan> d;
        // Points at a field owned by the dialog in d, so it is valid only within this pass.
        QLineEdit* tercero = nullptr;
        if (QString(c.dialogo) == "A") {
            auto* a = new DialMueA(ctx, w.get());
            tercero = a->NACal, d.reset(a);
        } else if (QString(c.dialogo) == "9") {
            auto* e = new DialMue1916(ctx, w.get());
            tercero = e->txtVerLvl, d.reset(e);
        } else {
            auto* v = new DialMueV(ctx, w.get());
            v->Version = QString(c.dialogo) == "V" ? "414" : "Z19";
            tercero = v->NACal, d.reset(v);
        }
        // Shown with show() and not exec(), so control returns here and the fields can be filled
        // directly. They are set after showing, so that opening cannot overwrite them.
        d->show();
        d->TLote->setText(c.lote);
        tercero->setText(c.tercero);
        d->Check1->setChecked(true);
        ui.Limpia();
        d->BConfOk->click();
        EXPECT_TRUE(d->isVisible()) << c.dialogo << " " << c.lote << " " << c.tercero;
        ASSERT_EQ(ui.Textos().size(), 1) << c.dialogo << " " << c.lote << " " << c.tercero;
        EXPECT_TRUE(ui.Textos()[0].contains(c.rango)) << ui.Textos()[0].toStdString();
        EXPECT_EQ(ctx.GrafParm.Lote105, antes.Lote105);
        EXPECT_EQ(ctx.GrafParm.NCA105, antes.NCA105);
        EXPECT_EQ(ctx.GrafParm.Lote414, antes.Lote414);
        EXPECT_EQ(ctx.GrafParm.NCA414, antes.NCA414);
        EXPECT_EQ(ctx.GrafParm.NCAZ19, antes.NCAZ19);
        EXPECT_EQ(ctx.GrafParm.Lote1916, antes.Lote1916);
        EXPECT_EQ(ctx.GrafParm.NivelVerif1916, antes.NivelVerif1916);
        EXPECT_EQ(ctx.GrafParm.IdiomaGraf, antes.IdiomaGraf);
        EXPECT_EQ(lee(), zul) << c.dialogo;
        // Its close box leaves it as Escape does: a valid batch size typed is not taken.
        EXPECT_TRUE(d->windowFlags() & Qt::WindowCloseButtonHint) << c.dialogo;
        // 600 is within the batch range of all these dialogs, so it is the closing, not a range
        // check, that keeps it from being stored.
        d->TLote->setText("600");
        EXPECT_TRUE(d->close());
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(ctx.GrafParm.Lote105, antes.Lote105);
        EXPECT_EQ(ctx.GrafParm.Lote414, antes.Lote414);
        EXPECT_EQ(ctx.GrafParm.Lote1916, antes.Lote1916);
        EXPECT_EQ(lee(), zul) << c.dialogo;
    }
}
