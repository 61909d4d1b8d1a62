// The cascade of selection lists driven offscreen on a real catalog: the road from the user
// list to the format, the password dialog on the way, one-item lists, direct entries that
// take nothing, empty lists that send the focus up, and the preselection of the last choices.
#include "core/db/ClaveUsuario.h"
#include "mainwin/Contra.h"
#include "mainwin/ListasSeleccion.h"
#include "platform/widgets/grid/DBCombo.h"
#include "platform/widgets/grid/ListaEmergente.h"
#include "support/EsperaQue.h"
#include "ApoyoUsuarios.h"
#include "ApoyoVentanas.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kstr;

namespace {
constexpr int kOper = 0, kEsta = 1, kMaqi = 2, kPart = 3, kForm = 4, kCara = 5;

struct Ventana : ::testing::Test {
    test::ContextoCatalogo c;
    KstrContexto& ctx = c.ctx;
    QWidget ventana;
    std::array<QLabel*, 6> etiquetas{};
    std::array<DBCombo*, 6> listas{};
    ListasSeleccion* cascada = nullptr;
    QLineEdit* otro = nullptr;
    int hojas = 0, cierres = 0, descargas = 0;
    QString formatoAbierto;
    std::vector<MenusConfiguracion> menus;
    std::vector<bool> configurarVarios;

    void SetUp() override {
        auto* g = new QGridLayout(&ventana);
        const char* nombres[] = {"ComboOper", "ComboEsta", "ComboMaqi", "ComboPart", "ComboForm", "ComboCara"};
        const char* titulos[] = {"LabelOper", "LabelEsta", "LabelMaqi", "LabelPart", "LabelForm", "LabelCara"};
        for (int i = 0; i < 6; ++i) {
            etiquetas[size_t(i)] = new QLabel(titulos[i], &ventana);
            etiquetas[size_t(i)]->setObjectName(titulos[i]);
            listas[size_t(i)] = new DBCombo(&ventana);
            listas[size_t(i)]->setObjectName(nombres[i]);
            g->addWidget(etiquetas[size_t(i)], i, 0);
            g->addWidget(listas[size_t(i)], i, 1);
        }
        cascada = new ListasSeleccion(ctx, &ventana, etiquetas, listas);
        // The sheet opening remembers the selection in the catalog.
        cascada->AbreHoja = [this] {
            ++hojas;
            formatoAbierto = ctx.Formato;
            c.Sql("UPDATE USU SET USUESTAC = ? WHERE USUCLAVE = ?", {ctx.Estacion, ctx.Usuario});
            c.Sql("UPDATE EST SET ESTMAQUI = ? WHERE ESTCLAVE = ?", {ctx.Maquina, ctx.Estacion});
            c.Sql("UPDATE MAQ SET MAQPRODU = ?, MAQFORMA = ? WHERE MAQCLAVE = ?", {ctx.Producto, ctx.Formato, ctx.Maquina});
        };
        cascada->CerrarHojaDatos = [this] { ++cierres; };
        cascada->DescargaG = [this] { ++descargas; };
        cascada->AplicaMenus = [this](const MenusConfiguracion& m) { menus.push_back(m); };
        cascada->MenusConfigurarVarios = [this](bool on) { configurarVarios.push_back(on); };
        // The window opens with the focus elsewhere, so entering a list is an entry.
        otro = new QLineEdit(&ventana);
        g->addWidget(otro, 6, 1);
        cascada->CombosEnable(false);
        listas[kOper]->setEnabled(true);
        etiquetas[kOper]->setEnabled(true);
        ventana.resize(600, 300);
        otro->setFocus();   // before the window shows, so its activation enters no list
        ventana.show();
        ventana.activateWindow();
        (void)QTest::qWaitForWindowExposed(&ventana);
        otro->setFocus();
        QApplication::processEvents();
    }
    DBCombo* L(int i) { return listas[size_t(i)]; }
    QStringList Claves(int i) {
        QStringList r;
        FuenteFilas* f = L(i)->Fuente();
        for (int k = 0; f && k < f->Filas(); ++k) r << f->Valor(k, 0).toString();
        return r;
    }
    // Waits for list i to be open, then takes row `fila` as a click on it does.
    void Elige(int i, int fila) {
        ASSERT_TRUE(test::EsperaQue([&] { return L(i)->Abierta(); })) << "list " << i << " never opened";
        L(i)->PonFilaActual(fila);
        L(i)->Cierra();
    }
    // The list whose box holds the window's focus (the window itself may not be active
    // after a pop-up list closed on this platform).
    bool TieneFoco(int i) { return ventana.focusWidget() == L(i)->focusProxy(); }
    // The window active again, as a click into it makes it.
    void Activa() {
        // Under a loaded machine activation can lag; make the window active for sure, since
        // focus events (and so the lists' entry) depend on it.
        ventana.activateWindow();
        if (!test::EsperaQue([&] { return ventana.isActiveWindow(); }, 3000)) QApplication::setActiveWindow(&ventana);
        ASSERT_TRUE(test::EsperaQue([&] { return ventana.isActiveWindow(); }));
    }
    // Clicks caption i.
    void ClicEtiqueta(int i) { QTest::mouseClick(etiquetas[size_t(i)], Qt::LeftButton); }
    void SinContra() { cascada->Pide = [](const QString&, const QString&, const QDateTime&) { return true; }; }
};

}  // namespace

