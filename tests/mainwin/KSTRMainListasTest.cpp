// The main window's selection lists and user choice on the sample plant, started as the
// program starts: the password dialog, the configuration menus by rights, the format's
// choice handed to the sheet opening, and every entry closing the open sheet first.
#include "ApoyoVentanas.h"

#include "core/base/Reloj.h"
#include "mainwin/Arranque.h"
#include "mainwin/Contra.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/ListasSeleccion.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ClaveHash.h"
#include "platform/widgets/grid/DBCombo.h"
#include "support/CatalogoPrueba.h"
#include "support/EsperaQue.h"

#include <QMenu>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kstr;

namespace {
class ListasPrincipal : public ::testing::Test {
protected:
    void SetUp() override {
        Arranque a(ctx);
        ASSERT_TRUE(a.Carga(cat.Planta().Dir(), nullptr)) << ui.Textos().join("|").toStdString();
        ctx.Ventanas.RegistraAccion(op::ConstruyeMapa, [this](QWidget*, int nivel) { niveles << nivel; });
    }
    // The window with a sheet part that counts its openings and closings.
    void Muestra(KSTRMain& w) {
        w.Hoja.Abre = [this, &w] {
            ++aperturas;
            EXPECT_GT(w.Listas->ConteoEleccion(), 1);
            formato = ctx.Formato;
        };
        w.Hoja.Cierra = [this] { ++cierres; };
        // The focus arrives in the user list with the window, which enters it: a single user
        // is asked for his password at once (given up here), several are listed.
        const PideClave pide = w.Listas->Pide;
        int pedidas = 0;
        w.Listas->Pide = [&pedidas](const QString&, const QString&, const QDateTime&) {
            ++pedidas;
            return false;
        };
        w.show();
        w.activateWindow();
        (void)QTest::qWaitForWindowExposed(&w);
        ESPERA_QUE(w.ComboOper->Filas() > 0);
        if (w.ComboOper->Abierta()) w.ComboOper->Cierra();
        ESPERA_QUE(pedidas == 1);
        w.Listas->Pide = pide;
        // The tests enter the lists themselves, in the active window (a closed pop-up may
        // leave it inactive on this platform).
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        ESPERA_QUE(w.isActiveWindow());
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        QApplication::processEvents();
        ui.Limpia();
        niveles.clear();
        cierres = 0;
    }
    void Sql(const QString& s, const QVariantList& p = {}) { ctx.CnxConf.Execute(s, p); }

    test::CatalogoPrueba cat;
    InteraccionGuion ui;
    KstrContexto ctx{ui};
    int aperturas = 0, cierres = 0;
    QString formato;
    QList<int> niveles;
};
}  // namespace

TEST_F(ListasPrincipal, AdministratorLogsInAndTheRightsOpenTheMenus) {
    KSTRMain w(ctx);
    Muestra(w);
    EXPECT_FALSE(w.ComboEsta->isEnabled());
    test::AlMostrarse<Contra>([](Contra* d) {
        QTest::keyClicks(d->txtContra, "admin-123");
        d->bAceptar->click();
    });
    test::Salvavidas();
    w.ComboOper->setFocus(Qt::MouseFocusReason);
    ESPERA_QUE(ctx.Usuario == "ADMIN");
    EXPECT_TRUE(ctx.Poder.Administra);
    EXPECT_TRUE(w.MConfig->menuAction()->isEnabled());
    EXPECT_TRUE(w.MVarios->menuAction()->isEnabled());
    EXPECT_TRUE(w.MTurnos->isEnabled() && w.MIdioma->isEnabled() && w.MDirectorios->isEnabled());
    EXPECT_FALSE(w.MDataBase->isEnabled());   // the configurator is not in this build
    ESPERA_QUE(w.ComboEsta->Abierta());       // the station list is entered
    EXPECT_GT(cierres, 0);
    EXPECT_TRUE(niveles.contains(int(NivelLista::Usuario)) && niveles.contains(int(NivelLista::Estacion)));

    w.ComboEsta->Cierra();
    ESPERA_QUE(w.ComboMaqi->Abierta());
    w.ComboMaqi->Cierra();
    ESPERA_QUE(w.ComboPart->Abierta());
    w.ComboPart->Cierra();
    ESPERA_QUE(w.ComboForm->Abierta());
    w.ComboForm->Cierra();
    ESPERA_QUE(aperturas == 1);
    EXPECT_EQ(formato, "F1");
    EXPECT_EQ(ctx.Maquina, "M1");
    EXPECT_EQ(ctx.Producto, "P1");
}

