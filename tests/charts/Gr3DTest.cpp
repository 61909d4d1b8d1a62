// The three-way chart window on the sample sheet opened as the program opens it: the launcher
// makes it for chart 4, it draws both layouts, an incomplete last subgroup is told and left
// out, a segment mark splits the chart with moving ranges kept inside each segment, a click
// on a subgroup opens its logbook with the rules of its three words, the newest subgroup's
// alarm opens it by itself as the options say, it prints into a PDF, and bFijar stores the
// mean limits of the newest segment.
#include "charts/HojaConGraficas.h"

#include "core/stats/ReglasCorrida.h"

#include <QFile>
#include <QPlainTextEdit>

using namespace kstr;

namespace {

class VentanaGr3D : public test::HojaConGraficas {
protected:
    Gr3D* Grafica() { return HojaConGraficas::Grafica<Gr3D>(4); }
    // Page x of the middle of chart-wide subgroup s.
    static double XDe(const Gr3D& g, int32_t s) { return 60 + 442.0 * (s - 0.5) / g.Res.PuntosEje; }
};

}  // namespace

TEST_F(VentanaGr3D, ChartFourOpensTheThreeWayWindowAndDrawsBothLayouts) {
    Gr3D* g = Grafica();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->objectName(), "Gr3D");
    EXPECT_EQ(g->windowTitle(), ctx.Lang.T(36, 27));
    EXPECT_TRUE(g->TituloGraf.endsWith(". X-Rm-R.")) << g->TituloGraf.toStdString();
    ASSERT_TRUE(g->Res.HayTramo) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(g->Res.Subgrupos, 12);
    const TramoG3D& t = g->Res.Tramos.back();
    EXPECT_NEAR(t.UclX - t.MediaX, 3 / 1.128 * t.MRMedio, 1e-12);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    const QImage im = g->G1->Imagen();
    EXPECT_NE(im.pixelColor(im.width() / 2, im.height() / 2), im.pixelColor(2, im.height() - 2));
    Guarda(*g, "Gr3D-normal.png");
    ctx.Poder.Monitor = true;
    g->Redibuja();
    Guarda(*g, "Gr3D-monitor.png");
    EXPECT_FALSE(g->bML->isEnabled());
    ctx.Poder.Monitor = false;
    EXPECT_EQ(Grafica(), g);   // found again, not made twice
}

TEST_F(VentanaGr3D, TwentyThreeSamplesInFivesDrawFourSubgroupsAndTellTheRest) {
    ctx.SeleData.NumFin = 23;
    ctx.GrafParm.UltimoPunto = true;
    ctx.GrafParm.VistoBueno = true;
    ctx.Hoja.Columnas[size_t(col)].CpMin = 1000;   // the newest complete subgroup alarms
    QString titulo;
    bool firma = false;
    test::AlMostrarse<kstr::Bitacora>([&](kstr::Bitacora* b) {
        titulo = b->windowTitle();
        firma = b->NeedsPass;
        b->done(0);
    });
    Gr3D* g = Grafica();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Res.Subgrupos, 5);
    ASSERT_EQ(g->Res.Tramos.size(), 1u);
    EXPECT_EQ(g->Res.Tramos[0].k, 4);
    double media = 0;
    for (int32_t n = 1; n <= 20; ++n) media += ValorDe(n) / 20;
    EXPECT_NEAR(g->Res.MediaX, media, 1e-9);   // samples 21 to 23 left out
    const auto t = Temporales();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].texto, ctx.Lang.T(26, 27));
    EXPECT_EQ(t[0].estilo, mb::Information);
    EXPECT_EQ(t[0].segundos, 1.5);
    EXPECT_EQ(titulo, ctx.Lang.T(32, 27) + " 4");   // the newest complete subgroup, signed
    EXPECT_TRUE(firma);
    // A monitor user is not told.
    ui.Limpia();
    ctx.GrafParm.UltimoPunto = false;
    ctx.Poder.Monitor = true;
    g->Redibuja();
    EXPECT_TRUE(Temporales().empty());
}

TEST_F(VentanaGr3D, ASegmentMarkOnSubgroupSevenSplitsTheChartAndItsMovingRanges) {
    Gr3D* g = Grafica();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Res.Tramos.size(), 1u);
    g->G1_DragDrop("bML", XDe(*g, 7), 150);
    EXPECT_TRUE(BitacoraDe(31).endsWith("*DIAM")) << BitacoraDe(31).toStdString();
    ASSERT_EQ(g->Res.Tramos.size(), 2u);
    const TramoG3D &a = g->Res.Tramos[0], &b = g->Res.Tramos[1];
    EXPECT_EQ(a.PuntoFin, 6);
    EXPECT_EQ(b.PuntoIni, 7);
    EXPECT_EQ(b.PuntoFin, 12);
    // Subgroup 7's moving range is not taken against subgroup 6.
    double suma = 0;
    for (int v = 2; v <= b.k; ++v) suma += std::fabs(b.X(v) - b.X(v - 1));
    EXPECT_NEAR(b.MRMedio, suma / (b.k - 1), 1e-12);
    EXPECT_EQ(b.MR(1), b.CentroM);
    // A drop on the newest subgroup leaves a segment of one subgroup, drawn without failing.
    g->G1_DragDrop("bML", XDe(*g, 12), 150);
    ASSERT_EQ(g->Res.Tramos.size(), 3u);
    EXPECT_EQ(g->Res.Tramos[2].k, 1);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    Guarda(*g, "Gr3D-tramos.png");
    // A filter drop takes the subgroup's five samples out of the selection.
    g->G1_DragDrop("bFiltrar", XDe(*g, 2), 150);
    EXPECT_EQ(ctx.SeleData.Filtro, "N not in(6,7,8,9,10)");
}