TEST_F(Ventana, AdministratorChangesTheInitialPasswordAndWalksToTheFormat) {
    ctx.Inst.ClaveInicial = c.Valor("SELECT USUCONTR FROM USU WHERE USUCLAVE = 'ADMIN'").toString();
    c.Sql("INSERT INTO MXE (MXEESTAC, MXEMAQUI) VALUES ('E1', '***')");
    c.Sql("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M2', '***')");
    bool dialogo = false;
    test::AlMostrarse<Contra>([&](Contra* d) {
        dialogo = true;
        QTest::keyClicks(d->txtContra, "admin-123");
        d->bAceptar->click();                  // forced: the change box ticks itself
        QTest::keyClicks(d->txtNew, "planta-2024");
        QTest::keyClicks(d->txtRepeat, "planta-2024");
        d->bAceptar->click();
    });
    L(kOper)->setFocus(Qt::TabFocusReason);   // the only active user is taken at once
    ESPERA_QUE(ctx.Usuario == "ADMIN");
    EXPECT_TRUE(dialogo);
    EXPECT_TRUE(VerificaClave(c.Valor("SELECT USUCONTR FROM USU WHERE USUCLAVE = 'ADMIN'").toString(), "planta-2024"));
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_TRUE(menus[0].MConfig && menus[0].MMapa);
    EXPECT_EQ(configurarVarios, std::vector<bool>{false});

    // The administrator edits the map and signs: a one-item list stays open for him.
    Elige(kEsta, 0);
    EXPECT_EQ(Claves(kEsta), QStringList{"E1"});
    ESPERA_QUE(ctx.DescEstacion[1] == "Estación 1");
    Elige(kMaqi, 1);
    EXPECT_EQ(Claves(kMaqi), (QStringList{"M1", "M2"}));
    ESPERA_QUE(L(kPart)->Abierta());
    EXPECT_EQ(ctx.Maquina, "M2");
    EXPECT_EQ(Claves(kPart), (QStringList{"P1", "P2"}));
    Elige(kPart, 1);
    Elige(kForm, 0);
    ESPERA_QUE(hojas == 1);
    EXPECT_EQ(formatoAbierto, "F1");
    EXPECT_EQ(ctx.Producto, "P2");
    EXPECT_TRUE(c.ui.Textos().filter("EOF").isEmpty());

    // Going back up closes the sheet; the last choices are preselected.
    const int antes = cierres;
    ClicEtiqueta(kMaqi);
    ESPERA_QUE(L(kMaqi)->Abierta());
    EXPECT_GT(cierres, antes);
    EXPECT_GT(descargas, 0);
    EXPECT_EQ(L(kMaqi)->TextoColumna(0), "M2");
    EXPECT_EQ(L(kMaqi)->Texto(), "M2  Torno 2");
    EXPECT_FALSE(L(kPart)->isEnabled());
    EXPECT_FALSE(L(kForm)->isEnabled());
    Elige(kMaqi, 1);
    ESPERA_QUE(L(kPart)->Abierta());
    EXPECT_EQ(L(kPart)->TextoColumna(0), "P2");
    EXPECT_EQ(L(kPart)->Texto(), "P2  Eje 12 mm");

    // The next run: a fresh selection finds the remembered keys in the catalog.
    SinContra();
    ctx.Estacion = ctx.Maquina = ctx.Producto = ctx.Formato = "";
    ClicEtiqueta(kOper);
    ESPERA_QUE(L(kEsta)->Abierta());
    EXPECT_EQ(ctx.Estacion, "E1");
    L(kEsta)->Cierra();
    ESPERA_QUE(L(kMaqi)->Abierta());
    EXPECT_EQ(L(kMaqi)->Texto(), "M2  Torno 2");
}

