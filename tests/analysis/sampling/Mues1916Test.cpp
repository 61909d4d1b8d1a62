// The MIL-STD-1916 window on the sample sheet opened as the program opens it: chart 24 makes
// it on the variables column DIAM (variables plan) and on the count column RAYAS (attributes
// plan); its options dialog is DialMue1916; a missing table file leaves settings and
// selection; another kind of characteristic draws one line.
#include "VentanaMuestreo.h"

#include "analysis/histogram/Histo.h"
#include "analysis/sampling/DialMuestreo.h"
#include "analysis/sampling/Mues105.h"
#include "analysis/sampling/Mues1916.h"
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

class VentanaMues1916 : public test::VentanaMuestreo {
protected:
    void SetUp() override {
        test::VentanaMuestreo::SetUp();
        ctx.GrafParm.Lote1916 = 100, ctx.GrafParm.NivelVerif1916 = 4, ctx.GrafParm.Etapa1916 = "N";   // A
    }
    Mues1916* Abre24(int c) { return AbreGrafica<Mues1916>(24, c); }
};

TEST_F(VentanaMues1916, ChartTwentyFourJudgesAVariablesColumn) {
    const QStringList antes = Campos(ctx.SeleData);
    Mues1916* m = Abre24(diam);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->objectName(), "Mues1916");
    EXPECT_EQ(m->windowTitle(), ctx.Lang.T(0, 55));
    EXPECT_EQ(m->Dibujos, 1);
    EXPECT_EQ(m->ResVar.Plan.n, 21);
    EXPECT_DOUBLE_EQ(m->ResVar.Plan.k, 2.481);
    EXPECT_EQ(m->ResVar.Tipo, "B");
    EXPECT_DOUBLE_EQ(m->ResVar.U, 10.05);
    EXPECT_DOUBLE_EQ(m->ResVar.L, 9.95);
    EXPECT_EQ(m->ResVar.Muestra.Cuenta, 21);
    EXPECT_EQ(m->ResVar.Rechazado, !(m->ResVar.Criterio1 && m->ResVar.Criterio2 && m->ResVar.Criterio3));
    // The window reads 5 subgroups of 5 (25 values) and judges the newest 21 of them; the
    // selection of the other windows is left as it was.
    EXPECT_EQ(Campos(ctx.SeleData), antes);
    EXPECT_EQ(m->SeleMuestra.ModoIni, 5);
    EXPECT_EQ(m->SeleMuestra.SubgruposAtras, 5);
    EXPECT_EQ(m->SeleMuestra.ModoFin, 3);
    const int ultima = UltimaN();
    const std::vector<double> v = Ultimos("DIAM", 21, ultima);
    ASSERT_EQ(v.size(), 21u);
    double media = 0;
    for (double x : v) media += x / 21;
    EXPECT_NEAR(m->ResVar.Muestra.Media, media, 1e-9);
    ASSERT_EQ(m->Filas.size(), 21u);
    EXPECT_EQ(m->Filas.back().N, ultima);
    // The header names the rows judged.
    EXPECT_EQ(m->SeleMuestra.FechaIni, m->Filas.front().Fecha);
    EXPECT_EQ(m->SeleMuestra.FechaFin, m->Filas.back().Fecha);
    EXPECT_TRUE(ui.Textos().isEmpty());
    EXPECT_TRUE(m->G1->Imagen().save(test::CarpetaArtefactos() + "/Mues1916-variables.png"));
}

TEST_F(VentanaMues1916, ChartTwentyFourCountsTheDefectivesOfACountColumn) {
    Mues1916* m = Abre24(rayas);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Dibujos, 1);
    EXPECT_EQ(m->ResAtr.Plan.n, 80);
    EXPECT_EQ(m->ResAtr.Conteo.Cuenta, 80);
    EXPECT_EQ(m->ResAtr.Rechazado, m->ResAtr.Conteo.d > 0);
    EXPECT_TRUE(ui.Textos().isEmpty());
    EXPECT_TRUE(m->G1->Imagen().save(test::CarpetaArtefactos() + "/Mues1916-atributos.png"));

    // The options dialog: level VII tightened takes column T (3072 of letter A).
    const int antes = m->Dibujos;
    QTimer::singleShot(0, [] {
        for (QWidget* v : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<DialMue1916*>(v); d && d->isVisible()) {
                d->TLote->setText("5000");
                d->txtVerLvl->setText("7");
                d->cboEtapa->setCurrentIndex(1);
                d->BConfOk->click();
            }
    });
    m->bConf_Click();
    EXPECT_EQ(ctx.GrafParm.Etapa1916, "A");
    EXPECT_EQ(m->Dibujos, antes + 1);
    EXPECT_EQ(m->ResAtr.Plan.Columna, 8);
    EXPECT_EQ(m->ResAtr.Plan.n, 3072);
    EXPECT_DOUBLE_EQ(m->ResAtr.Plan.w, 0.15);
}

TEST_F(VentanaMues1916, MissingTableAndOtherKindsLeaveTheSheetAsItWas) {
    Mues1916* m = Abre24(diam);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(QFile::remove(ctx.Dir.DirParam + "KT1916.ZUL"));
    ctx.SeleData.ModoIni = 0, ctx.SeleData.ModoFin = 0;
    ctx.GrafParm.Etapa1916 = "T";
    ui.Limpia();
    const int antes = m->Dibujos;
    m->Redibuja();
    EXPECT_TRUE(ui.Mostro("KT1916.ZUL"));
    EXPECT_EQ(ui.Textos().size(), 1);
    EXPECT_EQ(m->Dibujos, antes);
    EXPECT_EQ(ctx.SeleData.ModoIni, 0);
    EXPECT_EQ(ctx.GrafParm.Etapa1916, "T");
    EXPECT_TRUE(w->isVisible());
    const QImage pagina = m->G1->Imagen();
    bool vacia = true;
    for (int y = 0; y < pagina.height() && vacia; y += 3)
        for (int x = 0; x < pagina.width() && vacia; x += 3) vacia = pagina.pixel(x, y) == pagina.pixel(0, 0);
    EXPECT_TRUE(vacia) << "the page is left empty";

    ctx.Hoja.Columnas[size_t(rayas)].Anali = "X";
    ui.Limpia();
    Mues1916* x = Abre24(rayas);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->Dibujos, 0);
    EXPECT_TRUE(ui.Textos().isEmpty());
}

}  // namespace

TEST_F(VentanaMues1916, AfterTheSamplingWindowTheXRChartShowsItsEarlierRange) {
    ctx.SeleData.ModoIni = 2, ctx.SeleData.ModoFin = 2;   // the whole sheet
    GrVar* antes = AbreGrafica<GrVar>(1, diam);
    ASSERT_NE(antes, nullptr);
    const int puntos = antes->Res.Puntos;
    antes->close();
    QApplication::processEvents();
    ASSERT_NE(Abre24(diam), nullptr);
    GrVar* g = AbreGrafica<GrVar>(1, diam);
    ASSERT_NE(g, nullptr);
    g->Redibuja();
    EXPECT_EQ(g->Res.Puntos, puntos);
    EXPECT_GT(puntos, 5);
}
