// The attribute and max-min chart windows on the sample sheet, opened as the program opens
// them: the launcher makes them for charts 8 and 10 to 13, each draws the sample sheet (its
// picture is kept as an artefact), a click on a point opens the logbook of the point's group
// and the entry goes to the group's first row, a p chart whose catalog centre line passes
// 100 % is told and left blank, a filter drop on a chart of single samples leaves that sample
// out, the charts print into a PDF, and the max-min chart ignores clicks.
#include "mainwin/ApoyoHoja.h"
#include "mainwin/ApoyoLanzador.h"
#include "charts/ApoyoGraficas.h"

#include "charts/GrAtr.h"
#include "charts/MinMax.h"
#include "core/stats/ReglasCorrida.h"
#include "mainwin/Bitacora.h"
#include "mainwin/GraficaSustituta.h"
#include "mainwin/Lanzador.h"
#include "support/Planta.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTimer>

using namespace kstr;

namespace {

class VentanaGrAtr : public test::HojaPrincipal {
protected:
    void SetUp() override {
        test::HojaPrincipal::SetUp();
        l = &test::VentanaConLanzador(ctx, w);
        RegistraGraficas(l->Graficas());
        RegistraGraficasAtributos(l->Graficas());
        Abre(*w);
        rayas = ColumnaDeClave(ctx.Hoja, "RAYAS");
        diam = ColumnaDeClave(ctx.Hoja, "DIAM");
        ASSERT_GT(rayas, 0);
        ASSERT_GT(diam, 0);
        // The whole sheet, grouped by day; the size column left to its default (column 1).
        ctx.SeleData.ModoIni = 2, ctx.SeleData.ModoFin = 2;
        ctx.SeleData.Filtro.clear();
        ctx.GrafParm.PuntosGrafica = 0;
        ctx.GrafParm.AgrupaAtr = "D";
        ctx.GrafParm.ColTamano.clear();
        ctx.GrafParm.UltimoPunto = false;
        ui.Limpia();
        salvavidas.setSingleShot(true);
        QObject::connect(&salvavidas, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(99);
        });
        salvavidas.start(8000);
    }
    void TearDown() override {
        salvavidas.stop();
        Graficas().Printer.EndDoc();
        Graficas().Printer.ArchivoPDF.clear();
        test::CierraGraficas(l);
        w.reset();
        test::HojaPrincipal::TearDown();
    }
    VentanaGrafica* Grafica(int numero, int col) {
        ctx.TipoGrafica = numero;
        l->MuestraGraf(col);
        for (VentanaGrafica* g : l->Abiertas())
            if (g->Tag == numero && g->ColAbs == col) return g;
        return nullptr;
    }
    GrAtr* Atr(int numero) { return dynamic_cast<GrAtr*>(Grafica(numero, rayas)); }
    static int Colores(const QImage& im) {
        QSet<QRgb> c;
        for (int y = 0; y < im.height(); y += 2)
            for (int x = 0; x < im.width(); x += 2) c.insert(im.pixel(x, y));
        return int(c.size());
    }
    QVariant Bitacora(int32_t n) {
        ado::Connection c;
        c.Open(ctx.Cnx.StrCnxDatos);
        ado::Recordset rs;
        rs.Open("SELECT BITACORA FROM " + ctx.Hoja.HojaDatos + " WHERE N = ?", c, {n});
        return rs.Value(0);
    }

    std::unique_ptr<KSTRMain> w;
    Lanzador* l = nullptr;
    int rayas = 0, diam = 0;
    QTimer salvavidas;
};

}  // namespace