TEST_F(Ventana, OneItemListsAreTakenAtOnceForAnOperator) {
    c.Usuario("OPER", kPoderNuevo);
    c.Sql("INSERT INTO EXU (EXUUSUAR, EXUESTAC) VALUES ('OPER', 'E1')");
    c.Sql("DELETE FROM MXE WHERE MXEMAQUI = 'M2'");
    c.Sql("DELETE FROM PXM WHERE PXMPRODU = 'P2'");
    L(kOper)->setFocus(Qt::TabFocusReason);
    Elige(kOper, 1);
    ESPERA_QUE(hojas == 1);
    EXPECT_EQ(ctx.Usuario, "OPER");
    EXPECT_EQ(ctx.Estacion, "E1");
    EXPECT_EQ(ctx.Maquina, "M1");
    EXPECT_EQ(ctx.Producto, "P1");
    EXPECT_EQ(formatoAbierto, "F1");
    EXPECT_EQ(menus.back(), MenusConfiguracion{});
    EXPECT_TRUE(c.ui.Mostrados.empty());
}

TEST_F(Ventana, DirectEntryClosesWithoutTakingTheItem) {
    c.Usuario("OPER", kPoderNuevo);
    c.Sql("INSERT INTO EXU (EXUUSUAR, EXUESTAC) VALUES ('OPER', 'E1')");
    SinContra();
    L(kOper)->setFocus(Qt::TabFocusReason);
    Elige(kOper, 1);
    ESPERA_QUE(L(kMaqi)->Abierta());   // station taken through the cascade, machines (two) open
    L(kMaqi)->Cierra();                 // taken: guided entry
    ESPERA_QUE(L(kPart)->Abierta());
    L(kPart)->Cierra();
    ESPERA_QUE(L(kForm)->isEnabled() && !L(kPart)->Abierta());
    // Back to the station list directly (as a click into it): its one item is not taken.
    ctx.Maquina = "NADA";
    Activa();
    L(kEsta)->setFocus(Qt::MouseFocusReason);
    ESPERA_QUE(!L(kMaqi)->isEnabled());   // entered: the lists below are closed
    QTest::qWait(30);
    EXPECT_FALSE(L(kEsta)->Abierta());     // its one item closed the list at once ...
    EXPECT_FALSE(L(kMaqi)->isEnabled());   // ... without taking it
    EXPECT_EQ(ctx.Maquina, "NADA");
}

