// The X-R chart window on the sample sheet opened as the program opens it: the launcher
// makes it for charts 1 and 5, it draws both legend layouts, the filter and segment-mark
// drops change the selection and the sheet's log, print fills the printer cells of a PDF,
// the clipboard holds the picture, the rights set the buttons, and an incomplete last
// subgroup is told and left out of the automatic check.
#include "mainwin/ApoyoHoja.h"
#include "mainwin/ApoyoLanzador.h"
#include "charts/ApoyoGraficas.h"

#include "charts/GrVar.h"
#include "mainwin/GraficaSustituta.h"
#include "mainwin/Lanzador.h"
#include "support/Planta.h"
#include "charts/DialGVar.h"
#include "core/settings/Configuracion.h"
#include "platform/Texto.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QFrame>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

using namespace kstr;

namespace {

class VentanaGrVar : public test::HojaPrincipal {
protected:
    void SetUp() override {
        test::HojaPrincipal::SetUp();
        l = &test::VentanaConLanzador(ctx, w);
        RegistraGraficas(l->Graficas());
        Abre(*w);
        for (int i = 1; i <= ctx.Hoja.NumColumnas(); ++i)
            if (ctx.Hoja.Columnas[size_t(i)].Clave.trimmed() == "DIAM") col = i;
        ASSERT_GT(col, 0);
        // The slice: samples 1 to 60 by number.
        ctx.SeleData.ModoIni = 0, ctx.SeleData.ModoFin = 0;
        ctx.SeleData.NumIni = 1, ctx.SeleData.NumFin = 60;
        ctx.SeleData.Filtro.clear();
        ctx.GrafParm.PuntosGrafica = 0;
        ui.Limpia();
    }
    void TearDown() override {
        MarcoGrafica::SacaAlarma = nullptr;
        Graficas().Printer.EndDoc();
        Graficas().Printer.ArchivoPDF.clear();
        test::CierraGraficas(l);
        w.reset();
        test::HojaPrincipal::TearDown();
    }
    GrVar* Grafica(int numero) { return test::AbreGrafica(*l, ctx, numero, col); }
    // Pages of n cells, the first of them next; `avanzar`: the page ends after its last cell.
    void Celdas(int n, bool avanzar) {
        ctx.ParamImpre.Graficas = int16_t(n);
        ctx.ParamImpre.Avanzar = avanzar;
        ctx.ParamImpre.CeldaActual = 0;
    }
    // Page x of the point whose samples include sample `n`.
    double XDeMuestra(const GrVar& g, int32_t n) {
        for (const TramoGVar& t : g.Res.Tramos)
            for (int i = 1; i <= t.k; ++i)
                for (size_t f : t.FilasPunto[size_t(i)])
                    if (g.Filas[f].N == n) return 60 + 442.0 * (t.PuntoIni - 1 + i - 0.5) / g.Res.PuntosEje;
        ADD_FAILURE() << "no point holds sample " << n;
        return -1;
    }
    QVariant Bitacora(int32_t n) {
        ado::Connection c;
        c.Open(ctx.Cnx.StrCnxDatos);
        ado::Recordset rs;
        rs.Open("SELECT BITACORA FROM " + ctx.Hoja.HojaDatos + " WHERE N = ?", c, {n});
        return rs.Value(0);
    }
    void Guarda(GrVar& g, const QString& nombre) {
        EXPECT_TRUE(g.G1->Imagen().save(test::CarpetaArtefactos() + "/" + nombre));
    }

    std::unique_ptr<KSTRMain> w;
    Lanzador* l = nullptr;
    int col = 0;
};

}  // namespace