// Every chart of the sample sheet: days of the four weeks, drawn in many colours, and kept as
// a picture for a person to look at.
TEST_F(VentanaGrAtr, LauncherOpensEachChartOnTheSampleSheet) {
    struct {
        int numero;
        const char* tipGra;
        const char* archivo;
    } casos[] = {{10, "ATP", "GrAtr-p.png"}, {11, "ATN", "GrAtr-np.png"}, {12, "ATC", "GrAtr-c.png"},
                 {13, "ATU", "GrAtr-u.png"}};
    for (const auto& k : casos) {
        GrAtr* g = Atr(k.numero);
        ASSERT_NE(g, nullptr) << k.numero;
        EXPECT_EQ(g->TipGra, k.tipGra);
        EXPECT_EQ(g->objectName(), "GrAtr");
        EXPECT_EQ(g->windowTitle(), ctx.Lang.T(0, 40));
        EXPECT_EQ(g->NumPaleta, 3);
        EXPECT_FALSE(g->bML->isVisible());
        EXPECT_EQ(g->Res.g, 24) << "six working days in each of four weeks";
        EXPECT_EQ(ctx.GrafParm.ColTamano, "DIAM") << "no size column named: column 1";
        EXPECT_TRUE(g->Titulo.startsWith(ctx.Lang.T(TituloAtr(TipoAtrDe(k.tipGra)), 40)));
        // p, np and u name the column that counts the units: the first, standing in.
        EXPECT_EQ(g->Tamano, QString(k.tipGra) == "ATC" ? QString() : QString("n: DIAM (1.ª columna)")) << k.tipGra;
        EXPECT_GT(Colores(g->G1->Imagen()), 12) << k.numero;
        EXPECT_TRUE(g->G1->Imagen().save(test::CarpetaArtefactos() + "/" + k.archivo));
        EXPECT_FALSE(g->bFiltrar->isEnabled()) << "filter drops need single samples";
    }
    // A size column chosen is named as it is.
    const QString segunda = ctx.Hoja.Columnas.at(2).Clave.trimmed();
    ctx.GrafParm.ColTamano = segunda;
    GrAtr* u = Atr(13);
    u->Redibuja();
    EXPECT_EQ(u->Tamano, "n: " + segunda);
    ctx.GrafParm.ColTamano.clear();
    // The c chart of RAYAS counts the scratched parts of each day.
    GrAtr* c = Atr(12);
    double total = 0;
    for (int i = 1; i <= c->Res.g; ++i) total += c->Res.d[size_t(i)];
    ado::Connection cn;
    cn.Open(ctx.Cnx.StrCnxDatos);
    EXPECT_EQ(total, test::PrimerValor(cn, "SELECT SUM(RAYAS) FROM Datos").toDouble());

    auto* m = dynamic_cast<MinMax*>(Grafica(8, diam));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->windowTitle(), ctx.Lang.T(0, 51));
    EXPECT_EQ(m->NumPaleta, 13);
    EXPECT_FALSE(m->bFiltrar->isVisible());
    EXPECT_FALSE(m->bFijar->isVisible());
    EXPECT_EQ(m->Res.g, 24);
    EXPECT_GT(Colores(m->G1->Imagen()), 12);
    EXPECT_TRUE(m->G1->Imagen().save(test::CarpetaArtefactos() + "/MinMax.png"));
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    // A left click does nothing; the chart takes no drops.
    m->G1_MouseDown(Qt::LeftButton, 200, 200);
    EXPECT_FALSE(m->G1->acceptDrops());

    // Kinds each chart refuses, told on the picture.
    GrAtr* v = dynamic_cast<GrAtr*>(Grafica(10, diam));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Dibujos, 0);
}

TEST_F(VentanaGrAtr, ClickOnAPointOpensTheLogbookOfItsGroup) {
    GrAtr* g = Atr(12);
    ASSERT_NE(g, nullptr);
    ASSERT_GE(g->Res.g, 3);
    const FilaPeriodo& primera = g->Filas[g->Res.Grupos[2].Desde];
    bool visto = false;
    int32_t nReg = 0;
    test::AlMostrarse<kstr::Bitacora>([&](kstr::Bitacora* b) {
        visto = true;
        nReg = int32_t(b->nReg);
        EXPECT_EQ(b->windowTitle(), ctx.Lang.T(32, 27) + " 3");
        const QString t = b->Text1->toPlainText();
        EXPECT_TRUE(t.startsWith("RAYAS")) << t.toStdString();
        EXPECT_EQ(t.count('\n'), 3 + 15) << "the head and the day's fifteen samples";
        b->txtLOG->setPlainText("molde revisado");
        b->close();
    });
    const double x = 68 + (616 - 68) * 2.5 / g->Res.PuntosEje;
    QMouseEvent clic(QEvent::MouseButtonPress, QPointF(x * g->G1->width() / 640.0, 200.0 * g->G1->height() / 480),
                     g->G1->mapToGlobal(QPointF(0, 0)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g->G1, &clic);
    ASSERT_TRUE(visto);
    EXPECT_EQ(nReg, primera.N) << "the entry goes to the group's first row";
    EXPECT_TRUE(Bitacora(nReg).toString().contains("@RAYAS molde revisado")) << Bitacora(nReg).toString().toStdString();
    // Right of the last point, nothing opens.
    visto = false;
    g->Clic(616);
    g->Clic(60);
    EXPECT_FALSE(visto);
}

TEST_F(VentanaGrAtr, PChartWithACatalogCentreAbove100PercentIsToldAndLeftBlank) {
    ColCarac& c = ctx.Hoja.Columnas[size_t(rayas)];
    c.Etapa = "C";
    c.LimMedN = 1.2;
    GrAtr* g = Atr(10);
    ASSERT_NE(g, nullptr);
    ASSERT_FALSE(ui.Textos().isEmpty());
    EXPECT_EQ(ui.Textos().front(), ctx.Lang.T(1, 40) + "  120");
    EXPECT_LE(Colores(g->G1->Imagen()), 1) << "nothing is drawn";
    EXPECT_FALSE(g->bFijar->isEnabled()) << "stage C: limits are the catalog's";
}

// Grouped by single samples, dropping the filter button on the third point leaves out the
// third sample with a value.
TEST_F(VentanaGrAtr, FilterDropOnASingleSampleLeavesItOut) {
    ctx.GrafParm.AgrupaAtr = "I";
    ctx.SeleData.ModoIni = 0, ctx.SeleData.ModoFin = 0;
    ctx.SeleData.NumIni = 1, ctx.SeleData.NumFin = 30;
    ctx.Poder.Selecciona = false;
    GrAtr* g = Atr(12);
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->bFiltrar->isEnabled()) << "without the selection right";
    ctx.Poder.Selecciona = true;
    g->Redibuja();
    EXPECT_TRUE(g->bFiltrar->isEnabled());
    ASSERT_EQ(g->Res.g, 30);
    const int32_t n3 = g->Filas[g->Res.Grupos[2].Primera].N;
    g->Suelta("bFiltrar", 68 + (616 - 68) * 2.5 / g->Res.PuntosEje);
    EXPECT_EQ(ctx.SeleData.Filtro, "N not in(" + QString::number(n3) + ")");
    EXPECT_EQ(g->Res.g, 29) << "the chart is drawn again without it";
    g->Suelta("bML", 100);
    EXPECT_EQ(ctx.SeleData.Filtro, "N not in(" + QString::number(n3) + ")") << "only the filter button drops";
}

