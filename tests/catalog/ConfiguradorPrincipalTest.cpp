// The configurator and the main window on one sample plant started as the program starts:
// the administrator builds a second station with one machine, one product and a format of
// three characteristics, typing every master into its list and linking it with F4; the main
// window (whose Database menu now leads to the configurator) then offers them in its lists
// and the format's choice opens its new sheet with the three columns.
#include "catalog/KTC.h"
#include "core/base/Reloj.h"
#include "core/settings/PoderUsu.h"
#include "mainwin/Arranque.h"
#include "mainwin/Contra.h"
#include "mainwin/HojaVentana.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/widgets/grid/DBCombo.h"
#include "support/CatalogoPrueba.h"
#include "support/ConsultaPrueba.h"
#include "support/EsperaQue.h"
#include "mainwin/ApoyoHoja.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace kstr;
using ktc::Nivel;

namespace {

QWidget* Foco(QWidget* respaldo) {
    QWidget* f = QApplication::focusWidget();
    return f ? f : respaldo;
}

// Types a new master row's key into the list and links it with F4.
void AgregaMaestro(KTC& k, const QString& clave) {
    k.DBGrid2->setFocus();
    ASSERT_TRUE(k.DBGrid2->PonMarcador(std::nullopt));
    for (QChar c : clave) QTest::keyClick(Foco(k.DBGrid2), c.toLatin1());
    QTest::keyClick(Foco(k.DBGrid2), Qt::Key_F4);
}

class ConfiguradorPrincipal : public ::testing::Test {
protected:
    void SetUp() override {
        ctx.RelojPropio = &reloj;
        Arranque a(ctx);
        ASSERT_TRUE(a.Carga(cat.Planta().Dir(), nullptr)) << ui.Textos().join("|").toStdString();
        RegistraHojaDatos(ctx.Ventanas);
        RegistraConfigurador(ctx.Ventanas);
    }
    // Chooses `clave` in list `l` once it opens (a list of one may take it by itself).
    void Elige(DBCombo* l, const QString& clave, const QString& elegida) {
        ESPERA_QUE(l->Abierta() || ctx_clave(elegida) == clave);
        if (ctx_clave(elegida) == clave && !l->Abierta()) return;
        const int f = l->FilaDeClave(clave);
        ASSERT_GE(f, 0) << clave.toStdString() << " is not offered";
        l->PonFilaActual(f);
        l->Cierra();
        ESPERA_QUE(ctx_clave(elegida) == clave);
    }
    QString ctx_clave(const QString& que) {
        return que == "E" ? ctx.Estacion : que == "M" ? ctx.Maquina : que == "P" ? ctx.Producto : ctx.Formato;
    }

    test::RelojHoja reloj;
    test::CatalogoPrueba cat;
    InteraccionGuion ui;
    KstrContexto ctx{ui};
};

}  // namespace

