// The continuous gauge window on a socat pty pair playing the gauge: the opening, start and
// closing commands of a streaming gauge, its readings into the count and extremes, the stop
// by the gauge's "F", polling, the wide layout and a missing picture.
#include "support/ParPty.h"

#include "mainwin/Contexto.h"
#include "mainwin/Indicador.h"
#include "platform/Interaccion.h"
#include "platform/ports/PuertoSerie.h"
#include "support/EsperaQue.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace kstr;

namespace {

class IndicadorPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(par.Listo()) << "socat did not start";
        const QString a = par.A();
        PuertoSerie::PonResolutor([a](int n) { return n == 4 ? a : QString("/dev/kstr-sin-puerto-%1").arg(n); });
        ctx.Dir.DirPrograma = dir.path() + "/";   // no pictures there
    }
    void TearDown() override { PuertoSerie::PonResolutor({}); }
    // Loads the window before showing it, so its opening commands have gone when show returns.
    void Prepara(Indicador& i, const QString& mux, int puerto = 4) {
        i.Puerto = puerto, i.Params = "9600,N,8,1", i.Canal = 3, i.Mux = mux, i.Decim = 3;
        i.Form_Load();
    }

    test::ParPty par;
    QTemporaryDir dir;
    InteraccionGuion ui;
    KstrContexto ctx{ui};
};

TEST_F(IndicadorPty, AStreamingGaugeIsStartedReadAndStoppedByItsF) {
    Indicador i(ctx);
    Prepara(i, "MX8C");
    i.show();
    ASSERT_TRUE(i.Comm->EstaAbierto()) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(i.isVisible()) << "a missing background picture still opens the window";
    EXPECT_EQ(i.windowTitle(), QString::fromUtf8("Captura contínua MX8C"));
    EXPECT_EQ(par.LeeB(300), QByteArray("*|@U0\r"));
    i.cmdActuar->click();
    EXPECT_EQ(i.cmdActuar->property("Tag").toString(), "Stop");
    EXPECT_EQ(i.lblDato->text(), "-.--- ");
    EXPECT_EQ(par.LeeB(300), QByteArray("E3d\0\r", 5));

    for (const char* v : {"+0009.9990", "+0010.0020", "+0010.0050", "+0009.9980"}) ASSERT_TRUE(par.EscribeB(QByteArray("3A") + v + "\r"));
    ASSERT_TRUE(test::EsperaQue([&] { return i.n >= 4; })) << i.n << " " << ui.Textos().join("|").toStdString();
    EXPECT_EQ(i.n, 4);
    EXPECT_DOUBLE_EQ(i.Min, 9.998);
    EXPECT_DOUBLE_EQ(i.Max, 10.005);
    EXPECT_NEAR(i.Rng, 0.007, 1e-12);
    EXPECT_EQ(i.lblN->text(), "N = 4");
    EXPECT_EQ(i.lblMin->text(), QString::fromUtf8("Mín = 9.998 "));
    EXPECT_EQ(i.lblDato->text(), "9.998 ");

    ASSERT_TRUE(par.EscribeB("F\r"));
    ESPERA_QUE(!i.isVisible());
    EXPECT_FALSE(i.Comm->EstaAbierto());
    EXPECT_EQ(par.LeeB(300), QByteArray("*|@E3d\xff\rU0\r")) << "the closing commands go before the port closes";
    EXPECT_EQ(i.n, 4) << "the results stay readable after the window closed";
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(IndicadorPty, PolledGaugesAreAskedEveryTickAndTheWideOneLaysOutApart) {
    Indicador i(ctx);
    Prepara(i, "DXDC2");
    i.show();
    ASSERT_TRUE(i.Comm->EstaAbierto());
    EXPECT_EQ(par.LeeB(200), "");
    i.cmdActuar->click();
    EXPECT_TRUE(i.Timer1->isActive());
    EXPECT_EQ(i.Timer1->interval(), 100);
    ESPERA_QUE(par.LeeB(150).startsWith("#03PS\r"));
    ASSERT_TRUE(par.EscribeB("#03PS=-5.000000\n#03PS=-5.000000\n"));
    ESPERA_QUE(i.n == 2);
    EXPECT_DOUBLE_EQ(i.Max, 5 / 14.696 * 760 / 25.4);
    // Closing while the series runs stops the polling and closes the port.
    i.close();
    EXPECT_FALSE(i.Timer1->isActive());
    EXPECT_FALSE(i.Comm->EstaAbierto());

    Indicador y(ctx);
    Prepara(y, "YP200C");
    y.show();
    EXPECT_EQ(y.width(), 600);
    EXPECT_EQ(y.lblDato->geometry(), QRect(260, 100, 180, 50));
    EXPECT_EQ(y.cmdActuar->x(), 460);
}

TEST_F(IndicadorPty, APortThatCannotOpenIsToldAndTheWindowStaysWithoutIt) {
    Indicador i(ctx);
    Prepara(i, "MUX10C", 5);
    i.show();
    EXPECT_TRUE(i.isVisible());
    EXPECT_FALSE(i.Comm->EstaAbierto());
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("Indicador. AbrirComm.")) << ui.Textos()[0].toStdString();
    EXPECT_TRUE(ui.Textos()[0].endsWith("\n5 9600,N,8,1"));
    // Closed before a start: nothing was counted.
    i.close();
    EXPECT_EQ(i.n, 0);
}

}  // namespace