TEST_F(VentanaGrVar, ChartsOneAndFiveOpenTheirWindowsAndDrawBothLegendLayouts) {
    GrVar* xr = Grafica(1);
    ASSERT_NE(xr, nullptr);
    EXPECT_EQ(xr->objectName(), "GrVar");
    EXPECT_EQ(xr->Res.Modo, ModoGVar::XR);
    ASSERT_TRUE(xr->Res.HayTramo) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(xr->Res.Puntos, 12);
    EXPECT_TRUE(xr->TituloGraf.endsWith("X-R."));
    const TramoGVar& t = xr->Res.Tramos.back();
    EXPECT_NEAR(t.UclX - t.Media, 0.577 * t.Disp, 1e-3 * t.Disp);
    // The picture is painted: the page background is not a blank image.
    const QImage im = xr->G1->Imagen();
    EXPECT_NE(im.pixelColor(im.width() / 2, im.height() / 2), im.pixelColor(2, im.height() - 2));
    Guarda(*xr, "GrVar-normal.png");
    ctx.Poder.Monitor = true;
    xr->Redibuja();
    Guarda(*xr, "GrVar-monitor.png");
    EXPECT_FALSE(xr->bML->isEnabled());   // no segment marks for a monitor user
    ctx.Poder.Monitor = false;

    GrVar* xs = Grafica(5);
    ASSERT_NE(xs, nullptr);
    EXPECT_NE(xs, xr);
    EXPECT_EQ(xs->Res.Modo, ModoGVar::XS);
    EXPECT_EQ(l->Abiertas().size(), 2);
    // The same chart for the same column is found again, not made twice.
    EXPECT_EQ(Grafica(1), xr);
}

TEST_F(VentanaGrVar, FilterDropTakesThePointsSamplesOutOfTheSelection) {
    ctx.Hoja.Columnas[size_t(col)].TSubG = 1;   // individuals: one sample per point
    GrVar* g = Grafica(1);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Res.Modo, ModoGVar::IRm);
    g->G1_DragDrop("bFiltrar", XDeMuestra(*g, 12), 150);
    EXPECT_EQ(ctx.SeleData.Filtro, "N not in(12)");
    g->G1_DragDrop("bFiltrar", XDeMuestra(*g, 30), 150);
    EXPECT_EQ(ctx.SeleData.Filtro, "N not in(30,12)");
    // The chart no longer holds them.
    for (const FilaGVar& f : g->Filas) EXPECT_TRUE(f.N != 12 && f.N != 30);

    ctx.SeleData.Filtro = "TURNO=1";
    g->Redibuja();
    ASSERT_TRUE(g->Res.HayTramo);
    const int32_t n = g->Filas.at(2).N;
    g->G1_DragDrop("bFiltrar", XDeMuestra(*g, n), 150);
    EXPECT_EQ(ctx.SeleData.Filtro, QString("(TURNO=1) and (N not in(%1))").arg(n));
    // Outside the plot and right of the last point nothing changes; nor does another source.
    const QString antes = ctx.SeleData.Filtro;
    g->G1_DragDrop("bFiltrar", 40, 150);
    g->G1_DragDrop("bFiltrar", 502, 150);   // the slot right of the last point
    g->G1_DragDrop("bSele", XDeMuestra(*g, g->Filas.front().N), 150);
    EXPECT_EQ(ctx.SeleData.Filtro, antes);
}

TEST_F(VentanaGrVar, SegmentMarkDropTogglesTheMarkAndSplitsFromTheThirdPoint) {
    GrVar* g = Grafica(1);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Res.Tramos.size(), 1u);
    // Point 4: its first sample carries the mark, the chart gets a second segment there.
    const TramoGVar& t = g->Res.Tramos[0];
    const int32_t primera = g->Filas[t.FilasPunto[4].front()].N;
    const QVariant antes = Bitacora(primera);
    const double x = 60 + 442.0 * 3.5 / g->Res.PuntosEje;
    g->G1_DragDrop("bML", x, 150);
    EXPECT_TRUE(Bitacora(primera).toString().endsWith("*DIAM"));
    ASSERT_EQ(g->Res.Tramos.size(), 2u);
    EXPECT_EQ(g->Res.Tramos[1].PuntoIni, 4);
    g->G1_DragDrop("bML", x, 150);
    EXPECT_EQ(Bitacora(primera), antes.isNull() || antes.toString().isEmpty() ? QVariant() : antes);
    EXPECT_TRUE(Bitacora(primera).isNull() || !Bitacora(primera).toString().contains("*DIAM"));
    EXPECT_EQ(g->Res.Tramos.size(), 1u);
    // On point 2 the mark is stored but does not split.
    g->G1_DragDrop("bML", 60 + 442.0 * 1.5 / g->Res.PuntosEje, 150);
    EXPECT_EQ(g->Res.Tramos.size(), 1u);
}

