// The histogram window on the sample sheet opened as the program opens it: chart 14 makes it,
// showing and closing its dialogs draw once, the rights set the buttons, four prints share
// one page, a text characteristic draws one line, and the certificate's report mode leaves
// the picture on the clipboard and the caller's record set open.
#include "mainwin/ApoyoHoja.h"
#include "mainwin/ApoyoLanzador.h"

#include "analysis/histogram/DialHCol.h"
#include "analysis/histogram/Histo.h"
#include "charts/GrVar.h"
#include "mainwin/GraficaSustituta.h"
#include "mainwin/Lanzador.h"
#include "support/Planta.h"

#include <QClipboard>
#include <QGroupBox>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace kstr;

namespace {

class VentanaHisto : public test::HojaPrincipal {
protected:
    void SetUp() override {
        test::HojaPrincipal::SetUp();
        l = &test::VentanaConLanzador(ctx, w);
        RegistraGraficas(l->Graficas());
        RegistraAnalisis(l->Graficas());
        Abre(*w);
        for (int i = 1; i <= ctx.Hoja.NumColumnas(); ++i)
            if (ctx.Hoja.Columnas[size_t(i)].Clave.trimmed() == "DIAM") col = i;
        ASSERT_GT(col, 0);
        ctx.SeleData.ModoIni = 0, ctx.SeleData.ModoFin = 0;
        ctx.SeleData.NumIni = 1, ctx.SeleData.NumFin = 60;
        ctx.SeleData.Filtro.clear();
        ui.Limpia();
    }
    void TearDown() override {
        test::CierraConLanzador(l, w);
        test::HojaPrincipal::TearDown();
    }
    Histo* Abre14(int c) {
        ctx.TipoGrafica = 14;
        l->MuestraGraf(c);
        for (VentanaGrafica* g : l->Abiertas())
            if (g->Tag == 14 && g->ColAbs == c) return dynamic_cast<Histo*>(g);
        return nullptr;
    }
    // Answers a modal dialog as soon as it shows, with `accion`.
    template <class D>
    void AlAbrir(std::function<void(D&)> accion) {
        QTimer::singleShot(0, [accion] {
            for (QWidget* v : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<D*>(v); d && d->isVisible()) return accion(*d);
        });
    }

    std::unique_ptr<KSTRMain> w;
    Lanzador* l = nullptr;
    int col = 0;
};

TEST_F(VentanaHisto, ChartFourteenDrawsOnceAndEachClosedDialogRedrawsOnce) {
    Histo* h = Abre14(col);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->objectName(), "Histo");
    EXPECT_EQ(h->windowTitle(), ctx.Lang.T(0, 28));
    EXPECT_EQ(h->Dibujos, 1);
    EXPECT_EQ(h->Res.Estado, EstadoHisto::Pagina);
    EXPECT_EQ(h->Res.m, 5);
    EXPECT_GT(h->Res.n, 0);
    EXPECT_TRUE(h->bSele->isVisibleTo(h));
    // The focus that follows the showing does not draw again.
    h->G1_GotFocus();
    EXPECT_EQ(h->Dibujos, 1);
    h->G1_GotFocus();
    EXPECT_EQ(h->Dibujos, 2);
    EXPECT_TRUE(h->G1->Imagen().save(test::CarpetaArtefactos() + "/Histo.png"));
    // Options: DialHCol for "HBIL", accepted with the keys' values; one redraw.
    AlAbrir<DialHCol>([](DialHCol& d) {
        EXPECT_EQ(d.TipGra, "HBIL");
        EXPECT_FALSE(d.fraStrat->isVisible());
        d.CapaPp->click();
        d.BAceptar->click();
    });
    h->bConf_Click();
    EXPECT_EQ(h->Dibujos, 3);
    EXPECT_EQ(ctx.GrafParm.IndiceHab, "PP");
    EXPECT_EQ(h->Res.Base, "PP");
    // Font dialog cancelled and the data selection: one redraw each.
    h->BFuen_Click();
    EXPECT_EQ(h->Dibujos, 4);
    AlAbrir<QDialog>([](QDialog& d) { d.accept(); });
    h->bSele_Click();
    EXPECT_EQ(h->Dibujos, 5);
    // The same chart for the same column is found again.
    EXPECT_EQ(Abre14(col), h);
}

TEST_F(VentanaHisto, AValueCountNotAMultipleOfTheSubgroupIsToldUnlessMonitor) {
    ctx.Hoja.Columnas[size_t(col)].TSubG = 7;   // 60 values: 8 subgroups and 4 over
    Histo* h = Abre14(col);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->Res.Incompleto);
    EXPECT_TRUE(ui.Mostro(ctx.Lang.T(51, 28)));
    EXPECT_TRUE(ctx.SaltaRedibujo) << "the focus coming back does not draw again";
    ui.Limpia();
    ctx.Poder.Monitor = true;
    h->Redibuja();
    EXPECT_FALSE(ui.Mostro(ctx.Lang.T(51, 28)));
}

TEST_F(VentanaHisto, OneSidedPearsonAndMonitorPages) {
    ColCarac& c = ctx.Hoja.Columnas[size_t(col)];
    struct Caso { const char* limite; const char* dist; bool monitor; const char* foto; } casos[] = {
        {"S", "S", false, "Histo-S.png"}, {"I", "N", false, "Histo-I-Pearson.png"},
        {"B", "N", false, "Histo-Pearson.png"}, {"B", "S", true, "Histo-monitor.png"},
        {"S", "S", true, "Histo-S-monitor.png"},
    };
    Histo* h = Abre14(col);
    ASSERT_NE(h, nullptr);
    for (const Caso& k : casos) {
        c.Limit = k.limite;
        ctx.GrafParm.DistNormal = k.dist;
        ctx.Poder.Monitor = k.monitor;
        h->Redibuja();
        EXPECT_EQ(h->Res.Lado, QChar(k.limite[0])) << k.foto;
        EXPECT_EQ(h->Res.Pearson, QString(k.dist) == "N") << k.foto;
        EXPECT_EQ(h->Res.Estado, EstadoHisto::Pagina) << k.foto;
        EXPECT_TRUE(h->G1->Imagen().save(test::CarpetaArtefactos() + "/" + k.foto));
    }
}

