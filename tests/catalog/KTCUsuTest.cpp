// The user dialog driven offscreen on the sample catalog: the last administrator's locks, the
// monitor chart limit refused with the count, the profile rule, a save from the boxes, and
// the dialog opened by name from the program's window registry, and each report box's caption
// against the report right it grants.
#include "ApoyoCatalogo.h"

#include "catalog/KTC.h"
#include "catalog/KTCUsu.h"
#include "core/settings/InitIdioma.h"
#include "mainwin/ApoyoVentanas.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ClaveHash.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kstr;
using namespace kstr::test;

namespace {

class DialogoUsuario : public CatalogoKTC {
protected:
    void SetUp() override { Usuario("ANA", kPlano); }
    QString Campo(const QString& c) { return Valor("SELECT " + c + " FROM USU WHERE USUCLAVE = 'ANA'").toString(); }
    QString Dia(const QString& c) {
        return Valor("SELECT " + c + " FROM USU WHERE USUCLAVE = 'ANA'").toDateTime().toString("yyyy-MM-dd hh:mm:ss");
    }
};

}  // namespace

TEST_F(DialogoUsuario, LastAdministratorCannotBeBlockedNorLoseTheRight) {
    KTCUsu w(ctx, "ADMIN");
    ASSERT_TRUE(w.Carga());
    EXPECT_EQ(w.lblClave->text(), "ADMIN");
    EXPECT_FALSE(w.cboStatus->isEnabled());
    EXPECT_FALSE(w.Check2[10]->isEnabled());
    EXPECT_TRUE(w.Check2[10]->isChecked());
    w.txtProfi->setText("ANA");
    w.txtProfi->clear();
    EXPECT_FALSE(w.Check2[10]->isEnabled());
    KTCUsu a(ctx, "ANA");
    ASSERT_TRUE(a.Carga());
    EXPECT_TRUE(a.cboStatus->isEnabled());
    EXPECT_TRUE(a.Check2[10]->isEnabled());
    EXPECT_TRUE(a.txtContr->text().isEmpty());
    KTCUsu nadie(ctx, "NADIE");
    EXPECT_FALSE(nadie.Carga());
    EXPECT_TRUE(ui.Mostro("USU. NoMatch.\nNADIE"));
}

TEST_F(DialogoUsuario, MonitorModeRefusesASeventhChartAndKeepsTheDialogOpen) {
    KTCUsu w(ctx, "ANA");
    ASSERT_TRUE(w.Carga());
    w.show();
    const QString antes = Campo("USUGRAFI");
    w.Check2[8]->setChecked(true);
    for (int k : {1, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18}) w.Check1[size_t(k - 1)]->setChecked(true);
    w.cmdAceptar->click();
    EXPECT_EQ(ui.Textos(), QStringList{"7 [44.10]\n[42.20]"});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(Campo("USUGRAFI"), antes);
    w.Check1[17]->setChecked(false);
    w.cmdAceptar->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(Campo("USUGRAFI"), "1000100001111111100000000000000000000000");
    EXPECT_EQ(Campo("USUPODER")[8], '1');
}

TEST_F(DialogoUsuario, ProfileOfAnotherUserLocksTheRightsAndMustExist) {
    KTCUsu w(ctx, "ANA");
    ASSERT_TRUE(w.Carga());
    w.show();
    EXPECT_TRUE(w.txtTWMod->isEnabled());
    w.Check2[4]->setChecked(true);
    EXPECT_FALSE(w.txtTWMod->isEnabled());
    w.Check2[4]->setChecked(false);
    w.txtProfi->setText("nadie");
    EXPECT_FALSE(w.Check2[0]->isEnabled());
    EXPECT_FALSE(w.Check1[0]->isEnabled());
    EXPECT_FALSE(w.txtRColI->isEnabled());
    w.cmdAceptar->click();
    EXPECT_EQ(ui.Textos(), QStringList{"[44.86]"});
    EXPECT_TRUE(w.isVisible());
    w.txtProfi->setText("ana");
    EXPECT_TRUE(w.Check2[0]->isEnabled());
    w.txtRColI->setText("12");
    w.txtRColF->setText("5");
    w.txtContr->setText("nueva-1");
    w.cmdAceptar->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(Campo("USUPROFI"), "ANA");
    EXPECT_EQ(Campo("USURCOLF"), "12");
    EXPECT_EQ(w.txtRColF->text(), "12");
    EXPECT_TRUE(VerificaClave(Campo("USUCONTR"), "nueva-1"));
    EXPECT_EQ(Dia("USUBEGIN"), "2024-04-15 00:00:00");
}

TEST_F(DialogoUsuario, OpensByNameFromTheRegistryForTheConfiguratorsBox) {
    RegistraUsuario(ctx.Ventanas);
    const auto* abre = ctx.Ventanas.BuscaConMiembros(kVentanaUsuario);
    ASSERT_TRUE(abre);
    bool visto = false;
    AlMostrarse<KTCUsu>([&](KTCUsu* d) {
        visto = d->lblClave->text() == "ANA";
        d->txtDescr->setText("Ana desde el registro");
        d->cmdAceptar->click();
    });
    Salvavidas();
    (*abre)(ctx, {{"txtOpera", "ANA     : Nombre ANA"}});
    EXPECT_TRUE(visto);
    EXPECT_EQ(Campo("USUDESCR"), "Ana desde el registro");
}

TEST_F(DialogoUsuario, EachReportBoxCarriesTheCaptionOfTheReportItGrants) {
    // The shipped Spanish texts: the captions the report menu of the main window shows.
    InteraccionGuion q;
    InitIdioma(cat.Planta().Zul(), "KT", ctx.Lang, q);
    struct Caso {
        const char* informe;   // report menu entry
        int posicion;          // its character of USUREPOR
    };
    const Caso casos[] = {{"&Hoja de Datos", 1}, {"&X, S, R", 2},   {"&Certificados", 3}, {"&Pareto Libre", 4},
                          {"&Bitácoras", 5},      {"&Defectos", 6},  {"H&abilidad", 7},    {"&Auditoría", 8}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.informe);
        KTCUsu w(ctx, "ANA");
        ASSERT_TRUE(w.Carga());
        w.show();
        QCheckBox* caja = nullptr;
        for (QCheckBox* b : w.CheckR) {
            b->setChecked(false);
            if (b->isVisibleTo(&w) && b->text() == QString::fromUtf8(c.informe)) {
                EXPECT_FALSE(caja) << "two boxes carry the caption";
                caja = b;
            }
        }
        ASSERT_TRUE(caja) << "no report box carries the caption";
        caja->setChecked(true);
        w.cmdAceptar->click();
        QString esperada(20, '0');
        esperada[c.posicion - 1] = '1';
        EXPECT_EQ(Campo("USUREPOR"), esperada);
    }
}