// Five charts on a page of four cells: the full page is its own dated file in CCC/ as soon
// as its last cell is printed, the fifth chart waits on the next page until the last chart
// window closes; each file is told to the user, none is written over. With the page not
// ended after its last cell, the fifth chart goes on a second page of the same file.
TEST_F(VentanaGrVar, EveryPrintGoesIntoAFileOfItsOwnAndTheLastWindowWritesThePageUnderWay) {
    struct Caso {
        bool avanzar;
        std::vector<int> paginas;   // pages of each file written, in order
    };
    for (const Caso& c : {Caso{true, {1, 1}}, Caso{false, {2}}}) {
        ui.Limpia();
        Celdas(4, c.avanzar);
        ctx.ParamImpre.Alto = {0, 50, 50, 50, 50}, ctx.ParamImpre.Ancho = {0, 50, 50, 50, 50};
        ctx.ParamImpre.MargSup = {0, 0, 0, 50, 50}, ctx.ParamImpre.MargIzq = {0, 0, 50, 0, 50};
        const QStringList antes = QDir(ctx.Dir.DirCCC).entryList(QDir::Files);
        GrVar* xr = Grafica(1);
        GrVar* xs = Grafica(5);
        ASSERT_TRUE(xr && xs);
        auto avisos = [&] {
            QStringList r;
            for (const auto& m : ui.Mostrados)
                if (m.tipo == InteraccionGuion::Tipo::Temporal && m.texto.startsWith(ctx.Lang.T(50, 27) + "\n"))
                    r << m.texto.mid(ctx.Lang.T(50, 27).size() + 1);
            return r;
        };
        for (int i = 1; i <= 5; ++i) {
            (i % 2 ? xr : xs)->BImpr_Click();
            EXPECT_TRUE(Graficas().Printer.Abierta() || (c.avanzar && i == 4)) << i;
        }
        EXPECT_EQ(avisos().size(), c.avanzar ? 1 : 0);
        EXPECT_TRUE(xr->BImpr->toolTip().contains(Graficas().Printer.Archivo())) << "the legend names the file";
        xr->close();
        QApplication::processEvents();
        EXPECT_TRUE(Graficas().Printer.Abierta()) << "another chart window is open";
        xs->close();
        QApplication::processEvents();
        EXPECT_FALSE(Graficas().Printer.Abierta());
        const QStringList archivos = avisos();
        ASSERT_EQ(archivos.size(), qsizetype(c.paginas.size())) << ui.Textos().join("|").toStdString();
        for (size_t i = 0; i < c.paginas.size(); ++i) {
            const QString& a = archivos[qsizetype(i)];
            EXPECT_EQ(QFileInfo(a).absolutePath() + "/", QFileInfo(ctx.Dir.DirCCC).absoluteFilePath());
            EXPECT_TRUE(QFileInfo(a).fileName().startsWith("Graficas_")) << a.toStdString();
            EXPECT_FALSE(antes.contains(QFileInfo(a).fileName())) << "an earlier file written over";
            const QByteArray pdf = LeeArchivo(a);
            EXPECT_TRUE(pdf.startsWith("%PDF-")) << a.toStdString();
            EXPECT_TRUE(pdf.contains(QByteArray("/Count ") + QByteArray::number(c.paginas[i]))) << a.toStdString();
        }
        if (archivos.size() == 2) {
            EXPECT_NE(archivos[0], archivos[1]);
        }
    }
}

