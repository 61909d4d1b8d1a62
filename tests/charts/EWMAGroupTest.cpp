// The EWMA and group chart windows on the sample sheet, opened as the chart buttons 6 and 7
// open them: both draw both pages (kept as pictures in the artefacts), have no drop or fix
// buttons, open their options dialogs, and lead a click into the logbook with their own
// texts; the EWMA chart's automatic check takes the newest complete point, and the group
// chart reads horizontal subgroups across adjacent columns, refusing them past the last
// column.
#include "mainwin/ApoyoHoja.h"
#include "mainwin/ApoyoLanzador.h"
#include "mainwin/ApoyoVentanas.h"

#include "charts/DialEWMA.h"
#include "charts/DialGVar.h"
#include "charts/EWMA.h"
#include "charts/GrVar.h"
#include "charts/Group.h"
#include "charts/RutaAlarma.h"
#include "core/stats/FactoresCarta.h"
#include "mainwin/Bitacora.h"
#include "mainwin/GraficaSustituta.h"
#include "mainwin/Lanzador.h"
#include "support/Planta.h"

#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using namespace kstr;

namespace {

class VentanasEWMAGrupo : public test::HojaPrincipal {
protected:
    void SetUp() override {
        test::HojaPrincipal::SetUp();
        l = &test::VentanaConLanzador(ctx, w);
        RegistraGraficas(l->Graficas());
        RegistraRutaAlarma();
        RegistraEWMA(l->Graficas());
        RegistraGroup(l->Graficas());
        Abre(*w);
        for (int i = 1; i <= ctx.Hoja.NumColumnas(); ++i)
            if (ctx.Hoja.Columnas[size_t(i)].Clave.trimmed() == "DIAM") col = i;
        ASSERT_EQ(col, 1);
        ctx.SeleData.ModoIni = 0, ctx.SeleData.ModoFin = 0;
        ctx.SeleData.NumIni = 1, ctx.SeleData.NumFin = 60;
        ctx.SeleData.Filtro.clear();
        ctx.GrafParm.PuntosGrafica = 0;
        ctx.GrafParm.UltimoPunto = false;
        ctx.GrafParm.SubgrupoHorizontal = false;
        ctx.GrafParm.LambdaEWMA = 0.2;
        ui.Limpia();
        // A modal window still open after five seconds is closed by this test's own timer.
        salvavidas.setSingleShot(true);
        QObject::connect(&salvavidas, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(99);
        });
        salvavidas.start(5000);
    }
    void TearDown() override {
        salvavidas.stop();
        MarcoGrafica::SacaAlarma = nullptr;
        MarcoGrafica::Opciones = nullptr;
        test::CierraGraficas(l);
        w.reset();
        test::HojaPrincipal::TearDown();
    }
    template <class T>
    T* Grafica(int numero, int c = 1) {
        ctx.TipoGrafica = numero;
        l->MuestraGraf(c);
        for (VentanaGrafica* g : l->Abiertas())
            if (g->Tag == numero && g->ColAbs == c) return dynamic_cast<T*>(g);
        return nullptr;
    }
    void Guarda(MarcoGrafica& g, const QString& nombre) {
        EXPECT_TRUE(g.G1->Imagen().save(test::CarpetaArtefactos() + "/" + nombre));
    }
    // The picture holds a drawn page: many colours, not a cleared area.
    static int Colores(const QImage& im) {
        QSet<QRgb> c;
        for (int y = 0; y < im.height(); y += 3)
            for (int x = 0; x < im.width(); x += 3) c.insert(im.pixel(x, y));
        return int(c.size());
    }

    std::unique_ptr<KSTRMain> w;
    Lanzador* l = nullptr;
    int col = 0;
    QTimer salvavidas;
};

}  // namespace

