// The configurator window driven offscreen on the sample catalog: the context command and the
// rights decide where it starts; master rows typed into the list pass the key rules and get
// their defaults; F4 links, Delete unlinks; users are never left without an administrator;
// the buttons of the windows not in the build stay disabled and plug in by name.
#include "ApoyoCatalogo.h"

#include "catalog/KTC.h"
#include "core/db/ClaveUsuario.h"
#include "core/settings/PoderUsu.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ado/Error.h"
#include "support/EsperaQue.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace kstr;
using namespace kstr::test;
using ktc::Nivel;

namespace {

QString Rellena(const QString& s, int n) { return s.leftJustified(n, ' '); }

void Pulsa(QWidget* respaldo, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(Foco(respaldo), k, m); }
void Escribe(QWidget* respaldo, const QString& texto) {
    for (QChar c : texto) QTest::keyClick(Foco(respaldo), c.toLatin1());
}

class VentanaKTC : public CatalogoKTC {
protected:
    void SetUp() override {
        ctx.Usuario = "ADMIN";
        ctx.Poder = PoderDeCadena(kAdmin);
    }
    void TearDown() override {
        w.reset();
    }
    KTC& Abre(const QString& comando = QString()) {
        w.reset();
        w = std::make_unique<KTC>(ctx, comando);
        // Shown without the modal loop, so that no other test's watchdog closes it.
        w->setModal(false);
        w->show();
        w->activateWindow();
        (void)QTest::qWaitForWindowExposed(w.get());
        QApplication::processEvents();
        if (!w->Data2.TieneRecordset()) w->EntraNivel(Nivel::USU);
        return *w;
    }
    // Types `texto` into the master list's add-new row and ends the edit with Enter.
    void NuevaFila(const QString& texto) {
        w->DBGrid2->setFocus();
        ASSERT_TRUE(w->DBGrid2->PonMarcador(std::nullopt));
        Escribe(w->DBGrid2, texto);
        Pulsa(w->DBGrid2, Qt::Key_Return);
    }
    void Selecciona(DBGrid* g, const QString& campo, const QString& clave) {
        FuenteFilas* f = g->Fuente();
        for (int i = 0; i < f->Filas(); ++i)
            if (f->Valor(i, f->IndiceCampo(campo)).toString() == clave) {
                ASSERT_TRUE(g->PonFila(i));
                return;
            }
        FAIL() << "no row " << clave.toStdString();
    }
    QString Actual(DBGrid* g, int campo) { return g->Fuente()->Valor(g->Fila(), campo).toString(); }

    std::unique_ptr<KTC> w;
};

}  // namespace

TEST_F(VentanaKTC, EmptyCommandStartsOnTheUserListWithTheUserCatalogPermitted) {
    KTC& k = Abre();
    ASSERT_TRUE(k.Abierta());
    for (QLineEdit* c : {k.txtOpera, k.txtEstac, k.txtMaqui, k.txtProdu, k.txtForma, k.txtCarac}) {
        EXPECT_TRUE(c->text().isEmpty());
        EXPECT_TRUE(c->isReadOnly());
    }
    EXPECT_EQ(k.NivelActual(), Nivel::USU);
    EXPECT_TRUE(k.PermisoUsuarios());
    EXPECT_TRUE(k.txtOpera->isEnabled());
    EXPECT_TRUE(k.windowTitle().startsWith("Kestrion v.")) << k.windowTitle().toStdString();
    EXPECT_TRUE(k.windowTitle().contains(". [44.0]. " + ctx.Cnx.DirConf + "KSTR2012"));
    EXPECT_FALSE(k.DBGrid1->isVisible());
    EXPECT_FALSE(k.txtBuscar1->isVisible());
    EXPECT_EQ(k.DBGrid2->Fila(), 0);
    EXPECT_EQ(Actual(k.DBGrid2, 0), "ADMIN");
    QStringList visibles;
    for (int i = 0; i < k.DBGrid2->Columnas(); ++i)
        if (k.DBGrid2->Col(i).Visible()) visibles << k.DBGrid2->Col(i).CampoDatos();
    EXPECT_EQ(visibles, (QStringList{"USUCLAVE", "USUDESCR", "USUSSTAT", "USUPROFI"}));
    EXPECT_EQ(k.DBGrid2->Col(0).Titulo(), "[44.8] (8)");
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    // Shrinking snaps back; enlarging scales the controls.
    k.resize(300, 200);
    QApplication::processEvents();
    EXPECT_GE(k.width(), 740);
    EXPECT_GE(k.height(), 484);
    const int antes = k.DBGrid2->width();
    k.resize(1480, 968);
    QApplication::processEvents();
    EXPECT_NEAR(k.DBGrid2->width(), 2 * antes, 2);
}

