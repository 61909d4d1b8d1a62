// The chart launcher driven offscreen from the main window's chart buttons and menu on a
// sheet shown in the grid, with the stand-in chart windows: windows found again or made per
// chart number and characteristic, monitor mode, the modal chart, fixed columns, and the
// monitor and window refreshes.
#include "ApoyoVentanas.h"
#include "HojaEnGrid.h"

#include "mainwin/Arranque.h"
#include "mainwin/GraficaSustituta.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/Lanzador.h"
#include "mainwin/LanzadorProc.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ado/Connection.h"
#include "support/CatalogoPrueba.h"
#include "support/EsperaQue.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

class Lanza : public ::testing::Test {
protected:
    void SetUp() override {
        Arranque a(ctx);
        ASSERT_TRUE(a.Carga(cat.Planta().Dir(), nullptr)) << ui.Textos().join("|").toStdString();
        RegistraLanzador(ctx.Ventanas);
        w = std::make_unique<KSTRMain>(ctx);
        w->Hoja.Abre = [this] { ++reaperturas; };
        Lanzador& l = Lanzador::Adjunta(*w, ctx);
        RegistraSustitutas(l.Graficas());
        l.RefrescaTabla = [this] { ++refrescos; };
        AbreHoja();
        w->show();
    }
    void TearDown() override {
        w->DescargaG();
        w.reset();
    }
    // Twelve samples of DIAM, LARGO and PESO shown in the grid, on the first characteristic.
    void AbreHoja() {
        test::MuestraHojaEnGrid(*w, ctx.Cnx, cat.Planta().Ruta("Datos/hoja.mdb"));
    }
    void Columna(int k) { ASSERT_TRUE(w->Table2->MueveA(0, k)); }
    QList<VentanaGrafica*> Abiertas() { return Lanzador::De(w.get())->Abiertas(); }
    // Tag:ColAbs:TipGra of the open chart windows in opening order.
    QStringList Vistas() {
        QStringList r;
        for (VentanaGrafica* g : Abiertas()) r << QString("%1:%2:%3").arg(g->Tag).arg(g->ColAbs).arg(g->TipGra);
        return r;
    }

    test::CatalogoPrueba cat;
    InteraccionGuion ui;
    KstrContexto ctx{ui};
    std::unique_ptr<KSTRMain> w;
    int reaperturas = 0, refrescos = 0;
};

}  // namespace

TEST_F(Lanza, ChartButtonFindsTheWindowOfItsCharacteristicAgain) {
    w->BotonGraf[1]->click();
    w->BotonGraf[1]->click();
    EXPECT_EQ(Vistas(), QStringList({"1:1:"}));
    EXPECT_EQ(dynamic_cast<GraficaSustituta*>(Abiertas()[0])->Dibujos, 2);
    EXPECT_EQ(Abiertas()[0]->Ventana()->objectName(), "GrVar");
    EXPECT_EQ(refrescos, 2);
    // Every call hands the windows a fresh clone of the sheet's rows.
    ASSERT_TRUE(ctx.RsHoja.IsOpen());
    EXPECT_EQ(ctx.RsHoja.RecordCount(), 12);
    Columna(7);
    w->BotonGraf[1]->click();
    // X-S shares the window class but not the chart number.
    w->BotonGraf[5]->click();
    EXPECT_EQ(Vistas(), QStringList({"1:1:", "1:2:", "5:2:"}));
    EXPECT_EQ(qobject_cast<GraficaSustituta*>(Abiertas()[1]->Ventana())->lblGrafica->text(), "GrVar 1 2");
}