// A file named for the print takes the next document; the one after it is dated again.
TEST_F(VentanaGrVar, ANamedFileTakesOneDocument) {
    const QString nombrado = ctx.Dir.DirCCC + "nombrado.pdf";
    Graficas().Printer.ArchivoPDF = nombrado;
    Celdas(1, true);
    GrVar* g = Grafica(1);
    ASSERT_NE(g, nullptr);
    g->BImpr_Click();
    EXPECT_TRUE(LeeArchivo(nombrado).startsWith("%PDF-"));
    const QByteArray primero = LeeArchivo(nombrado);
    g->BImpr_Click();
    EXPECT_EQ(LeeArchivo(nombrado), primero) << "the named file is not written again";
    EXPECT_EQ(QDir(ctx.Dir.DirCCC).entryList({"Graficas_*.pdf"}, QDir::Files).size(), 1);
    EXPECT_TRUE(std::none_of(ui.Mostrados.begin(), ui.Mostrados.end(), [](const auto& m) {
        return m.tipo != InteraccionGuion::Tipo::Temporal;
    })) << ui.Textos().join("|").toStdString();
}

// The page under way is written when the program is about to quit, the application object
// still standing.
TEST_F(VentanaGrVar, ThePageUnderWayIsWrittenWhenTheProgramIsAboutToQuit) {
    Celdas(4, true);
    GrVar* g = Grafica(1);
    ASSERT_NE(g, nullptr);
    g->BImpr_Click();
    ASSERT_TRUE(Graficas().Printer.Abierta());
    const QString archivo = Graficas().Printer.Archivo();
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_FALSE(Graficas().Printer.Abierta());
    const QByteArray pdf = LeeArchivo(archivo);
    EXPECT_TRUE(pdf.startsWith("%PDF-") && pdf.contains("/Count 1")) << archivo.toStdString();
}

TEST_F(VentanaGrVar, TheClipboardHoldsThePicture) {
    GrVar* g = Grafica(1);
    ASSERT_NE(g, nullptr);
    QTest::mouseClick(g->BClip, Qt::LeftButton);   // through the button itself
    const QImage c = QApplication::clipboard()->image();
    EXPECT_EQ(c.size(), g->G1->Imagen().size());
}

TEST_F(VentanaGrVar, ButtonsFollowTheRightsAndTheStage) {
    struct Caso {
        bool conf, selecciona, imprime;
        QString etapa;
        bool bConf, bML, bFijar, bFiltrar, BImpr;
    };
    const Caso casos[] = {
        {true, true, true, "H", true, true, true, true, true},
        {false, true, false, "H", false, false, false, true, false},
        {true, false, true, "C", true, false, false, false, true},
    };
    GrVar* g = Grafica(1);
    ASSERT_NE(g, nullptr);
    for (const Caso& c : casos) {
        ctx.Poder.ConfGraf = c.conf, ctx.Poder.Selecciona = c.selecciona, ctx.Poder.Imprime = c.imprime;
        ctx.Hoja.Columnas[size_t(col)].Etapa = c.etapa;
        g->Redibuja();
        EXPECT_EQ(g->bConf->isEnabled(), c.bConf);
        EXPECT_EQ(g->bML->isEnabled(), c.bML);
        EXPECT_EQ(g->bFijar->isEnabled(), c.bFijar);
        EXPECT_EQ(g->bFiltrar->isEnabled(), c.bFiltrar);
        EXPECT_EQ(g->bSele->isEnabled(), c.selecciona);
        EXPECT_EQ(g->BImpr->isEnabled(), c.BImpr);
        EXPECT_TRUE(g->BColor->isEnabled() && g->BFuen->isEnabled() && g->BClip->isEnabled());
    }
}