TEST_F(VentanaKTC, CommandOfANonAdministratorStartsAtHisStations) {
    ctx.Poder = PoderDeCadena(kPlano);
    KTC& k = Abre("OPER:" + Rellena("ADMIN", 8));
    EXPECT_EQ(k.NivelActual(), Nivel::EXU);
    EXPECT_FALSE(k.PermisoUsuarios());
    EXPECT_FALSE(k.txtOpera->isEnabled());
    EXPECT_FALSE(k.cmdOpera->isEnabled());
    EXPECT_TRUE(k.DBGrid1->isVisible());
    ASSERT_EQ(k.DBGrid1->Filas(), 1);
    EXPECT_EQ(Actual(k.DBGrid1, 0), "E1");
    EXPECT_EQ(k.lblD1->text(), Rellena("ADMIN", 8));
    // Without the permission no station is linked to or removed from a user.
    Sql("INSERT INTO EST (ESTCLAVE) VALUES ('E2')");
    k.FormatoGrid2(0);
    Selecciona(k.DBGrid2, "ESTCLAVE", "E2");
    k.Agregar();
    EXPECT_TRUE(ui.Mostro("[42.25]"));
    k.QuitaEnlace();
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM EXU WHERE EXUUSUAR = 'ADMIN'"), 1);
}

TEST_F(VentanaKTC, CommandWithUserAndMachineFillsOnlyThoseBoxes) {
    KTC& k = Abre("OPER:" + Rellena("ADMIN", 8) + "MAQI:" + Rellena("M2", 8));
    EXPECT_EQ(k.txtMaqui->text(), Rellena("M2", 8));
    for (QLineEdit* c : {k.txtEstac, k.txtProdu, k.txtForma, k.txtCarac}) EXPECT_TRUE(c->text().isEmpty());
    EXPECT_EQ(k.NivelActual(), Nivel::USU);   // an administrator starts at the users
    // Entering the product level lists the products of machine M2.
    k.EntraNivel(Nivel::PXM);
    EXPECT_EQ(k.DBGrid1->Filas(), 2);
    EXPECT_EQ(k.lblD1->text(), Rellena("M2", 8));
}