TEST_F(ListasPrincipal, NewUserRightsOpenNoConfigurationMenu) {
    KSTRMain w(ctx);
    Sql("INSERT INTO USU (USUCLAVE, USUDESCR) VALUES ('ANA', 'Ana')");   // new-row rights, no password
    Sql("INSERT INTO EXU (EXUUSUAR, EXUESTAC) VALUES ('ANA', 'E1')");
    Muestra(w);
    w.ComboOper->setFocus(Qt::MouseFocusReason);
    ESPERA_QUE(w.ComboOper->Abierta());
    w.ComboOper->PonFilaActual(w.ComboOper->FilaDeClave("ANA"));
    w.ComboOper->Cierra();
    ESPERA_QUE(ctx.Usuario == "ANA");
    EXPECT_TRUE(ctx.Poder.Poder4 && ctx.Poder.Captura && !ctx.Poder.Configurar);
    EXPECT_FALSE(w.MConfig->menuAction()->isEnabled());
    EXPECT_FALSE(w.MVarios->menuAction()->isEnabled());
    // One station: taken at once for a user without the map and signing rights.
    ESPERA_QUE(w.ComboMaqi->Abierta());
    EXPECT_EQ(ctx.Estacion, "E1");
}

TEST_F(ListasPrincipal, SheetEntriesAndChartButtonsFollowTheMasks) {
    ctx.Ventanas.RegistraAccion(op::MGrafUsu, [](QWidget*, int) {});
    ctx.Ventanas.Registra("RHoja", [](KstrContexto&, const QString&) {});
    ctx.Ventanas.Registra("RepoXSR", [](KstrContexto&, const QString&) {});
    KSTRMain w(ctx);
    ctx.MascaraGraficas = "10000000000001";
    ctx.MascaraReportes = "01";
    ctx.Poder = PoderDeCadena(kPoderNuevo);
    w.AplicaDerechosHoja();
    EXPECT_TRUE(w.MGrafUsu[1]->isEnabled() && w.MGrafUsu[14]->isEnabled());
    EXPECT_FALSE(w.MGrafUsu[2]->isEnabled());
    EXPECT_TRUE(w.BotonGraf[1]->isVisibleTo(&w) && w.BotonGraf[14]->isVisibleTo(&w));
    EXPECT_FALSE(w.BotonGraf[2]->isVisibleTo(&w));
    EXPECT_EQ(w.BotonGraf[1]->toolTip(), w.MGrafUsu[1]->text());
    EXPECT_FALSE(w.MRHoja->isEnabled());
    EXPECT_TRUE(w.MXSR->isEnabled());
    EXPECT_FALSE(w.MCert->isEnabled());       // allowed by no mask and not in this build
    EXPECT_FALSE(w.bConf->isVisibleTo(&w));
    EXPECT_TRUE(w.MReportes->menuAction()->isEnabled() && w.MGraficas->menuAction()->isEnabled());

    ctx.Poder = PoderDeCadena("100000001");   // configure, monitor mode
    w.AplicaDerechosHoja();
    EXPECT_TRUE(w.MGrafUsu[1]->isEnabled());
    EXPECT_FALSE(w.BotonGraf[1]->isVisibleTo(&w));
    EXPECT_TRUE(w.bConf->isVisibleTo(&w));
}