TEST_F(VentanaGrAtr, ChartsPrintIntoThePdf) {
    const QString pdf = test::CarpetaArtefactos() + "/GrAtr-impreso.pdf";
    QFile::remove(pdf);
    Graficas().Printer.ArchivoPDF = pdf;
    ctx.ParamImpre.Graficas = 2;
    ctx.ParamImpre.CeldaActual = 0;
    ctx.ParamImpre.Avanzar = true;
    GrAtr* g = Atr(10);
    ASSERT_NE(g, nullptr);
    g->BImpr_Click();
    auto* m = dynamic_cast<MinMax*>(Grafica(8, diam));
    ASSERT_NE(m, nullptr);
    m->BImpr_Click();
    EXPECT_FALSE(Graficas().Printer.Abierta()) << "the second cell ends the page";
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    // The only message names the printed file.
    ASSERT_EQ(ui.Textos().size(), 1) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(ui.Textos()[0].contains(pdf));
}

// bFijar stores the limits of the last draw from the start of the selection: the p chart's as
// fractions, the c chart's those of its first point.
TEST_F(VentanaGrAtr, FixingStoresTheComputedLimits) {
    for (int numero : {10, 12}) {
        ctx.Hoja.Columnas[size_t(rayas)].Etapa = "H";
        GrAtr* g = Atr(numero);
        ASSERT_NE(g, nullptr);
        const ResultadoAtr r = g->Res;
        if (numero == 10) EXPECT_LT(r.LimiteSup, 1) << "a fraction";
        else EXPECT_DOUBLE_EQ(r.LimiteSup, r.Lsc[1]);
        ui.Responde(Respuesta::Yes);
        g->bFijar_Click();
        // Stored rounded to two decimals more than the column shows (none).
        EXPECT_NEAR(Valor("SELECT CXPLINFN FROM CXP WHERE CXPCARAC = 'RAYAS'").toDouble(), r.LimiteInf, 0.005) << numero;
        EXPECT_NEAR(Valor("SELECT CXPMEDIA FROM CXP WHERE CXPCARAC = 'RAYAS'").toDouble(), r.LineaCentral, 0.005);
        EXPECT_NEAR(Valor("SELECT CXPLSUPN FROM CXP WHERE CXPCARAC = 'RAYAS'").toDouble(), r.LimiteSup, 0.005);
        EXPECT_EQ(Valor("SELECT CXPETAPA FROM CXP WHERE CXPCARAC = 'RAYAS'").toString(), "C");
        g->close();
        QApplication::processEvents();
    }
}

// With the catalog's limits (upper 2.1 scratched parts) most days of the sample sheet, the
// newest among them, lie above their limit: the newest point opens the logbook by itself,
// forced as the run-rule options say; without the option it does not.
TEST_F(VentanaGrAtr, AnAlarmedNewestPointOpensTheLogbookByItself) {
    ctx.Hoja.Columnas[size_t(rayas)].Etapa = "C";
    GrafParmRec& gp = ctx.GrafParm;
    gp.Alarmas = "S";
    gp.ReglaActiva[size_t(EntradaRegla(1, 1))] = 1;
    gp.UltimoPunto = true;
    gp.VistoBueno = false;
    gp.BitacoraForzosa = true;
    int vistos = 0;
    bool firma = true, forzosa = false;
    QString titulo;
    test::AlMostrarse<kstr::Bitacora>([&](kstr::Bitacora* b) {
        ++vistos;
        firma = b->NeedsPass;
        forzosa = b->NeedsLog;
        titulo = b->windowTitle();
        b->txtLOG->setPlainText("revisar el molde");
        b->close();
    });
    GrAtr* g = Atr(12);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Res.g, 24);
    EXPECT_GT(g->Res.Sobre, 12);
    EXPECT_GT(g->Res.Val[24], g->Res.Lsc[24]);
    EXPECT_EQ(vistos, 1);
    EXPECT_FALSE(firma);
    EXPECT_TRUE(forzosa);
    EXPECT_EQ(titulo, ctx.Lang.T(32, 27) + " 24");
    gp.UltimoPunto = false;
    g->Redibuja();
    QApplication::processEvents();
    EXPECT_EQ(vistos, 1);
}