TEST_F(VentanaKTC, NewUserRowStoresTheHashOfTheInitialPassword) {
    ctx.Inst.ClaveInicial = "inicial-9";
    KTC& k = Abre();
    NuevaFila("nuevo");
    EXPECT_FALSE(k.DBGrid2->Editando());
    ado::Recordset rs;
    rs.Open("SELECT USUPODER, USUGRAFI, USUBEGIN, USUSSTAT, USUCONTR, USUDESCR, USUREPOR, USURCOLI, USURCOLF FROM USU "
            "WHERE USUCLAVE = 'NUEVO'",
            cnx);
    ASSERT_FALSE(rs.Eof()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(rs.Value(0).toString(), "00010100000000000000");
    EXPECT_EQ(rs.Value(1).toString(), "10000000000001");
    EXPECT_EQ(rs.Value(2).toDateTime(), QDateTime(QDate(2024, 1, 15), QTime(0, 0)));
    EXPECT_EQ(rs.Value(3).toString(), "0");
    EXPECT_NE(rs.Value(4).toString(), "inicial-9");
    EXPECT_TRUE(ClaveUsuarioValida(rs.Value(4).toString(), "inicial-9"));
    EXPECT_EQ(rs.Value(5).toString(), "..");
    EXPECT_EQ(rs.Value(6).toString(), "1");
    EXPECT_EQ(rs.Value(7).toInt(), 0);
    EXPECT_EQ(rs.Value(8).toInt(), 9999);
    rs.Close();
    // The box follows the list.
    EXPECT_EQ(k.txtOpera->text(), Rellena("NUEVO", 8) + ": ..");
    // A saved key is fixed: its cell does not open.
    k.DBGrid2->PonColumnaActual(0);
    EXPECT_FALSE(k.DBGrid2->Edita());
    // An installation setting already kept as a hash is stored as it stands.
    ctx.Inst.ClaveInicial = HashClaveInicial("otra-1");
    NuevaFila("segundo");
    EXPECT_EQ(Valor("SELECT USUCONTR FROM USU WHERE USUCLAVE = 'SEGUNDO'").toString(), ctx.Inst.ClaveInicial);
}

TEST_F(VentanaKTC, RefusedOrEmptyKeyKeepsTheRowInEditAndStoresNothing) {
    KTC& k = Abre("OPER:" + Rellena("ADMIN", 8) + "FORM:" + Rellena("F1", 8));
    k.EntraNivel(Nivel::CXF);
    const long long antes = Cuenta("SELECT COUNT(*) FROM CAR");
    struct Caso {
        QString tecleado;
        QString aviso;
    } casos[] = {{"***", "[44.67]"}, {"fecha", "[44.78]"}};
    for (const auto& c : casos) {
        ui.Limpia();
        NuevaFila(c.tecleado);
        EXPECT_TRUE(ui.Mostro(c.aviso)) << c.tecleado.toStdString() << ": " << ui.Textos().join("|").toStdString();
        EXPECT_TRUE(k.DBGrid2->Editando()) << c.tecleado.toStdString();
        EXPECT_FALSE(ui.Mostro(QString::number(err::GrabacionCancelada))) << "the grid's own message is not shown";
        EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM CAR"), antes) << Valor("SELECT group_concat(CARCLAVE) FROM CAR").toString().toStdString();
        Pulsa(k.DBGrid2, Qt::Key_Escape);
    }
    // Typed, then rubbed out: an empty key.
    ui.Limpia();
    ASSERT_TRUE(k.DBGrid2->PonMarcador(std::nullopt));
    Escribe(k.DBGrid2, "x");
    Pulsa(k.DBGrid2, Qt::Key_Backspace);
    Pulsa(k.DBGrid2, Qt::Key_Return);
    EXPECT_TRUE(ui.Mostro("[44.67]"));
    EXPECT_TRUE(k.DBGrid2->Editando());
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM CAR"), antes);
    Pulsa(k.DBGrid2, Qt::Key_Escape);
    // F4 on a refused key links nothing either.
    ASSERT_TRUE(k.DBGrid2->PonMarcador(std::nullopt));
    Escribe(k.DBGrid2, "n");
    Pulsa(k.DBGrid2, Qt::Key_F4);
    EXPECT_TRUE(k.DBGrid2->Editando());
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM CXF WHERE CXFCARAC = 'N'"), 0);
    Pulsa(k.DBGrid2, Qt::Key_Escape);

    // A sound key is cleaned, completed and stored.
    ui.Limpia();
    NuevaFila("al-to");
    EXPECT_FALSE(k.DBGrid2->Editando());
    EXPECT_EQ(ui.Textos().size(), 1);   // the "-" warning
    EXPECT_EQ(Valor("SELECT CARDESC1 || '|' || CARDESC4 || '|' || CARUNIDM || '|' || COALESCE(CARDESC5, '-') FROM CAR "
                    "WHERE CARCLAVE = 'ALTO'")
                  .toString(),
              "al-to|al-to|..|-");
}

TEST_F(VentanaKTC, F4LinksTheCurrentMasterOnceAndTheLinkBecomesCurrent) {
    Sql("INSERT INTO EST (ESTCLAVE, ESTDESC1) VALUES ('0001', 'Segunda')");
    KTC& k = Abre("OPER:" + Rellena("ADMIN", 8) + "ESTA:0001");
    k.EntraNivel(Nivel::MXE);
    EXPECT_EQ(k.DBGrid1->Filas(), 0);
    k.txtBuscar2->setText("m1");
    EXPECT_EQ(Actual(k.DBGrid2, 0), "M1");
    k.DBGrid2->setFocus();
    Pulsa(k.DBGrid2, Qt::Key_F4);
    ESPERA_QUE(k.DBGrid1->Filas() == 1);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM MXE WHERE MXEESTAC = '0001' AND MXEMAQUI = 'M1' AND MXECOORX = 10 AND "
                     "MXECOORY BETWEEN 10 AND 89"),
              1);
    EXPECT_EQ(Actual(k.DBGrid1, 0), "M1");
    Pulsa(k.DBGrid2, Qt::Key_F4);
    EXPECT_TRUE(ui.Mostro("[44.59]M1 => 0001\n")) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM MXE WHERE MXEESTAC = '0001'"), 1);

    // A machine typed and linked in one go, at language 1.
    ui.Limpia();
    ASSERT_TRUE(k.DBGrid2->PonMarcador(std::nullopt));
    Escribe(k.DBGrid2, "m-3");
    Pulsa(k.DBGrid2, Qt::Key_F4);
    ESPERA_QUE(k.DBGrid1->Filas() == 2);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(Valor("SELECT MAQDESC1 || MAQMAPA FROM MAQ WHERE MAQCLAVE = 'M-3'").toString(), "m-3BLANK.JPG");
    EXPECT_EQ(Actual(k.DBGrid1, 0), "M-3");
    EXPECT_EQ(k.txtMaqui->text(), Rellena("M-3", 8) + ": m-3");
    // F4 on the empty add-new row does nothing.
    ASSERT_TRUE(k.DBGrid2->PonMarcador(std::nullopt));
    Pulsa(k.DBGrid2, Qt::Key_F4);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM MXE WHERE MXEESTAC = '0001'"), 2);
}