TEST_F(ConfiguradorPrincipal, StationBuiltInTheConfiguratorOpensItsNewSheet) {
    // The administrator's configurator, as the Database menu opens it.
    ctx.Usuario = "ADMIN";
    ctx.Poder = PoderDeCadena("11011101011111000000");
    {
        KTC k(ctx, "OPER:ADMIN   ESTA:E1  ");
        k.show();
        (void)QTest::qWaitForWindowExposed(&k);
        ASSERT_TRUE(k.Abierta());
        k.EntraNivel(Nivel::USU);
        EXPECT_TRUE(k.PermisoUsuarios());
        struct Paso {
            Nivel nivel;
            QLineEdit* caja;
            QStringList claves;
            int enlaces;
        } pasos[] = {{Nivel::EXU, k.txtEstac, {"e2"}, 2},
                     {Nivel::MXE, k.txtMaqui, {"m9"}, 1},
                     {Nivel::PXM, k.txtProdu, {"p9"}, 1},
                     {Nivel::FXP, k.txtForma, {"f9"}, 1},
                     {Nivel::CXF, k.txtCarac, {"ancho", "alto", "grosor"}, 3}};
        for (const auto& p : pasos) {
            k.EntraNivel(p.nivel);
            for (const QString& c : p.claves) AgregaMaestro(k, c);
            EXPECT_EQ(k.DBGrid1->Filas(), p.enlaces) << ktc::Codigo(p.nivel).toStdString();
            EXPECT_TRUE(p.caja->text().startsWith(p.claves.last().toUpper())) << p.caja->text().toStdString();
        }
        EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
        ASSERT_TRUE(k.grab().toImage().save(test::CarpetaArtefactos() + "/configurador.png"));
    }
    ctx.Usuario.clear();
    ctx.Poder = PoderUsu();
    EXPECT_EQ(test::PrimerValor(ctx.Cnx.StrCnxConf, "SELECT COUNT(*) FROM CXF WHERE CXFFORMA = 'F9'").toInt(), 3);

    KSTRMain w(ctx);
    HojaVentana::Adjunta(w, ctx);
    // The window would enter the user list as it shows; the test enters it itself.
    w.ComboOper->setEnabled(false);
    w.show();
    w.activateWindow();
    (void)QTest::qWaitForWindowExposed(&w);
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    QApplication::processEvents();
    w.ComboOper->setEnabled(true);
    test::AlMostrarse<Contra>([](Contra* d) {
        QTest::keyClicks(d->txtContra, "admin-123");
        d->bAceptar->click();
    });
    test::Salvavidas();
    w.ComboOper->setFocus(Qt::MouseFocusReason);
    ESPERA_QUE(ctx.Usuario == "ADMIN");
    EXPECT_TRUE(w.MDataBase->isEnabled());   // the configurator is in this build
    Elige(w.ComboEsta, "E2", "E");
    Elige(w.ComboMaqi, "M9", "M");
    Elige(w.ComboPart, "P9", "P");
    Elige(w.ComboForm, "F9", "F");
    ESPERA_QUE(w.Table2->isVisible());
    // The sheet is new (created on the default answer), and its characteristics have no
    // settings and no limit history yet: the sheet says so.
    const QStringList textos = ui.Textos();
    ASSERT_EQ(textos.size(), 3) << textos.join("|").toStdString();
    EXPECT_TRUE(textos.filter("F9/M9/P9.mdb").size() == 1) << textos.join("|").toStdString();
    EXPECT_EQ(textos.filter("GROSOR").size(), 2) << textos.join("|").toStdString();
    EXPECT_EQ(ctx.Formato, "F9");
    QStringList titulos;
    for (int i = 6; i < w.Table2->Columnas(); ++i) titulos << w.Table2->Col(i).Titulo();
    EXPECT_EQ(titulos.size(), 3);
    for (const char* c : {"ANCHO", "ALTO", "GROSOR"}) EXPECT_TRUE(titulos.contains(c)) << c;
    EXPECT_TRUE(QFileInfo::exists(ctx.Cnx.DirDatos + "F9/M9/P9.mdb"));
}

TEST_F(ConfiguradorPrincipal, RegisteredConfiguratorOpensAloneWithAnEmptyCommand) {
    // As the password start mode opens it: nobody chosen, the user catalog permitted.
    const auto* ktc = ctx.Ventanas.Busca(kVentanaConfigurador);
    ASSERT_TRUE(ktc);
    bool visto = false;
    test::AlMostrarse<KTC>([&](KTC* k) {
        visto = true;
        EXPECT_TRUE(k->isModal());
        EXPECT_TRUE(k->txtOpera->text().isEmpty() && k->txtEstac->text().isEmpty());
        ESPERA_QUE(k->Data2.TieneRecordset());
        EXPECT_EQ(k->NivelActual(), Nivel::USU);
        EXPECT_TRUE(k->PermisoUsuarios());
        EXPECT_TRUE(k->windowTitle().contains(ctx.Lang.T(0, 44)));
        k->close();
    });
    test::Salvavidas();
    (*ktc)(ctx, QString());
    EXPECT_TRUE(visto);
}