// With a sheet open, a click into the station list and a click on another station there
// close the sheet and go on to that station's machines, as the cascade does at login.
TEST_F(Ventana, AStationPickedInADirectlyEnteredListIsTaken) {
    c.Usuario("OPER", kPoderNuevo);
    c.Sql("INSERT INTO EST (ESTCLAVE, ESTDESC1) VALUES ('E2', 'Ensamble')");
    c.Sql("INSERT INTO EXU (EXUUSUAR, EXUESTAC) VALUES ('OPER', 'E1'), ('OPER', 'E2')");
    c.Sql("INSERT INTO MAQ (MAQCLAVE, MAQDESC1) VALUES ('M7', 'Prensa 7'), ('M8', 'Prensa 8')");
    c.Sql("INSERT INTO MXE (MXEESTAC, MXEMAQUI) VALUES ('E2', 'M7'), ('E2', 'M8')");
    SinContra();
    L(kOper)->setFocus(Qt::TabFocusReason);
    Elige(kOper, 1);
    Elige(kEsta, 0);
    Elige(kMaqi, 0);
    Elige(kPart, 0);
    ESPERA_QUE(hojas == 1);   // the one format is taken at once
    const int antes = cierres;
    Activa();
    L(kEsta)->setFocus(Qt::MouseFocusReason);
    ESPERA_QUE(L(kEsta)->Abierta());
    EXPECT_GT(cierres, antes);
    EXPECT_FALSE(L(kMaqi)->isEnabled());
    QTableView* v = L(kEsta)->Lista()->Vista();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(1, 0)).center());
    ESPERA_QUE(L(kMaqi)->Abierta());
    EXPECT_EQ(ctx.Estacion, "E2");
    EXPECT_EQ(Claves(kMaqi), (QStringList{"M7", "M8"}));
    // The columns carry the interface language's captions, not the catalog's field names.
    for (int i : {kEsta, kMaqi, kCara}) {
        EXPECT_EQ(L(i)->Lista()->Titulo(0), "[44.8]") << i;
        EXPECT_EQ(L(i)->Lista()->Titulo(1), "[50.14]") << i;
    }
    EXPECT_TRUE(L(kMaqi)->isEnabled());
    EXPECT_FALSE(L(kPart)->isEnabled());
}

TEST_F(Ventana, MachineWithoutProductsWarnsAndSendsTheFocusBack) {
    SinContra();
    c.Sql("INSERT INTO MAQ (MAQCLAVE, MAQDESC1) VALUES ('M3', 'Prensa')");
    c.Sql("INSERT INTO MXE (MXEESTAC, MXEMAQUI) VALUES ('E1', 'M3')");
    L(kOper)->setFocus(Qt::TabFocusReason);
    Elige(kEsta, 0);
    Elige(kMaqi, 2);
    ESPERA_QUE(c.ui.Mostro("[0.39] M3\n[0.36]"));
    ESPERA_QUE(TieneFoco(kMaqi) && L(kMaqi)->Abierta());   // the machine list rebuilt itself
    EXPECT_FALSE(L(kPart)->isEnabled());
    EXPECT_EQ(c.ui.Textos().filter("EOF").size(), 0);
}

TEST_F(Ventana, BlockedUserIsRefusedAndTheCascadeStaysClosed) {
    c.Usuario("BLOQ", kPoderNuevo);
    c.Sql("UPDATE USU SET USUSSTAT = '1' WHERE USUCLAVE = 'BLOQ'");
    L(kOper)->setFocus(Qt::TabFocusReason);
    ESPERA_QUE(L(kOper)->Abierta());
    EXPECT_EQ(Claves(kOper), (QStringList{"ADMIN", "BLOQ"}));
    Elige(kOper, 1);
    ESPERA_QUE(c.ui.Mostro("BLOQ\r\n[8.8]"));
    EXPECT_EQ(ctx.Usuario, "");
    EXPECT_FALSE(L(kEsta)->isEnabled());
    EXPECT_TRUE(menus.empty());
}

