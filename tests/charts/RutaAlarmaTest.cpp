// The road from a chart point into the logbook on the sample sheet, as the program runs it:
// a click opens the logbook on the point's sample and the entry goes to the sheet and its
// change log; a value typed beyond the limits makes the chart open the logbook by itself,
// forced and signed as the run-rule options say, and the missing reaction document is told
// without stopping the chart; the options button opens the options dialog.
#include "mainwin/ApoyoHoja.h"
#include "charts/ApoyoGraficas.h"

#include "charts/DialGVar.h"
#include "charts/GrVar.h"
#include "charts/RutaAlarma.h"
#include "core/stats/ReglasCorrida.h"
#include "mainwin/Aviso.h"
#include "mainwin/Bitacora.h"
#include "mainwin/GraficaSustituta.h"
#include "mainwin/Lanzador.h"
#include "platform/ClaveHash.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace kstr;

namespace {

class RutaAlarma : public test::HojaPrincipal {
protected:
    void SetUp() override {
        test::HojaPrincipal::SetUp();
        Sql("UPDATE CXP SET CXPLINFC = 0, CXPLSUPC = 1000, CXPAVI01 = 'falta.pdf' WHERE CXPCARAC = 'DIAM'");
        RegistraLanzador(ctx.Ventanas);
        RegistraRutaAlarma();
        w = std::make_unique<KSTRMain>(ctx);
        HojaVentana::Adjunta(*w, ctx);
        l = &Lanzador::Adjunta(*w, ctx);
        RegistraSustitutas(l->Graficas());
        RegistraGraficas(l->Graficas());
        Abre(*w);
        // A signer, added once the one-user list has logged the administrator in.
        Sql("INSERT INTO USU (USUCLAVE, USUDESCR, USUCONTR, USUPODER) VALUES ('SUP1', 'Supervisor', ?, ?)",
            {HashClave("firma-1"), "00000000000010000000"});
        for (int i = 1; i <= ctx.Hoja.NumColumnas(); ++i)
            if (ctx.Hoja.Columnas[size_t(i)].Clave.trimmed() == "DIAM") col = i;
        ASSERT_GT(col, 0);
        GrafParmRec& g = ctx.GrafParm;
        g.Alarmas = "S";
        g.PuntosGrafica = 0;
        g.UltimoPunto = false;
        for (int clase = 1; clase <= 4; ++clase) g.ReglaActiva[size_t(EntradaRegla(clase, 1))] = 1;
        ctx.SeleData.ModoIni = 0, ctx.SeleData.ModoFin = 0;
        ctx.SeleData.Filtro.clear();
        ui.Limpia();
        // A modal window still open after five seconds is closed, by this test's own timer
        // (a lifeline left running would close the next test's windows).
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
    GrVar* Grafica(int numero) { return test::AbreGrafica(*l, ctx, numero, col); }
    QVariant EnHoja(const QString& sql, const QVariantList& p = {}) {
        ado::Connection c;
        c.Open(ConnStr(ctx.Cnx, kJet4, ctx.Cnx.DirDatos + "F1/M1/P1.mdb"));
        return test::PrimerValor(c, sql, p);
    }
    QString Bitacora(int32_t n) { return EnHoja("SELECT BITACORA FROM Datos WHERE N = ?", {n}).toString(); }
    QStringList Log() {
        ado::Connection c;
        c.Open(ConnStr(ctx.Cnx, kJet4, ctx.Cnx.DirDatos + "F1/M1/P1.mdb"));
        return c.ExisteTabla("Log") ? test::FilasTexto(c, "SELECT USUARIO, ACCION FROM Log") : QStringList();
    }
    int32_t UltimoN() { return EnHoja("SELECT MAX(N) FROM Datos").toInt(); }

    std::unique_ptr<KSTRMain> w;
    Lanzador* l = nullptr;
    int col = 0;
    QTimer salvavidas;
};

}  // namespace

TEST_F(RutaAlarma, ClickOnAPointOpensTheLogbookOnItsSampleAndLogsTheEntry) {
    ctx.SeleData.NumIni = 1, ctx.SeleData.NumFin = 60;
    GrVar* g = Grafica(1);
    ASSERT_NE(g, nullptr);
    const int n = std::max<int>(1, ctx.Hoja.Columnas[size_t(col)].TSubG);
    ASSERT_GE(g->Res.Puntos, 3);
    bool visto = false;
    int32_t nReg = 0;
    test::AlMostrarse<kstr::Bitacora>([&](kstr::Bitacora* b) {
        visto = true;
        nReg = int32_t(b->nReg);
        EXPECT_FALSE(b->NeedsPass);
        EXPECT_FALSE(b->NeedsLog);
        EXPECT_EQ(b->windowTitle(), ctx.Lang.T(32, 27) + " 2");
        EXPECT_TRUE(b->Text1->toPlainText().startsWith("DIAM")) << b->Text1->toPlainText().toStdString();
        b->txtLOG->setPlainText("ajuste de la herramienta");
        b->close();
    });
    g->G1_MouseDown(Qt::LeftButton, 60 + 442.0 * 1.5 / g->Res.PuntosEje, 150);
    ASSERT_TRUE(visto);
    EXPECT_EQ(nReg, 2 * n) << "the entry goes to the subgroup's last sample";
    EXPECT_TRUE(Bitacora(nReg).contains("@DIAM ajuste de la herramienta")) << Bitacora(nReg).toStdString();
    const QStringList log = Log();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.back().contains("N=" + QString::number(nReg)) && log.back().contains("ajuste de la herramienta"))
        << log.back().toStdString();
}