TEST_F(VentanaKTC, NobodyDeletesHimselfNorTheLastAdministrator) {
    Usuario("ANA", kPlano);
    KTC& k = Abre();
    auto borra = [&](const QString& clave) {
        Selecciona(k.DBGrid2, "USUCLAVE", clave);
        k.DBGrid2->Selecciona(*k.DBGrid2->Marcador());
        k.DBGrid2->setFocus();
        Pulsa(k.DBGrid2, Qt::Key_Delete);
    };
    borra("ADMIN");
    EXPECT_TRUE(ui.Mostro("[44.62]\n\nADMIN"));
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM USU WHERE USUCLAVE = 'ADMIN'"), 1);
    // ANA deleting the only administrator.
    ctx.Usuario = "ANA";
    ui.Limpia();
    borra("ADMIN");
    EXPECT_TRUE(ui.Mostro("[44.62]\n\nADMIN"));
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM USU WHERE USUCLAVE = 'ADMIN'"), 1);
    // With several configurators allowed the row goes.
    ctx.Inst.VariosConfiguradores = true;
    ui.Limpia();
    borra("ADMIN");
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM USU WHERE USUCLAVE = 'ADMIN'"), 0);
    EXPECT_EQ(k.DBGrid2->Filas(), 1);
}

TEST_F(VentanaKTC, RemovingACharacteristicFromTheFormatAsksFirst) {
    KTC& k = Abre("OPER:" + Rellena("ADMIN", 8) + "FORM:" + Rellena("F1", 8) + "CARA:" + Rellena("PESO", 8));
    k.EntraNivel(Nivel::CXF);
    ASSERT_EQ(k.DBGrid1->Filas(), 4);
    EXPECT_EQ(Actual(k.DBGrid1, 0), "PESO");   // positioned on the command's characteristic
    EXPECT_EQ(k.DBGrid1->Col(1).Titulo(), "[44.21]");
    k.DBGrid1->setFocus();
    ui.Responde(Respuesta::No);
    Pulsa(k.DBGrid1, Qt::Key_Delete);
    EXPECT_TRUE(ui.Mostro("[44.56]"));
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM CXF WHERE CXFCARAC = 'PESO'"), 1);
    ui.Responde(Respuesta::Yes);
    Pulsa(k.DBGrid1, Qt::Key_Delete);
    ESPERA_QUE(k.DBGrid1->Filas() == 3);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM CXF WHERE CXFCARAC = 'PESO'"), 0);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM CAR WHERE CARCLAVE = 'PESO'"), 1);
    EXPECT_GT(Cuenta("SELECT COUNT(*) FROM CXP WHERE CXPCARAC = 'PESO'"), 0);
    // A link removed meanwhile elsewhere is reported.
    Sql("DELETE FROM CXF WHERE CXFFORMA = 'F1'");
    ui.Limpia();
    ui.Responde(Respuesta::Yes);
    Pulsa(k.DBGrid1, Qt::Key_Delete);
    EXPECT_TRUE(ui.Mostro("CXF. NoMatch.\nF1       ")) << ui.Textos().join("|").toStdString();
}

