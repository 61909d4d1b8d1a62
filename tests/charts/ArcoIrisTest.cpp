// The pre-control chart window on the sample sheet opened as the program opens it: the
// launcher makes it for chart 9 without the drop and fix buttons, it draws both layouts,
// nine samples give four pairs and the timed message, an alarm on the newest pair opens its
// logbook after every screen draw whatever the newest-point option says, a click on a pair
// opens that pair's logbook with its two samples and statistics, the options button opens
// the options for this chart kind, and a characteristic without both limits draws nothing.
#include "charts/HojaConGraficas.h"

#include "charts/DialGVar.h"
#include "core/output/Salida.h"

#include <QPushButton>

using namespace kstr;

namespace {

class VentanaArcoIris : public test::HojaConGraficas {
protected:
    ArcoIris* Grafica() { return HojaConGraficas::Grafica<ArcoIris>(9); }
    // Page x of the middle of pair k.
    static double XDe(const ArcoIris& g, int k) { return g.XIzq + double(g.XDer - g.XIzq) * (k - 0.5) / g.Res.PuntosEje; }
};

}  // namespace

TEST_F(VentanaArcoIris, ChartNineOpensThePreControlWindowAndDrawsBothLayouts) {
    ArcoIris* g = Grafica();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->objectName(), "ArcoIris");
    EXPECT_EQ(g->windowTitle(), ctx.Lang.Texto(ctx.GrafParm.IdiomaGraf, 0, 52));
    EXPECT_EQ(g->NumPaleta, 14);
    for (QPushButton* b : {g->bFiltrar, g->bML, g->bFijar}) EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
    EXPECT_EQ(g->bSele->toolTip(), ctx.Lang.T(25, 2) + " ");
    EXPECT_EQ(g->Res.NumPares(), 30);
    EXPECT_EQ(g->Res.LIE, 9.95);
    EXPECT_EQ(g->Res.LSE, 10.05);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    const QImage im = g->G1->Imagen();
    EXPECT_NE(im.pixelColor(im.width() / 2, im.height() / 2), im.pixelColor(2, im.height() - 2));
    EXPECT_EQ(g->XDer, 624);
    Guarda(*g, "ArcoIris-normal.png");
    ctx.Poder.Monitor = true;
    g->Redibuja();
    EXPECT_EQ(g->XIzq, 52);
    EXPECT_EQ(g->XDer, 626);
    Guarda(*g, "ArcoIris-monitor.png");
    EXPECT_EQ(Grafica(), g);
}

TEST_F(VentanaArcoIris, NineSamplesGiveFourPairsAndATwoSecondMessage) {
    ctx.SeleData.NumFin = 9;
    ArcoIris* g = Grafica();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Res.Muestras, 9);
    ASSERT_EQ(g->Res.NumPares(), 4);
    EXPECT_EQ(g->Res.Pares[4].Mayor, std::max(ValorDe(7), ValorDe(8)));
    const auto t = Temporales();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].texto, ctx.Lang.T(26, 27));
    EXPECT_EQ(t[0].estilo, mb::Information);
    EXPECT_EQ(t[0].segundos, 2);
    ui.Limpia();
    ctx.Poder.Monitor = true;
    g->Redibuja();
    EXPECT_TRUE(Temporales().empty());
}