TEST_F(RutaAlarma, AValueTypedBeyondTheLimitOpensTheSignedForcedLogbookByItself) {
    // The sheet: a value far above the limits typed into the new row.
    w->activateWindow();
    w->Table2->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(w->Table2->EnFilaNueva());
    for (QChar c : QString("99")) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    const int32_t ultimo = UltimoN();
    ASSERT_EQ(EnHoja("SELECT DIAM FROM Datos WHERE N = ?", {ultimo}).toDouble(), 99.0)
        << ui.Textos().join("|").toStdString();

    ctx.Hoja.Columnas[size_t(col)].TSubG = 1;   // individuals: the typed value is the newest point
    ctx.SeleData.NumIni = ultimo - 20, ctx.SeleData.NumFin = ultimo;
    ctx.GrafParm.UltimoPunto = true;
    ctx.GrafParm.VistoBueno = true;
    ctx.GrafParm.BitacoraForzosa = true;
    ctx.Usuario = "ADMIN";
    bool visto = false;
    QString alarma;
    test::AlMostrarse<kstr::Bitacora>([&](kstr::Bitacora* b) {
        visto = true;
        ctx.GrafParm.UltimoPunto = false;   // one answer is enough for the test
        EXPECT_TRUE(b->NeedsPass);
        EXPECT_TRUE(b->NeedsLog);
        EXPECT_EQ(b->nReg, ultimo);
        alarma = b->Alarma;
        b->txtLOG->setPlainText("valor fuera de control revisado");
        b->txtClave->setText("SUP1");
        b->txtContra->setText("firma-1");
        QTest::keyClick(b->txtContra, Qt::Key_Return);
    });
    GrVar* g = Grafica(1);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(visto) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(alarma.contains(ctx.Lang.T(4, 45))) << alarma.toStdString();
    const QString texto = Bitacora(ultimo);
    EXPECT_TRUE(texto.contains("@DIAM valor fuera de control revisado")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("$DIAM SUP1")) << texto.toStdString();
    const QStringList log = Log();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.back().contains("$DIAM SUP1")) << log.back().toStdString();
    // The limits document is missing: told, and the chart stands.
    EXPECT_TRUE(ui.Mostro("falta.pdf")) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(ctx.AvisoLimites);
    EXPECT_TRUE(g->isVisible());
}