TEST_F(Lanza, SingleWindowsAreReaimedAndMonitorModeKeepsOnePerChart) {
    struct Caso {
        int grafica;
        bool monitor;
        QStringList vistas;   // after the chart on characteristics 1, 2, then 1 again
    } casos[] = {
        {1, false, {"1:1:", "1:2:"}},
        {1, true, {"1:1:"}},
        {2, false, {"2:1:XRCOL"}},
        {3, false, {"3:1:XREST", "3:2:XREST"}},
        {3, true, {"3:1:XREST"}},
        {10, false, {"10:1:ATP", "10:2:ATP"}},
        {13, false, {"13:1:ATU", "13:2:ATU"}},
        {15, false, {"15:1:HCOL"}},
        {16, false, {"16:1:HEST", "16:2:HEST"}},
        {17, false, {"17:1:WBCOL"}},
        {18, false, {"18:1:WBEST", "18:2:WBEST"}},
        {26, false, {"26:1:"}},
        {27, false, {"27:1:"}},
        {28, false, {"28:1:", "28:2:"}},
        {29, false, {"29:1:"}},
    };
    for (const Caso& c : casos) {
        ctx.Poder.Monitor = c.monitor;
        for (int k : {6, 7, 6}) {
            Columna(k);
            w->MGrafUsu[size_t(c.grafica)]->trigger();
        }
        EXPECT_EQ(Vistas(), c.vistas) << c.grafica << (c.monitor ? " monitor" : "");
        // A single window last shown for characteristic 2 then 1 shows 1.
        w->DescargaG();
        ESPERA_QUE(Abiertas().isEmpty());
    }
    EXPECT_EQ(refrescos, 0);   // the menu does not reread the grid
}