TEST_F(VentanaKTC, RightClickOnTheMachineBoxAssignsEveryProduct) {
    Sql("INSERT INTO PRO (PROCLAVE) VALUES ('P3')");
    KTC& k = Abre("OPER:" + Rellena("ADMIN", 8) + "MAQI:" + Rellena("M2", 8) + "PART:" + Rellena("P3", 16));
    ui.Responde(Respuesta::No);
    QTest::mouseClick(k.txtMaqui, Qt::RightButton);
    EXPECT_TRUE(ui.Mostro("Do you wish to assign all Products to Machine M2?"));
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM PXM WHERE PXMMAQUI = 'M2'"), 2);
    ui.Responde(Respuesta::Yes);
    QTest::mouseClick(k.txtMaqui, Qt::RightButton);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM PXM WHERE PXMMAQUI = 'M2'"), 4);
    ui.Responde(Respuesta::Yes);
    QTest::mouseClick(k.txtProdu, Qt::RightButton);
    EXPECT_TRUE(ui.Mostro("Do you wish to assign Product P3 to all Machines?"));
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM PXM WHERE PXMPRODU = 'P3'"), 3);
}

TEST_F(VentanaKTC, HeadingClicksSortAndSearchesMoveLiterally) {
    Sql("INSERT INTO MAQ (MAQCLAVE, MAQDESC1) VALUES ('M%1', 'raro')");
    KTC& k = Abre("OPER:" + Rellena("ADMIN", 8) + "ESTA:E1  ");
    k.EntraNivel(Nivel::MXE);
    EXPECT_EQ(Actual(k.DBGrid2, 0), "***");
    k.OrdenaPor(k.DBGrid2, 0);
    EXPECT_EQ(k.OrdenMaestro(Nivel::MXE), " order by MAQCLAVE DESC");
    EXPECT_EQ(Actual(k.DBGrid2, 0), "M2");
    k.OrdenaPor(k.DBGrid2, 1);
    EXPECT_EQ(k.OrdenMaestro(Nivel::MXE), " order by MAQDESC1 ASC");
    EXPECT_EQ(k.DBGrid2->ColumnaActual(), 1);
    k.txtBuscar2->setText("m%");
    EXPECT_EQ(Actual(k.DBGrid2, 0), "M%1");
    k.txtBuscar2->setText("zz");
    EXPECT_TRUE(k.DBGrid2->EnFilaNueva());
    k.txtBuscar1->setText("M2");
    EXPECT_EQ(Actual(k.DBGrid1, 0), "M2");
    // A label click enters its level.
    QTest::mouseClick(k.Label1[2], Qt::LeftButton);
    ESPERA_QUE(k.NivelActual() == Nivel::PXM);
    EXPECT_EQ(k.lblD1->text(), k.txtMaqui->text());
}