TEST_F(VentanasEWMAGrupo, ChartSixIsTheEwmaWindowOnBothPages) {
    EWMA* g = Grafica<EWMA>(6);
    ASSERT_NE(g, nullptr) << "chart 6 is still a stand-in";
    EXPECT_EQ(g->objectName(), "EWMA");
    EXPECT_EQ(g->windowTitle(), ctx.Lang.T(0, 57));
    ASSERT_TRUE(g->Res.HayDatos) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(g->Res.n, 5);
    EXPECT_EQ(g->Res.m, 12);
    EXPECT_TRUE(g->TituloGraf.endsWith("X-R."));
    EXPECT_NEAR(g->Res.LSC - g->Res.Centro,
                FactorLEWMA(0.2) * std::sqrt(0.2 / 1.8) * g->Res.RangoMedioDatos / (Stat_d2f(5) * std::sqrt(5.0)), 1e-9);
    EXPECT_FALSE(g->bFiltrar->isVisible() || g->bFijar->isVisible() || g->bML->isVisible());
    EXPECT_TRUE(g->bSele->isVisible() && g->bConf->isVisible() && g->BImpr->isVisible() && g->BClip->isVisible());
    EXPECT_GT(Colores(g->G1->Imagen()), 12);
    Guarda(*g, "EWMA-completa.png");
    ctx.Poder.Monitor = true;
    g->Redibuja();
    Guarda(*g, "EWMA-monitor.png");
    ctx.Poder.Monitor = false;
    ctx.Hoja.Columnas[1].TSubG = 1;
    g->Redibuja();
    EXPECT_TRUE(g->TituloGraf.endsWith("I-Rm."));
    EXPECT_EQ(g->Res.m, 60);
    Guarda(*g, "EWMA-individuales.png");
    EXPECT_EQ(Grafica<EWMA>(6), g) << "found again, not made twice";
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(VentanasEWMAGrupo, BothChartsPrintIntoTheCellsOfAPdfAndNameAColumnThatIsNoVariable) {
    const QString pdf = test::CarpetaArtefactos() + "/EWMA-Group-impreso.pdf";
    QFile::remove(pdf);
    Graficas().Printer.ArchivoPDF = pdf;
    ctx.ParamImpre.Graficas = 2;
    ctx.ParamImpre.Avanzar = true;
    ctx.ParamImpre.CeldaActual = 0;
    // The EWMA chart in the upper half of the page, the group chart in the lower.
    ctx.ParamImpre.Alto = {0, 50, 50, 50, 50}, ctx.ParamImpre.Ancho = {0, 100, 100, 100, 100};
    ctx.ParamImpre.MargSup = {0, 0, 50, 0, 50}, ctx.ParamImpre.MargIzq = {0, 0, 0, 0, 0};
    EWMA* e = Grafica<EWMA>(6);
    Group* g = Grafica<Group>(7);
    ASSERT_TRUE(e && g);
    e->BImpr_Click();
    EXPECT_TRUE(Graficas().Printer.Abierta());
    g->BImpr_Click();
    EXPECT_FALSE(Graficas().Printer.Abierta());
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    Graficas().Printer.ArchivoPDF.clear();
    // The user is told where the page went, and told nothing else.
    ASSERT_EQ(ui.Mostrados.size(), 1u) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(ui.Mostrados[0].texto, ctx.Lang.T(50, 27) + "\n" + pdf);
    // RAYAS counts defects: neither chart queries it.
    int rayas = 0;
    for (int i = 1; i <= ctx.Hoja.NumColumnas(); ++i)
        if (ctx.Hoja.Columnas[size_t(i)].Clave.trimmed() == "RAYAS") rayas = i;
    ASSERT_GT(rayas, 0);
    EWMA* er = Grafica<EWMA>(6, rayas);
    Group* gr = Grafica<Group>(7, rayas);
    ASSERT_TRUE(er && gr);
    EXPECT_EQ(er->Dibujos, 0);
    EXPECT_EQ(gr->Dibujos, 0);
    EXPECT_FALSE(er->Res.HayDatos);
}

TEST_F(VentanasEWMAGrupo, EwmaOptionsChangeTheWeightAndTheChartRedrawsWithItsLimits) {
    EWMA* g = Grafica<EWMA>(6);
    ASSERT_NE(g, nullptr);
    const double antes = g->Res.LSC - g->Res.Centro;
    bool visto = false;
    test::AlMostrarse<DialEWMA>([&](DialEWMA* d) {
        visto = true;
        EXPECT_EQ(d->ColAbs, 1);
        d->cboLambda->setEditText("1.00");
        d->BGVarConfOk->click();
    });
    const int dibujos = g->Dibujos;
    g->bConf->click();
    ASSERT_TRUE(visto);
    EXPECT_DOUBLE_EQ(ctx.GrafParm.LambdaEWMA, 1.0);
    EXPECT_GT(g->Dibujos, dibujos);
    EXPECT_DOUBLE_EQ(g->Res.L, 3.0);
    const double ahora = g->Res.LSC - g->Res.Centro;
    EXPECT_NEAR(ahora, 3 * g->Res.RangoMedioDatos / (Stat_d2f(5) * std::sqrt(5.0)), 1e-9);
    EXPECT_GT(ahora, antes * 2);
}

TEST_F(VentanasEWMAGrupo, EwmaClickOpensTheLogbookWithItsOwnTextsAndTheXrRoadStillWorks) {
    EWMA* g = Grafica<EWMA>(6);
    ASSERT_NE(g, nullptr);
    QString titulo, mensaje;
    test::AlMostrarse<kstr::Bitacora>([&](kstr::Bitacora* b) {
        titulo = b->windowTitle();
        mensaje = b->Text1->toPlainText();
        b->close();
    });
    g->G1_MouseDown(Qt::LeftButton, 60 + 442.0 * 1.5 / g->Res.PuntosEje, 150);
    EXPECT_EQ(titulo, ctx.Lang.T(32, 57) + " 2");
    EXPECT_TRUE(mensaje.contains(ctx.Lang.T(28, 57)) && mensaje.contains(ctx.Lang.T(29, 57))) << mensaje.toStdString();
    // The X-R chart keeps its own road.
    GrVar* xr = Grafica<GrVar>(1);
    ASSERT_NE(xr, nullptr);
    titulo.clear();
    test::AlMostrarse<kstr::Bitacora>([&](kstr::Bitacora* b) {
        titulo = b->windowTitle();
        b->close();
    });
    xr->G1_MouseDown(Qt::LeftButton, 60 + 442.0 * 0.5 / xr->Res.PuntosEje, 150);
    EXPECT_EQ(titulo, ctx.Lang.T(32, 27) + " 1");
}

TEST_F(VentanasEWMAGrupo, EwmaAutomaticCheckTakesTheNewestCompletePoint) {
    ctx.SeleData.NumFin = 23;   // four subgroups of five and three values
    ctx.GrafParm.UltimoPunto = true;
    ctx.Hoja.Columnas[1].CpMin = 1000;   // the capability bit on the checked point
    QString titulo;
    test::AlMostrarse<kstr::Bitacora>([&](kstr::Bitacora* b) {
        ctx.GrafParm.UltimoPunto = false;
        titulo = b->windowTitle();
        EXPECT_FALSE(b->Alarma.isEmpty());
        b->close();
    });
    EWMA* g = Grafica<EWMA>(6);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Res.Puntos, 5);
    EXPECT_EQ(g->Res.m, 4);
    EXPECT_EQ(titulo, ctx.Lang.T(32, 57) + " 4");
    EXPECT_TRUE(ui.Mostro(ctx.Lang.T(26, 57))) << ui.Textos().join("|").toStdString();
}