TEST_F(VentanaGrVar, IncompleteLastSubgroupIsToldAndTheAutomaticCheckTakesTheNewestCompletePoint) {
    ctx.SeleData.NumFin = 23;
    ctx.GrafParm.UltimoPunto = true;
    ctx.Hoja.Columnas[size_t(col)].CpMin = 1000;   // the capability bit on the checked point
    std::vector<std::pair<int32_t, bool>> pedidos;
    MarcoGrafica::SacaAlarma = [&](MarcoGrafica&, int32_t p, bool automatico) { pedidos.emplace_back(p, automatico); };
    GrVar* g = Grafica(1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Res.Puntos, 5);
    EXPECT_EQ(g->Res.Tramos.at(0).k, 4);
    ASSERT_EQ(pedidos.size(), 1u) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(pedidos[0], std::make_pair(int32_t(4), true));
    const auto& m = ui.Mostrados;
    auto it = std::find_if(m.begin(), m.end(), [](const auto& x) { return x.tipo == InteraccionGuion::Tipo::Temporal; });
    ASSERT_NE(it, m.end());
    EXPECT_EQ(it->texto, ctx.Lang.T(26, 27));
    EXPECT_EQ(it->estilo, mb::Information);
    EXPECT_EQ(it->segundos, 1.5);
    // A click on the fifth, empty slot asks for nothing; on the fourth it does.
    pedidos.clear();
    g->G1_MouseDown(Qt::LeftButton, 60 + 442.0 * 4.5 / 5, 150);
    g->G1_MouseDown(Qt::LeftButton, 60 + 442.0 * 3.5 / 5, 150);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0], std::make_pair(int32_t(4), false));
    // A monitor user is not told.
    ui.Limpia();
    ctx.Poder.Monitor = true;
    g->Redibuja();
    for (const auto& x : ui.Mostrados) EXPECT_NE(x.tipo, InteraccionGuion::Tipo::Temporal);
}

TEST_F(VentanaGrVar, FixingStoresTheNewestSegmentsLimitsFromItsFirstSample) {
    struct Caso {
        int numero, tsubg;
    };
    for (const Caso& c : {Caso{1, 5}, Caso{5, 5}, Caso{1, 1}}) {
        ctx.Hoja.Columnas[size_t(col)].TSubG = int16_t(c.tsubg);
        ctx.Hoja.Columnas[size_t(col)].Etapa = "H";
        GrVar* g = Grafica(c.numero);
        ASSERT_NE(g, nullptr);
        const ResultadoGVar r = g->Res;
        double inf = r.LInfXR, sup = r.LSupXR;
        if (c.tsubg == 1) inf = r.MediaX - 2.66 * r.RangoMedio, sup = r.MediaX + 2.66 * r.RangoMedio;
        else if (c.numero == 5) inf = r.LInfXS, sup = r.LSupXS;
        ui.Responde(Respuesta::Yes);
        g->bFijar_Click();
        EXPECT_NEAR(Valor("SELECT CXPLINFN FROM CXP WHERE CXPCARAC = 'DIAM'").toDouble(), inf, 1e-5) << c.numero;   // stored rounded
        EXPECT_NEAR(Valor("SELECT CXPMEDIA FROM CXP WHERE CXPCARAC = 'DIAM'").toDouble(), r.MediaX, 1e-5);
        EXPECT_NEAR(Valor("SELECT CXPLSUPN FROM CXP WHERE CXPCARAC = 'DIAM'").toDouble(), sup, 1e-5);
        EXPECT_EQ(Valor("SELECT CXPETAPA FROM CXP WHERE CXPCARAC = 'DIAM'").toString(), "C");
        g->close();
        QApplication::processEvents();
    }
}

TEST_F(VentanaGrVar, ColourModeShowsTheReadoutAndAsksTheBrightnessOnLeaving) {
    GrVar* g = Grafica(1);
    ASSERT_NE(g, nullptr);
    ctx.GrafParm.Degradado = 40;
    g->BColor_Click();
    EXPECT_TRUE(Graficas().ModoColor);
    EXPECT_TRUE(g->lblRGB->isVisible() && g->shpRGB->isVisible());
    EXPECT_EQ(ctx.GrafParm.Degradado, 0);   // flat bands while colours are picked
    g->G1_MouseMove(5, 5);
    const QColor c = g->G1->Imagen().pixelColor(5 * g->G1->Imagen().width() / 640, 5 * g->G1->Imagen().height() / 480);
    EXPECT_EQ(g->lblRGB->text(), QString("R:%1 G:%2 B:%3").arg(c.red()).arg(c.green()).arg(c.blue()));
    ui.Escribe("25");
    g->BColor_Click();
    EXPECT_FALSE(Graficas().ModoColor);
    EXPECT_FALSE(g->lblRGB->isVisible());
    EXPECT_EQ(ctx.GrafParm.Degradado, 25);
    // An empty answer leaves the brightness 0; the saved one was offered.
    g->BColor_Click();
    ui.CancelaEntrada();
    g->BColor_Click();
    EXPECT_EQ(ctx.GrafParm.Degradado, 0);
    auto it = std::find_if(ui.Mostrados.rbegin(), ui.Mostrados.rend(),
                           [](const auto& x) { return x.tipo == InteraccionGuion::Tipo::Entrada; });
    ASSERT_NE(it, ui.Mostrados.rend());
}