TEST_F(VentanaHisto, SearchModeTakesTheSearchRecordsAndTheirLimits) {
    ado::Connection cnx;
    cnx.Open(ctx.Cnx.StrCnxDatos);
    ado::Recordset rs;
    rs.Open("SELECT N,FECHA,TURNO,OPERADOR,BITACORA,DIAM FROM " + ctx.Hoja.HojaDatos + " ORDER BY FECHA,N", cnx);
    std::vector<ColCarac> busca(3);
    busca[2] = ctx.Hoja.Columnas[size_t(col)];
    busca[2].LimInfE = 9.9, busca[2].LimMedE = 10, busca[2].LimSupE = 10.2;
    auto* h = new Histo(ctx, w.get(), 14);
    QPointer<Histo> vivo(h);
    h->ColAbs = 2;
    h->DataProcType = "DialBuscG";
    h->ColumnasBusca = &busca;
    h->RsInforme = &rs;
    h->Muestra();
    EXPECT_DOUBLE_EQ(h->Res.LIE, 9.9);
    EXPECT_DOUBLE_EQ(h->Res.LSE, 10.2);
    EXPECT_EQ(h->Res.n, 360);
    EXPECT_TRUE(rs.IsOpen());
    h->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return vivo.isNull(); }, 5000));
}

TEST_F(VentanaHisto, MissingRightsDisableSelectionOptionsAndPrint) {
    ctx.Poder.Selecciona = false, ctx.Poder.ConfGraf = false, ctx.Poder.Imprime = false;
    Histo* h = Abre14(col);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(h->bSele->isEnabled());
    EXPECT_FALSE(h->bConf->isEnabled());
    EXPECT_FALSE(h->BImpr->isEnabled());
    EXPECT_TRUE(h->BColor->isEnabled() && h->BFuen->isEnabled() && h->BClip->isEnabled());
}

TEST_F(VentanaHisto, FourPrintsShareOnePageAndATextColumnDrawsOneLine) {
    ctx.ParamImpre.Graficas = 4;
    ctx.ParamImpre.Avanzar = true;
    ctx.ParamImpre.CeldaActual = 0;
    ctx.ParamImpre.Alto = {0, 50, 50, 50, 50}, ctx.ParamImpre.Ancho = {0, 50, 50, 50, 50};
    ctx.ParamImpre.MargSup = {0, 0, 0, 50, 50}, ctx.ParamImpre.MargIzq = {0, 0, 50, 0, 50};
    Histo* h = Abre14(col);
    ASSERT_NE(h, nullptr);
    QString archivo;
    for (int i = 1; i <= 4; ++i) {
        if (i == 4) archivo = Graficas().Printer.Archivo();
        h->BImpr_Click();
    }
    EXPECT_FALSE(Graficas().Printer.Abierta());
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << archivo.toStdString();
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.contains("/Count 1"));

    // A text column: its key, ": " and text 18 of table 13, nothing else.
    ColCarac& c = ctx.Hoja.Columnas[size_t(col)];
    c.Anali = "D";
    const int antes = h->Dibujos;
    h->Redibuja();
    const QImage im = h->G1->Imagen();
    EXPECT_EQ(im.pixelColor(im.width() / 2, im.height() / 2), im.pixelColor(im.width() - 2, im.height() - 2))
        << "nothing but the line";
    int tinta = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 120; ++x) tinta += im.pixelColor(x, y) != im.pixelColor(im.width() - 2, im.height() - 2);
    EXPECT_GT(tinta, 20) << "the line at the top left";
    EXPECT_EQ(h->Dibujos, antes) << "no computation";
}

TEST_F(VentanaHisto, CertificateModeClosesItselfWithThePictureOnTheClipboard) {
    // The caller's record set of the rows to analyse.
    ado::Connection cnx;
    cnx.Open(ctx.Cnx.StrCnxDatos);
    ado::Recordset rs;
    rs.Open("SELECT N,FECHA,TURNO,OPERADOR,BITACORA,DIAM FROM " + ctx.Hoja.HojaDatos + " ORDER BY FECHA,N", cnx);
    QApplication::clipboard()->clear();
    auto* h = new Histo(ctx, w.get(), 14);
    QPointer<Histo> vivo(h);
    h->ColAbs = int16_t(col);
    h->DataProcType = "Certifi";
    h->AutoUnload = true;
    h->ClipatUnload = true;
    h->RsInforme = &rs;
    h->Muestra();
    EXPECT_EQ(h->Dibujos, 1);
    EXPECT_GT(h->Res.n, 0);
    h->G1_GotFocus();   // the focus does not draw again
    EXPECT_EQ(h->Dibujos, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return vivo.isNull(); }, 5000));
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
    EXPECT_TRUE(rs.IsOpen());
    EXPECT_EQ(cnx.State(), 1);
}

TEST_F(VentanaHisto, ClosingInColourEditModeEndsIt) {
    Histo* h = Abre14(col);
    ASSERT_NE(h, nullptr);
    h->BColor_Click();
    ASSERT_TRUE(Graficas().ModoColor);
    EXPECT_TRUE(h->shpRGB->isVisible());
    ui.Escribe("");
    h->close();
    EXPECT_FALSE(Graficas().ModoColor);
}

}  // namespace