TEST_F(RutaAlarma, OptionsButtonOpensTheOptionsDialogOnTheChartsColumn) {
    ctx.SeleData.NumIni = 1, ctx.SeleData.NumFin = 60;
    GrVar* g = Grafica(1);
    ASSERT_NE(g, nullptr);
    bool visto = false;
    test::AlMostrarse<DialGVar>([&](DialGVar* d) {
        visto = true;
        EXPECT_EQ(d->ColAbs, col);
        EXPECT_EQ(d->TipGra, "VAR");
        d->STam->setText("1");
        d->LimN->setChecked(true);
        d->bAceptar->click();
    });
    const int antes = g->Dibujos;
    g->bConf->click();
    EXPECT_TRUE(visto);
    EXPECT_EQ(ctx.Hoja.Columnas[size_t(col)].TSubG, 1);
    EXPECT_GT(g->Dibujos, antes);
    EXPECT_EQ(g->Res.Modo, ModoGVar::IRm);
    // The catalog limits chosen: the limits of the data can no longer be fixed or split.
    EXPECT_EQ(ctx.Hoja.Columnas[size_t(col)].Etapa, "C");
    EXPECT_FALSE(g->bFijar->isEnabled());
    EXPECT_FALSE(g->bML->isEnabled());
}

TEST_F(RutaAlarma, TextKeyDocumentShowsTheReactionTextsOfTheRaisedFlags) {
    ColCarac& c = ctx.Hoja.Columnas[size_t(col)];
    c.Avi02 = "CORR1";
    Sql("INSERT INTO TEX (TEXCLAVE, TEXLIN01) VALUES ('CORR1', 'Revise el ajuste de la máquina')");
    ReaccionAlarma r;
    r.Corridas = true;
    r.Documento = "CORR1";
    QString texto;
    test::AlMostrarse<Aviso>([&](Aviso* a) {
        EXPECT_EQ(a->ColAbs, col);
        texto = a->Text1->toPlainText();
        a->close();
    });
    AbreReaccion(ctx, r, col, w.get());
    EXPECT_TRUE(texto.contains("Revise el ajuste de la máquina")) << texto.toStdString();
    EXPECT_TRUE(ctx.AvisoCorridas);
    EXPECT_FALSE(ctx.AvisoLimites);
    EXPECT_TRUE(ctx.SaltaRedibujo);
    // No column, or no document: nothing is opened, the flags are still set.
    ui.Limpia();
    r.Limites = true;
    AbreReaccion(ctx, r, 0, w.get());
    r.Documento.clear();
    AbreReaccion(ctx, r, col, w.get());
    EXPECT_TRUE(ctx.AvisoLimites);
    EXPECT_TRUE(ui.Mostrados.empty());
}

TEST_F(RutaAlarma, CustomerProfileShowsTheMeanTestWithTheStudentTableOfThePlant) {
    ctx.Inst.PerfilCliente = "Brevia";
    ctx.SeleData.NumIni = 1, ctx.SeleData.NumFin = 60;
    ctx.Hoja.Columnas[size_t(col)].TSubG = 5;
    GrVar* g = Grafica(1);
    ASSERT_NE(g, nullptr);
    QString alarma;
    test::AlMostrarse<kstr::Bitacora>([&](kstr::Bitacora* b) {
        alarma = b->Alarma;
        b->close();
    });
    g->G1_MouseDown(Qt::LeftButton, 60 + 442.0 * 0.5 / g->Res.PuntosEje, 150);
    // Four degrees of freedom at 99.5 %: 4.604.
    EXPECT_TRUE(alarma.contains("t crítica 99.5% = 4.60")) << alarma.toStdString() << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(alarma.contains("del objetivo (")) << alarma.toStdString();
}