TEST_F(VentanaGrVar, ANonNumericColumnIsNamedAndNotQueried) {
    GrVar* g = Grafica(1);
    ASSERT_NE(g, nullptr);
    const int antes = g->Dibujos;
    ctx.Hoja.Columnas[size_t(col)].Anali = "D";
    g->Redibuja();
    EXPECT_EQ(g->Dibujos, antes);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(VentanaGrVar, TheFocusAfterTheWindowsOwnMessageSkipsOneRedraw) {
    ctx.SeleData.NumFin = 23;   // an incomplete last subgroup: the timed message
    GrVar* g = Grafica(1);
    ASSERT_NE(g, nullptr);
    const int antes = g->Dibujos;
    ASSERT_TRUE(ctx.SaltaRedibujo);
    g->G1_GotFocus();
    EXPECT_EQ(g->Dibujos, antes);
    EXPECT_FALSE(ctx.SaltaRedibujo);
    ctx.SeleData.NumFin = 25;
    g->G1_GotFocus();
    EXPECT_EQ(g->Dibujos, antes + 1);
    EXPECT_FALSE(ctx.SaltaRedibujo);
}

TEST_F(VentanaGrVar, ResizingMovesTheButtonsUnderThePictureAndRedrawsUnlessTooLow) {
    GrVar* g = Grafica(1);
    ASSERT_NE(g, nullptr);
    int antes = g->Dibujos;
    ctx.SaltaRedibujo = false;
    g->resize(800, 600);
    QApplication::processEvents();
    EXPECT_EQ(g->G1->size(), QSize(785, 536));
    for (QPushButton* b : {g->bSele, g->BImpr, g->bFijar}) EXPECT_EQ(b->y(), 537);
    EXPECT_EQ(g->Dibujos, antes + 1);
    EXPECT_TRUE(ctx.SaltaRedibujo);   // the focus that follows does not draw again
    antes = g->Dibujos;
    ctx.SaltaRedibujo = false;
    g->resize(800, 60);
    QApplication::processEvents();
    EXPECT_EQ(g->bSele->y(), 537);
    EXPECT_EQ(g->Dibujos, antes);
    EXPECT_TRUE(ctx.SaltaRedibujo);
}

// A chart opened or re-aimed comes to the front with the keyboard, also from minimised.
TEST_F(VentanaGrVar, TheChartComesToTheFrontWhenShownAgain) {
    w->show();
    GrVar* g = Grafica(1);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(test::EsperaQue([&] { return g->isActiveWindow(); }));
    g->showMinimized();
    w->activateWindow();
    EXPECT_TRUE(test::EsperaQue([&] { return w->isActiveWindow(); }));
    EXPECT_EQ(Grafica(1), g);
    EXPECT_FALSE(g->isMinimized());
    EXPECT_TRUE(g->isVisible());
    EXPECT_TRUE(test::EsperaQue([&] { return g->isActiveWindow(); }));
}

// "Puntos por gráfica" stays as typed: each chart takes at least that many slots (more when
// it has more points), and leaves the setting for the next chart and the options dialog.
TEST_F(VentanaGrVar, PointsPerChartStayAsTypedAndEachChartScalesItself) {
    struct Caso {
        int32_t tecleado, numFin, puntos, ranuras;
    };
    const Caso casos[] = {
        {30, 60, 12, 30}, {30, 360, 72, 72}, {30, 25, 5, 30},   // after 72 points, 5 are not squeezed
        {0, 360, 72, 72}, {0, 25, 5, 5},     {1, 5, 1, 2},
    };
    for (const Caso& c : casos) {
        ctx.GrafParm.PuntosGrafica = c.tecleado;
        ctx.SeleData.NumFin = c.numFin;
        GrVar* g = Grafica(1);
        ASSERT_NE(g, nullptr);
        g->Redibuja();
        EXPECT_EQ(g->Res.Puntos, c.puntos) << c.tecleado << " " << c.numFin;
        EXPECT_EQ(g->Res.PuntosEje, c.ranuras) << c.tecleado << " " << c.numFin;
        EXPECT_EQ(ctx.GrafParm.PuntosGrafica, c.tecleado);
    }
    // Typed and saved in the dialog, drawn on 72 points, shown and saved again as typed.
    ctx.SeleData.NumFin = 360;
    auto dialogo = [&](const QString& texto) {
        DialGVar d(ctx);
        d.ColAbs = int16_t(col);
        d.show();
        const QString mostrado = d.txtPxGr->text();
        if (!texto.isNull()) d.txtPxGr->setText(texto);
        d.Check1->setChecked(true);
        d.bAceptar->click();
        return mostrado;
    };
    dialogo("30");
    Grafica(1)->Redibuja();
    EXPECT_EQ(Grafica(1)->Res.PuntosEje, 72);
    EXPECT_EQ(dialogo(QString()), "30");
    GrafParmRec leido;
    LeeGrafParm(ctx.Dir.DirParam + "GRAFPARM.ZUL", leido);
    EXPECT_EQ(leido.PuntosGrafica, 30);
}

// In colour-edit mode the readout shows in the chart window that gets the keyboard.
TEST_F(VentanaGrVar, TheColourReadoutFollowsTheActiveChartWindow) {
    GrVar* a = Grafica(1);
    GrVar* b = Grafica(5);
    ASSERT_TRUE(a && b);
    auto activa = [](QWidget* v) {
        v->activateWindow();
        if (!test::EsperaQue([&] { return v->isActiveWindow(); }, 3000)) QApplication::setActiveWindow(v);
        return test::EsperaQue([&] { return v->isActiveWindow(); });
    };
    ASSERT_TRUE(activa(a));
    a->BColor_Click();
    EXPECT_TRUE(a->lblRGB->isVisible());
    EXPECT_FALSE(b->lblRGB->isVisible());
    ASSERT_TRUE(activa(b));
    EXPECT_TRUE(b->lblRGB->isVisible() && b->shpRGB->isVisible());
    ui.Escribe("0");
    b->BColor_Click();
    EXPECT_FALSE(b->lblRGB->isVisible());
    ASSERT_TRUE(activa(a));
    EXPECT_FALSE(a->lblRGB->isVisible() || a->shpRGB->isVisible());
}

TEST_F(VentanaGrVar, AnEmptyChartSaysWhyAndOneCompleteSubgroupIsDrawn) {
    struct Caso {
        int tsubg, hasta;
        bool dibuja;
    } casos[] = {{5, 3, false}, {1, 1, false}, {5, 5, true}, {5, 9, true}};
    for (const Caso& c : casos) {
        ctx.Hoja.Columnas[size_t(col)].TSubG = int16_t(c.tsubg);
        ctx.SeleData.NumIni = 1, ctx.SeleData.NumFin = c.hasta;
        GrVar* g = Grafica(1);
        ASSERT_NE(g, nullptr);
        g->Redibuja();
        EXPECT_EQ(g->Res.HayTramo, c.dibuja) << c.tsubg << " " << c.hasta << " filas " << g->Filas.size() << " valores " << std::count_if(g->Filas.begin(), g->Filas.end(), [](const FilaGVar& f) { return f.Valor.has_value(); });
        // The first line of the page holds the column's key and the reason in black.
        const QImage im = g->G1->Imagen();
        int negros = 0;
        for (int y = 0; y < im.height() * 16 / 480; ++y)
            for (int x = 0; x < im.width() / 2; ++x) negros += qGray(im.pixel(x, y)) < 60;
        if (!c.dibuja) {
            EXPECT_GT(negros, 20) << c.tsubg << " " << c.hasta;
        } else {
            ASSERT_FALSE(g->Res.Tramos.empty());
            EXPECT_EQ(g->Res.Tramos.back().k, c.hasta / 5);
        }
        Guarda(*g, "GrVar-vacia-" + QString::number(c.tsubg) + "-" + QString::number(c.hasta) + ".png");
    }
}