TEST_F(VentanasEWMAGrupo, ChartSevenIsTheGroupWindowOnBothPages) {
    Group* g = Grafica<Group>(7);
    ASSERT_NE(g, nullptr) << "chart 7 is still a stand-in";
    EXPECT_EQ(g->objectName(), "Group");
    EXPECT_EQ(g->windowTitle(), ctx.Lang.T(0, 60));
    EXPECT_EQ(g->NumPaleta, 16);
    ASSERT_EQ(g->Res.m, 12) << ui.Textos().join("|").toStdString();
    EXPECT_FALSE(g->bFiltrar->isVisible() || g->bFijar->isVisible() || g->bML->isVisible());
    EXPECT_GT(Colores(g->G1->Imagen()), 12);
    Guarda(*g, "Group-completa.png");
    ctx.Poder.Monitor = true;
    g->Redibuja();
    Guarda(*g, "Group-monitor.png");
    ctx.Poder.Monitor = false;
    // The options are the chart options dialog for "GROUP", with the horizontal box.
    bool visto = false;
    test::AlMostrarse<DialGVar>([&](DialGVar* d) {
        visto = true;
        EXPECT_EQ(d->TipGra, "GROUP");
        EXPECT_FALSE(d->chkSbgHor->isHidden());
        d->bAceptar->click();
    });
    g->bConf->click();
    EXPECT_TRUE(visto);
    // A click opens the subgroup's samples with no alarm text and no reaction.
    QString alarma = "?", mensaje;
    test::AlMostrarse<kstr::Bitacora>([&](kstr::Bitacora* b) {
        alarma = b->Alarma;
        mensaje = b->Text1->toPlainText();
        b->close();
    });
    ctx.AvisoLimites = true;
    g->G1_MouseDown(Qt::LeftButton, 60 + 442.0 * 2.5 / g->Res.PuntosEje, 150);
    EXPECT_TRUE(alarma.isEmpty()) << alarma.toStdString();
    EXPECT_TRUE(mensaje.contains(ctx.Lang.T(29, 27))) << mensaje.toStdString();
    EXPECT_TRUE(ctx.AvisoLimites) << "no reaction is looked at";
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(VentanasEWMAGrupo, HorizontalSubgroupsReadAdjacentColumnsAndAreRefusedPastTheLast) {
    ctx.GrafParm.SubgrupoHorizontal = true;
    ctx.Hoja.Columnas[1].TSubG = 3;   // DIAM, LARGO, PESO of each sample
    Group* g = Grafica<Group>(7);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Res.m, 60) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(g->Res.MasVeces[2], 2) << "LARGO is always the largest";
    EXPECT_DOUBLE_EQ(g->Res.Parte[2], 1.0);
    EXPECT_EQ(g->Res.MasVeces[3], 1) << "DIAM is always the smallest";

    // At the last column but one, three columns run past the sheet: refused, nothing drawn.
    const int penultima = ctx.Hoja.NumColumnas() - 1;
    ctx.Hoja.Columnas[size_t(penultima)].TSubG = 3;
    ui.Limpia();
    Group* h = Grafica<Group>(7, penultima);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(ui.Mostro(ctx.Lang.T(39, 27))) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(h->Dibujos, 0);
    EXPECT_EQ(h->Res.m, 0);
    EXPECT_LE(Colores(h->G1->Imagen()), 2) << "the picture stays cleared";

    // A subgroup size of 1 is named on the page.
    ctx.GrafParm.SubgrupoHorizontal = false;
    ctx.Hoja.Columnas[1].TSubG = 1;
    g->Redibuja();
    EXPECT_EQ(g->Dibujos, 1);
}