TEST_F(Lanza, ModalChartReopensTheSheetAndLeavesNothingOpen) {
    // The stand-in as registered, answered as soon as its loop runs.
    QString visto;
    bool modal = false;
    Lanzador::De(w.get())->Graficas().RegistraModal(19, [&](KstrContexto& c, QWidget* p) {
        GraficaSustitutaModal d(c, p, 19);
        QTimer::singleShot(0, &d, [&] {
            visto = d.lblGrafica->text();
            modal = QApplication::activeModalWidget() == &d;
            d.bAceptar->click();
        });
        EXPECT_EQ(reaperturas, 0);
        d.exec();
    });
    w->BotonGraf[19]->click();
    EXPECT_EQ(visto, "HabilCol 19");
    EXPECT_TRUE(modal);
    EXPECT_EQ(reaperturas, 1);
    EXPECT_TRUE(Abiertas().isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Lanza, OnAFixedColumnTheButtonsOnlyRefresh) {
    Columna(3);
    w->BotonGraf[1]->click();
    EXPECT_EQ(refrescos, 1);
    w->MGrafUsu[1]->trigger();
    EXPECT_EQ(refrescos, 1);
    EXPECT_TRUE(Abiertas().isEmpty());
    EXPECT_EQ(ctx.TipoGrafica, 1);
    // Chart numbers without a maker, or outside the table, open nothing either.
    Columna(6);
    Lanzador::De(w.get())->Graficas().Quita(4);
    w->BotonGraf[4]->click();
    ctx.TipoGrafica = 30;
    w->MuestraGraf(1);
    EXPECT_TRUE(Abiertas().isEmpty());
}

TEST_F(Lanza, MonitorRefreshShowsTheAllowedChartsAndTheWindowRefreshRedrawsThem) {
    ctx.MascaraGraficas = "1000100000000000001";   // X-R, X-S and the modal summary
    Lanzador& l = *Lanzador::De(w.get());
    l.ActualizaG();
    EXPECT_TRUE(Abiertas().isEmpty());   // not in monitor mode
    ctx.Poder.Monitor = true;
    ctx.RenglonNuevo = true;
    l.ActualizaG();
    EXPECT_TRUE(Abiertas().isEmpty());   // a new row is being started
    ctx.RenglonNuevo = false;
    l.ActualizaG();
    EXPECT_EQ(Vistas(), QStringList({"1:1:", "5:1:"}));
    EXPECT_EQ(reaperturas, 0);   // the modal summary is not opened by the refresh
    Columna(8);
    l.ActualizaG();
    EXPECT_EQ(Vistas(), QStringList({"1:3:", "5:3:"}));

    const int antes = dynamic_cast<GraficaSustituta*>(Abiertas()[0])->Dibujos;
    refrescos = 0;
    l.ActualizaT();
    EXPECT_EQ(refrescos, 1);
    EXPECT_EQ(dynamic_cast<GraficaSustituta*>(Abiertas()[0])->Dibujos, antes + 1);
    EXPECT_EQ(Vistas().size(), 2);
}

TEST(LanzadorProc, ReuseRuleOverOpenWindows) {
    const std::vector<GraficaAbierta> abiertas{{1, 2}, {2, 3}, {1, 4}, {3, 4}};
    struct Caso {
        int grafica, col;
        bool monitor;
        int indice;
    } casos[] = {
        {1, 4, false, 2}, {1, 5, false, -1}, {1, 5, true, 0}, {2, 9, false, 1},
        {3, 9, false, -1}, {3, 9, true, 3}, {19, 1, false, -1}, {0, 2, false, -1}, {30, 2, true, -1},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(VentanaReusada(abiertas, c.grafica, c.col, c.monitor), c.indice) << c.grafica << "/" << c.col;
    EXPECT_EQ(GraficasMonitor("1101000000000000001111", 29), std::vector<int>({1, 2, 4, 20, 21, 22}));
    EXPECT_EQ(GraficasMonitor("11", 1), std::vector<int>({1}));
}

TEST_F(Lanza, CursorOfTheSheetForTheSlice) {
    ASSERT_TRUE(w->Table2->MueveA(3, 6));
    CursorHoja c = CursorDeHoja(*w);
    EXPECT_EQ(c.N, 4);
    EXPECT_EQ(c.Fecha, QDateTime(QDate(2024, 5, 2), QTime(10, 0)));
    EXPECT_EQ(c.Filas, 12);
    // Mode 4 on that cursor with subgroups of 5: samples 1 to 5.
    ctx.Hoja.Columnas.resize(2);
    ctx.Hoja.Columnas[1].TSubG = 5;
    ctx.SeleData.ModoIni = ctx.SeleData.ModoFin = 4;
    ado::Recordset rs = w->Data2.Recordset().Clone();
    const Renglones r = RangoRenglones(rs, 1, c, ctx.Hoja, ctx.SeleData, ctx.ui);
    EXPECT_EQ(r.RenIni, 1);
    EXPECT_EQ(r.RenFin, 5);
    ASSERT_TRUE(w->Table2->PonMarcador(std::nullopt));   // the add-new row
    EXPECT_EQ(CursorDeHoja(*w).N, 0);
}

// A new chart window opens below the main window's menu bar and selection band, at its left;
// one found again stays where the user put it.
TEST_F(Lanza, NewChartWindowOpensBelowTheMenuAndSelectionBand) {
    w->setGeometry(40, 30, 900, 700);
    QApplication::processEvents();
    w->BotonGraf[1]->click();
    ASSERT_EQ(Abiertas().size(), 1);
    QWidget* v = Abiertas()[0]->Ventana();
    const int bajo = w->Table2->parentWidget()->mapToGlobal(w->Table2->geometry().topLeft()).y();
    EXPECT_GT(bajo, w->menuBar()->mapToGlobal(QPoint(0, w->menuBar()->height())).y() - 1);
    EXPECT_GE(v->frameGeometry().top(), bajo);
    EXPECT_EQ(v->frameGeometry().left(), w->frameGeometry().left());
    v->move(300, 5);
    w->BotonGraf[1]->click();
    EXPECT_EQ(v->frameGeometry().topLeft(), QPoint(300, 5));
}

TEST(LugarBajoBarras, KeptOnTheScreenAndCutToItsHeight) {
    const QRect pantalla(0, 0, 1024, 768);
    struct C { QRect marco; int izq, bajo; QRect esperado; };
    for (const C& c : {C{QRect(0, 0, 700, 520), 10, 100, QRect(10, 100, 700, 520)},
                       C{QRect(0, 0, 700, 520), 600, 100, QRect(324, 100, 700, 520)},   // pushed back left
                       C{QRect(0, 0, 700, 520), 0, 400, QRect(0, 400, 700, 368)},     // cut to the screen
                       C{QRect(0, 0, 700, 520), 0, 700, QRect(0, 700, 700, 260)}})    // not below the least height
        EXPECT_EQ(LugarBajoBarras(c.marco, c.izq, c.bajo, pantalla, 260), c.esperado) << c.izq << " " << c.bajo;
    // No screen known: only moved.
    EXPECT_EQ(LugarBajoBarras(QRect(0, 0, 700, 520), 5, 2000, QRect(), 260), QRect(5, 2000, 700, 520));
}