TEST_F(VentanaKTC, WindowsOfTheCatalogPlugInByName) {
    QVariantHash usu, cxp, rep;
    int usuAbierto = 0;
    {
        KTC& k = Abre("OPER:" + Rellena("ADMIN", 8) + "MAQI:" + Rellena("M1", 8) + "PART:" + Rellena("P1", 16) +
                      "FORM:" + Rellena("F1", 8));
        EXPECT_FALSE(k.cmdOpera->isEnabled());
        EXPECT_FALSE(k.cmdRepo2->isEnabled());
        k.EntraNivel(Nivel::CXF);
        EXPECT_FALSE(k.cmdCXP->isEnabled());
    }
    ctx.Ventanas.RegistraConMiembros(kVentanaUsuario, [&](KstrContexto&, const QVariantHash& m) {
        usu = m;
        ++usuAbierto;
    });
    // The editor takes the keyboard and closes (as it does right after a paste).
    ctx.Ventanas.RegistraConMiembros(kVentanaCaracteristica, [&](KstrContexto&, const QVariantHash& m) {
        cxp = m;
        QWidget otra;
        otra.show();
        otra.activateWindow();
        test::EsperaQue([&] { return QApplication::activeWindow() == &otra; });
    });
    ctx.Ventanas.RegistraConMiembros(kVentanaListados, [&](KstrContexto&, const QVariantHash& m) { rep = m; });
    KTC& k = Abre("OPER:" + Rellena("ADMIN", 8) + "MAQI:" + Rellena("M1", 8) + "PART:" + Rellena("P1", 16) +
                  "FORM:" + Rellena("F1", 8));
    EXPECT_TRUE(k.cmdOpera->isEnabled());
    k.cmdOpera->click();
    EXPECT_EQ(usuAbierto, 1);
    EXPECT_TRUE(usu["txtOpera"].toString().startsWith("ADMIN"));
    k.cmdRepo2->click();
    EXPECT_EQ(rep["Reporte"].toString(), "KTUsu");
    k.EntraNivel(Nivel::CXF);
    EXPECT_FALSE(k.cmdOpera->isEnabled());
    ASSERT_TRUE(k.cmdCXP->isEnabled());
    EXPECT_TRUE(k.cmdRepo3->isVisible());
    Selecciona(k.DBGrid1, "CXFCARAC", "LARGO");
    k.cmdCXP->click();
    EXPECT_EQ(cxp["KTCtxtMaqui"].toString(), Rellena("M1", 8));
    EXPECT_EQ(cxp["KTCtxtProdu"].toString(), Rellena("P1", 16));
    EXPECT_TRUE(cxp["KTCtxtCarac"].toString().startsWith("LARGO   : "));
    EXPECT_EQ(cxp["KTCPosic"].toString(), "2");
    EXPECT_EQ(cxp["KTCAncho"].toString(), "1");
    EXPECT_FALSE(cxp["DirectoKestrion"].toBool());
    EXPECT_EQ(Actual(k.DBGrid1, 0), "LARGO");   // repositioned after the editor closes
    EXPECT_TRUE(test::EsperaQue([&] { return QApplication::activeWindow() == &k; }))
        << "the configurator does not take the keyboard back";
    k.cmdRepo3->click();
    EXPECT_EQ(rep["Reporte"].toString(), "KTCxF");
    k.cmdRepo1->click();
    EXPECT_EQ(rep["Reporte"].toString(), "KTCxP");
}