TEST_F(Ventana, MovingThroughAListChangesItsKeyButNotTheUser) {
    SinContra();
    L(kOper)->setFocus(Qt::TabFocusReason);
    ESPERA_QUE(ctx.Usuario == "ADMIN");
    ASSERT_TRUE(test::EsperaQue([&] { return L(kMaqi)->isEnabled() || L(kEsta)->Abierta(); }));
    Elige(kEsta, 0);
    ESPERA_QUE(L(kMaqi)->Abierta());
    L(kMaqi)->PonFilaActual(1);
    EXPECT_EQ(ctx.Maquina, "M2");
    EXPECT_EQ(L(kMaqi)->Texto(), "M2  Torno 2");
    L(kMaqi)->PonFilaActual(0);
    EXPECT_EQ(ctx.Maquina, "M1");
    EXPECT_EQ(ctx.Usuario, "ADMIN");
    // Moving through the user list shows the row only.
    c.Usuario("OTRO", kPoderNuevo);
    ClicEtiqueta(kOper);
    ESPERA_QUE(L(kOper)->Abierta());
    L(kOper)->PonFilaActual(1);
    EXPECT_EQ(L(kOper)->Texto(), "OTRO  Nombre OTRO");
    EXPECT_EQ(ctx.Usuario, "ADMIN");
}

TEST_F(Ventana, ProductHeaderOrdersByDescriptionUntilTheListIsEnteredAgain) {
    SinContra();
    c.Sql("UPDATE PRO SET PRODESC1 = 'Arandela' WHERE PROCLAVE = 'P2'");
    L(kOper)->setFocus(Qt::TabFocusReason);
    Elige(kEsta, 0);
    Elige(kMaqi, 0);
    ESPERA_QUE(L(kPart)->Abierta());
    EXPECT_EQ(Claves(kPart), (QStringList{"P1", "P2"}));
    L(kPart)->ClicCabecera(1);
    EXPECT_EQ(Claves(kPart), (QStringList{"P2", "P1"}));
    L(kPart)->ClicCabecera(0);
    EXPECT_EQ(Claves(kPart), (QStringList{"P1", "P2"}));
    L(kPart)->ClicCabecera(1);
    Elige(kPart, 0);
    ESPERA_QUE(L(kForm)->Abierta());
    ClicEtiqueta(kPart);
    ESPERA_QUE(L(kPart)->Abierta());
    EXPECT_EQ(Claves(kPart), (QStringList{"P1", "P2"}));
}

TEST_F(Ventana, CaptionsOfDisabledListsDoNothing) {
    ClicEtiqueta(kMaqi);
    QTest::qWait(30);
    EXPECT_FALSE(L(kMaqi)->hasFocus());
    EXPECT_EQ(cierres, 0);
    SinContra();
    ClicEtiqueta(kOper);
    ESPERA_QUE(ctx.Usuario == "ADMIN");
    EXPECT_GT(cierres, 0);
}

// An empty list drops open (its count says so) and closes before its warning; closing it
// again takes nothing, so no "EOF in" query ever shows.
TEST_F(Ventana, EmptyUserListDropsBeforeItsWarningAndItsCloseTakesNothing) {
    c.Sql("UPDATE USU SET USUSSTAT = '2'");
    L(kOper)->setFocus(Qt::TabFocusReason);
    ESPERA_QUE(c.ui.Mostro("[0.35]\n\n[0.36]"));
    EXPECT_EQ(cascada->ConteoEleccion(), 2) << "the list was dropped open before the warning";
    EXPECT_FALSE(L(kOper)->Abierta());
    for (Qt::Key k : {Qt::Key_F4, Qt::Key_Return, Qt::Key_Escape}) {
        if (k == Qt::Key_F4) QTest::keyClick(L(kOper)->focusProxy(), k);
        else L(kOper)->Cierra();
    }
    QTest::qWait(30);
    EXPECT_EQ(c.ui.Textos().filter("EOF").size(), 0) << c.ui.Textos().join("|").toStdString();
    EXPECT_EQ(ctx.Usuario, "");
    EXPECT_FALSE(L(kEsta)->isEnabled());
}