TEST_F(VentanaArcoIris, AnAlarmOnTheNewestPairOpensItsLogbookAfterEveryDraw) {
    // Sample 59 on the target, 60 above the upper limit: stop, code 3.
    PonValor(59, 10.0);
    PonValor(60, 10.2);
    ctx.GrafParm.UltimoPunto = false;
    ctx.GrafParm.VistoBueno = false;
    ctx.GrafParm.BitacoraForzosa = true;
    int vistas = 0;
    QString alarma, titulo;
    int32_t nReg = 0;
    bool forzada = false;
    auto responde = [&](kstr::Bitacora* b) {
        ++vistas;
        alarma = b->Alarma;
        titulo = b->windowTitle();
        nReg = int32_t(b->nReg);
        forzada = b->NeedsLog;
        b->txtLOG->setPlainText("proceso detenido");
        b->close();
    };
    test::AlMostrarse<kstr::Bitacora>(responde);
    ArcoIris* g = Grafica();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Res.CodigoUltimo(), 3);
    EXPECT_EQ(vistas, 1);
    EXPECT_EQ(titulo, ctx.Lang.T(32, 27) + " 30");
    EXPECT_EQ(nReg, 60);
    EXPECT_TRUE(forzada);
    EXPECT_EQ(alarma, "<RGB(191,0,0)>" + ctx.Lang.T(18, 12) + ":\r\n" + ctx.Lang.T(12, 52) + "\r\n");
    EXPECT_TRUE(BitacoraDe(60).contains("@DIAM proceso detenido")) << BitacoraDe(60).toStdString();
    EXPECT_TRUE(ui.Mostro("falta.pdf")) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(ctx.AvisoLimites);
    // Drawn again, the pair still alarms: the logbook opens again.
    test::AlMostrarse<kstr::Bitacora>(responde);
    g->Redibuja();
    EXPECT_EQ(vistas, 2);
    // Back on the target, the chart opens nothing.
    PonValor(60, 10.01);
    g->Redibuja();
    EXPECT_EQ(g->Res.CodigoUltimo(), 0);
    EXPECT_EQ(vistas, 2);
}

TEST_F(VentanaArcoIris, AClickOnAPairOpensItsLogbookWithItsTwoSamples) {
    PonValor(3, 10.004);
    PonValor(4, 9.998);
    ArcoIris* g = Grafica();
    ASSERT_NE(g, nullptr);
    QString mensaje, alarma;
    int32_t nReg = 0;
    test::AlMostrarse<kstr::Bitacora>([&](kstr::Bitacora* b) {
        mensaje = b->Mensaje;
        alarma = b->Alarma;
        nReg = int32_t(b->nReg);
        EXPECT_FALSE(b->NeedsLog);
        b->done(0);
    });
    g->Clic(XDe(*g, 2));
    EXPECT_EQ(nReg, 4);
    EXPECT_TRUE(mensaje.contains(AlineaDer("3", 7) + "\t") && mensaje.contains(AlineaDer("4", 7) + "\t"))
        << mensaje.toStdString();
    EXPECT_FALSE(mensaje.contains(AlineaDer("5", 7) + "\t"));
    const QString stat = [](double v) { return " " + FormatoVB(v, "######0.0######"); }(std::fabs(10.004 - 9.998) / std::sqrt(2.0));
    EXPECT_TRUE(mensaje.contains(ctx.Lang.T(31, 27) + stat)) << mensaje.toStdString() << stat.toStdString();
    EXPECT_TRUE(mensaje.contains(ctx.Lang.T(30, 27) + " " + FormatoVB(10.004 - 9.998, "######0.0######")));
    EXPECT_TRUE(alarma.isEmpty()) << alarma.toStdString();   // code 0: no alarm text
    // The newest pair stands right of the frame's plot, which ends at 502: it is found.
    nReg = 0;
    test::AlMostrarse<kstr::Bitacora>([&](kstr::Bitacora* b) {
        nReg = int32_t(b->nReg);
        b->done(0);
    });
    ASSERT_GT(XDe(*g, 30), 502);
    g->Clic(XDe(*g, 30));
    EXPECT_EQ(nReg, 60);
    // Outside the plot nothing opens.
    nReg = 0;
    g->Clic(g->XDer + 1);
    g->Clic(g->XIzq - 1);
    QApplication::processEvents();
    EXPECT_EQ(nReg, 0);
}

TEST_F(VentanaArcoIris, OptionsOpenForThisChartKindAndLimitsOfOneSideDrawNothing) {
    ArcoIris* g = Grafica();
    ASSERT_NE(g, nullptr);
    bool visto = false;
    test::AlMostrarse<DialGVar>([&](DialGVar* d) {
        visto = true;
        EXPECT_EQ(d->TipGra, "ARCOIRIS");
        EXPECT_EQ(d->ColAbs, col);
        d->bAceptar->click();
    });
    int antes = g->Dibujos;
    g->bConf->click();
    EXPECT_TRUE(visto);
    EXPECT_GT(g->Dibujos, antes);
    antes = g->Dibujos;
    ctx.Hoja.Columnas[size_t(col)].Limit = "S";
    g->Redibuja();
    EXPECT_EQ(g->Dibujos, antes);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}