TEST_F(VentanaKTC, StrictSecurityLocksNamesAndDeletesOfUsers) {
    ctx.Inst.NivelSeguridad = 2;
    Usuario("ANA", kPlano);
    Usuario("OTRO", kAdmin);
    KTC& k = Abre();
    int nombre = -1;
    for (int i = 0; i < k.DBGrid2->Columnas(); ++i)
        if (k.DBGrid2->Col(i).CampoDatos() == "USUDESCR") nombre = i;
    ASSERT_GE(nombre, 0);
    EXPECT_TRUE(k.DBGrid2->Col(nombre).Bloqueada());
    Selecciona(k.DBGrid2, "USUCLAVE", "ANA");
    k.DBGrid2->Selecciona(*k.DBGrid2->Marcador());
    k.DBGrid2->setFocus();
    Pulsa(k.DBGrid2, Qt::Key_Delete);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM USU WHERE USUCLAVE = 'ANA'"), 1);
    EXPECT_EQ(ui.Textos(), QStringList{"[42.26]"}) << "Delete says why it does nothing";
    // New users are still added, with their defaults; the other levels keep every permission.
    NuevaFila("nuevo");
    EXPECT_EQ(Valor("SELECT USUPODER FROM USU WHERE USUCLAVE = 'NUEVO'").toString(), kPlano);
    k.EntraNivel(Nivel::EXU);
    for (int i = 0; i < k.DBGrid2->Columnas(); ++i) EXPECT_FALSE(k.DBGrid2->Col(i).Bloqueada()) << i;
}

TEST_F(VentanaKTC, KeyThatExistsIsReportedByTheListAndLinksNothing) {
    Sql("INSERT INTO EST (ESTCLAVE) VALUES ('0001')");
    KTC& k = Abre("OPER:" + Rellena("ADMIN", 8) + "ESTA:0001");
    k.EntraNivel(Nivel::MXE);
    k.DBGrid2->setFocus();
    ASSERT_TRUE(k.DBGrid2->PonMarcador(std::nullopt));
    Escribe(k.DBGrid2, "m2");
    Pulsa(k.DBGrid2, Qt::Key_F4);
    EXPECT_TRUE(ui.Mostro(QString::number(ado::err::ValorDuplicado))) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(k.DBGrid2->Editando());
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM MXE WHERE MXEESTAC = '0001'"), 0);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM MAQ WHERE MAQCLAVE = 'M2'"), 1);
}

TEST_F(VentanaKTC, RowDeletedElsewhereIsReportedAndTheListReadAgain) {
    KTC& k = Abre("OPER:" + Rellena("ADMIN", 8) + "ESTA:E1  ");
    k.EntraNivel(Nivel::MXE);
    const int filas = k.DBGrid2->Filas();
    Selecciona(k.DBGrid2, "MAQCLAVE", "M2");
    Sql("DELETE FROM MAQ WHERE MAQCLAVE = 'M2'");   // another workstation
    k.DBGrid2->setFocus();
    ASSERT_TRUE(k.DBGrid2->PonColumnaActual(1));
    Escribe(k.DBGrid2, "x");
    Pulsa(k.DBGrid2, Qt::Key_Return);
    EXPECT_FALSE(ui.Textos().isEmpty());
    ESPERA_QUE(k.DBGrid2->Filas() == filas - 1);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM MAQ WHERE MAQCLAVE = 'M2'"), 0);
}