TEST_F(VentanaGr3D, AClickOnASubgroupListsItsSamplesAndTheRulesOfItsThreeWords) {
    GrafParmRec& gp = ctx.GrafParm;
    gp.Alarmas = "S";
    for (int clase : {2, 3, 4}) gp.ReglaActiva[size_t(EntradaRegla(clase, 1))] = 1;
    for (int32_t n = 26; n <= 30; ++n) PonValor(n, 10.2);   // subgroup 6 far above the others
    Gr3D* g = Grafica();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->Res.Alarma2.at(6)[1] & alarma::SobreLimite);
    ASSERT_TRUE(g->Res.Alarma2.at(6)[3] & alarma::SobreLimite);
    QString mensaje, alarma, titulo;
    int32_t nReg = 0;
    test::AlMostrarse<kstr::Bitacora>([&](kstr::Bitacora* b) {
        mensaje = b->Mensaje;
        alarma = b->Alarma;
        titulo = b->windowTitle();
        nReg = int32_t(b->nReg);
        EXPECT_FALSE(b->NeedsPass);
        EXPECT_FALSE(b->NeedsLog);
        b->done(0);
    });
    g->G1_MouseDown(Qt::LeftButton, XDe(*g, 6), 150);
    EXPECT_EQ(titulo, ctx.Lang.T(32, 27) + " 6");
    EXPECT_EQ(nReg, 30);
    for (int32_t n = 26; n <= 30; ++n) EXPECT_TRUE(mensaje.contains(AlineaDer(QString::number(n), 7) + "\t")) << n;
    EXPECT_TRUE(mensaje.contains(ctx.Lang.T(29, 27) + " 10.2")) << mensaje.toStdString();
    EXPECT_TRUE(alarma.startsWith("<RGB(191,0,0)>" + ctx.Lang.T(18, 12) + ":\r\n" + ctx.Lang.T(1, 27) + "\r\n"))
        << alarma.toStdString();
    EXPECT_TRUE(alarma.contains("\r\n" + ctx.Lang.T(8, 27) + "\r\n")) << alarma.toStdString();
    EXPECT_FALSE(alarma.contains("t = ("));
    // The limits document is missing: told, and the chart stands.
    EXPECT_TRUE(ui.Mostro("falta.pdf")) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(ctx.AvisoLimites);
    EXPECT_TRUE(g->isVisible());
}

TEST_F(VentanaGr3D, PrintGoesIntoAPdfAndFixingStoresTheMeanLimits) {
    const QString pdf = test::CarpetaArtefactos() + "/Gr3D-impreso.pdf";
    QFile::remove(pdf);
    Graficas().Printer.ArchivoPDF = pdf;
    ctx.ParamImpre.Graficas = 1;
    ctx.ParamImpre.Avanzar = true;
    ctx.ParamImpre.CeldaActual = 0;
    Gr3D* g = Grafica();
    ASSERT_NE(g, nullptr);
    g->BImpr_Click();
    EXPECT_FALSE(Graficas().Printer.Abierta());
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    // The only message names the printed file.
    ASSERT_EQ(ui.Textos().size(), 1) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(ui.Textos()[0].contains(pdf));

    const ResultadoG3D r = g->Res;
    ui.Responde(Respuesta::Yes);
    g->bFijar_Click();
    EXPECT_NEAR(Valor("SELECT CXPLINFN FROM CXP WHERE CXPCARAC = 'DIAM'").toDouble(), r.LInfX, 1e-5);
    EXPECT_NEAR(Valor("SELECT CXPMEDIA FROM CXP WHERE CXPCARAC = 'DIAM'").toDouble(), r.MediaX, 1e-5);
    EXPECT_NEAR(Valor("SELECT CXPLSUPN FROM CXP WHERE CXPCARAC = 'DIAM'").toDouble(), r.LSupX, 1e-5);
}

TEST_F(VentanaGr3D, IndividualsAndTextColumnsAreNamedAndNotQueried) {
    Gr3D* g = Grafica();
    ASSERT_NE(g, nullptr);
    const int antes = g->Dibujos;
    ColCarac& c = ctx.Hoja.Columnas[size_t(col)];
    c.TSubG = 1;
    g->Redibuja();
    c.TSubG = 5;
    c.Anali = "D";
    g->Redibuja();
    EXPECT_EQ(g->Dibujos, antes);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}