TEST_F(VentanaKTC, DoubleClickOnAMasterLinksIt) {
    Sql("INSERT INTO EST (ESTCLAVE) VALUES ('0002')");
    KTC& k = Abre("OPER:" + Rellena("ADMIN", 8) + "ESTA:0002");
    k.EntraNivel(Nivel::MXE);
    QAbstractItemView* vista = k.DBGrid2->findChildren<QAbstractItemView*>().value(0);
    ASSERT_TRUE(vista);
    Selecciona(k.DBGrid2, "MAQCLAVE", "M2");
    const QModelIndex i = vista->model()->index(k.DBGrid2->Fila(), 0);
    const QPoint p = vista->visualRect(i).center();
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(vista->viewport(), Qt::LeftButton, {}, p);
    ESPERA_QUE(k.DBGrid1->Filas() == 1);
    EXPECT_EQ(Actual(k.DBGrid1, 0), "M2");
    EXPECT_FALSE(k.DBGrid2->Editando());
}

TEST_F(VentanaKTC, ASearchWithoutMatchLeavesNoLinkCurrentToRemoveOrOpen) {
    int abiertas = 0;
    ctx.Ventanas.RegistraConMiembros(kVentanaCaracteristica, [&](KstrContexto&, const QVariantHash&) { ++abiertas; });
    KTC& k = Abre("OPER:" + Rellena("ADMIN", 8) + "FORM:" + Rellena("F1", 8) + "CARA:" + Rellena("PESO", 8));
    k.EntraNivel(Nivel::CXF);
    ASSERT_EQ(k.DBGrid1->Filas(), 4);
    k.txtBuscar1->setText("ZZ");
    EXPECT_EQ(k.DBGrid1->Fila(), -1) << "no link is current";
    // A double click below the rows and Delete act on nothing.
    QAbstractItemView* vista = k.DBGrid1->findChildren<QAbstractItemView*>().value(0);
    ASSERT_TRUE(vista);
    const QPoint abajo(10, vista->viewport()->height() - 4);
    ASSERT_FALSE(vista->indexAt(abajo).isValid());
    QTest::mouseDClick(vista->viewport(), Qt::LeftButton, {}, abajo);
    EXPECT_EQ(abiertas, 0) << "the settings editor opened on a link the search did not find";
    k.DBGrid1->setFocus();
    ui.Responde(Respuesta::Yes);
    Pulsa(k.DBGrid1, Qt::Key_Delete);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM CXF WHERE CXFFORMA = 'F1'"), 4);
    // An arrow key makes the first link current again; a matching search finds its link.
    Pulsa(k.DBGrid1, Qt::Key_Down);
    EXPECT_EQ(k.DBGrid1->Fila(), 0);
    k.txtBuscar1->setText("PE");
    EXPECT_EQ(Actual(k.DBGrid1, 0), "PESO");
}

TEST_F(VentanaKTC, ARemovedLinksKeyNoLongerShowsInItsBox) {
    KTC& k = Abre("OPER:" + Rellena("ADMIN", 8) + "ESTA:E1  " + "MAQI:" + Rellena("M2", 8));
    k.EntraNivel(Nivel::MXE);
    ASSERT_EQ(k.DBGrid1->Filas(), 2);
    ASSERT_EQ(Actual(k.DBGrid1, 0), "M2");
    ASSERT_TRUE(k.txtMaqui->text().startsWith("M2"));
    k.DBGrid1->setFocus();
    Pulsa(k.DBGrid1, Qt::Key_Delete);
    ESPERA_QUE(k.DBGrid1->Filas() == 1);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM MXE WHERE MXEMAQUI = 'M2'"), 0);
    EXPECT_TRUE(k.txtMaqui->text().startsWith("M1      : ")) << k.txtMaqui->text().toStdString();
    // The last link gone, the box is empty.
    Pulsa(k.DBGrid1, Qt::Key_Delete);
    ESPERA_QUE(k.DBGrid1->Filas() == 0);
    EXPECT_EQ(k.txtMaqui->text(), "");
}
