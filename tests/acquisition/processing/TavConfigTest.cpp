// The chooser window offscreen: what it offers, what accepting writes or refuses, the file
// dialog and the details.
#include "acquisition/processing/TavConfig.h"
#include "acquisition/processing/TavConfigProc.h"
#include "acquisition/ApoyoEstacion.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

struct Elegidor : ::testing::Test, test::PlantaEstacion {
    void SetUp() override {
        ctx.EnArranque = false;
        a = Ruta("A.mdb"), b = Ruta("B.mdb"), c = Ruta("C.mdb");
        p.Escribe("ZUL/TavDirec.ZUL", test::Lineas({a, b, c}));
        for (const QString& r : {a, b, c}) CreaBaseAdquisicion(r, "");
        antes = p.Lee("ZUL/TavDirec.ZUL");
    }
    QStringList TavDirec() const {
        QStringList l = QString::fromLatin1(p.Lee("ZUL/TavDirec.ZUL")).split("\r\n");
        if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
        return l;
    }
    QString a, b, c;
    QByteArray antes;
};

}  // namespace

TEST_F(Elegidor, OffersTheRememberedFilesWithTheFirstInUse) {
    TavConfig t(ctx);
    EXPECT_EQ(t.windowTitle(), ctx.Lang.T(13, 43));
    EXPECT_EQ(t.cmdRuta->text(), ctx.Lang.T(11, 2));
    EXPECT_EQ(t.bAceptar->text(), ctx.Lang.T(0, 2));
    EXPECT_EQ(t.cmdDetalle->text(), "Details");
    ASSERT_EQ(t.cboDBConf->count(), 3);
    EXPECT_EQ(t.cboDBConf->itemText(1), b);
    EXPECT_EQ(t.cboDBConf->currentText(), a);
    EXPECT_TRUE(ui.Mostrados.empty());
}

TEST_F(Elegidor, AcceptingTheSecondPutsItFirst) {
    TavConfig t(ctx);
    t.cboDBConf->setCurrentIndex(1);
    t.bAceptar->click();
    EXPECT_EQ(t.result(), QDialog::Accepted);
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(TavDirec(), (QStringList{b, a, c, "", "", ""}));
    EXPECT_EQ(ctx.ConnConf, ConnStr(ctx.Cnx, kJet4, b));
}

TEST_F(Elegidor, AnOlderDatabaseIsUpgradedWhenAccepted) {
    QFile::remove(c);
    {
        ado::CreaBaseArchivo(c, QString());
        ado::Connection w;
        ConexionRec r;
        w.Open(ConnStr(r, kJet4, c));
        w.Execute("CREATE TABLE COMPUERTOS (Puert SMALLINT, Descr TEXT(40), Conex TEXT(8), Open SMALLINT)");
        w.Execute("CREATE TABLE COMCANALES (Puert SMALLINT, Canal SMALLINT, Descr TEXT(30))");
        w.Execute("CREATE TABLE COMCONFI (Puert SMALLINT, Canal SMALLINT, Secue SMALLINT, Opera TEXT(8), Estac TEXT(4), "
                  "Maqui TEXT(8), Produ TEXT(16), Forma TEXT(8), Carac TEXT(8), EAdic1 TEXT(8), EAdic2 TEXT(8), "
                  "EAVal1 TEXT(14), EAVal2 TEXT(14), DTMP REAL)");
    }
    TavConfig t(ctx);
    t.cboDBConf->setEditText(c);
    t.bAceptar->click();
    EXPECT_EQ(t.result(), QDialog::Accepted);
    ado::Connection w;
    ConexionRec r;
    w.Open(ConnStr(r, kJet4, c));
    EXPECT_TRUE(ActualizaTavConf(w).isEmpty());   // the columns are there now
    EXPECT_EQ(TavDirec().first(), c);
}

TEST_F(Elegidor, AFileThatCannotServeIsRefusedAndTavDirecIsUntouched) {
    // A missing file after start-up: the opening says so and answers false; the station runs on.
    QFile::remove(b);
    TavConfig t(ctx);
    t.cboDBConf->setCurrentIndex(1);
    t.show();
    t.bAceptar->click();
    EXPECT_NE(t.result(), QDialog::Accepted);
    EXPECT_TRUE(t.isVisible());
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_TRUE(ui.Textos()[0].startsWith("Module1. OpenDBOK."));
    EXPECT_EQ(p.Lee("ZUL/TavDirec.ZUL"), antes);

    // A file that is no acquisition configuration database: the path and text 43.14.
    {
        ado::Connection w;
        ConexionRec r;
        ado::CreaBaseArchivo(b, QString());
        w.Open(ConnStr(r, kJet4, b));
        w.Execute("CREATE TABLE COMPUERTOS (Puert SMALLINT)");
    }
    ui.Limpia();
    t.bAceptar->click();
    EXPECT_TRUE(t.isVisible());
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_TRUE(ui.Textos()[0].startsWith(b + "\n\n" + ctx.Lang.T(14, 43))) << ui.Textos()[0].toStdString();
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::Exclamation);
    EXPECT_EQ(p.Lee("ZUL/TavDirec.ZUL"), antes);
}

TEST_F(Elegidor, TheFileDialogFillsTheTextAndACancelKeepsItsLastName) {
    TavConfig t(ctx);
    ui.EligeArchivo(Ruta("Nueva.mdb"));
    t.cmdRuta->click();
    EXPECT_EQ(t.cboDBConf->currentText(), Ruta("Nueva.mdb"));
    ui.EligeArchivo(std::nullopt);
    t.cboDBConf->setEditText("otra cosa");
    t.cmdRuta->click();
    EXPECT_EQ(t.cboDBConf->currentText(), Ruta("Nueva.mdb"));

    // A text that names no .mdb chooses the default database of the program folder.
    CreaBaseAdquisicion(Ruta("TavConf2012.mdb"), "");
    t.cboDBConf->setEditText("sin extension");
    t.bAceptar->click();
    EXPECT_EQ(t.result(), QDialog::Accepted);
    EXPECT_EQ(TavDirec(), (QStringList{Ruta("TavConf2012.mdb"), a, b, c, "", "", ""}));
}

TEST_F(Elegidor, DetailsShowTheSettingsWithoutThePassword) {
    ctx.Cnx.ClaveBD = "clave-secreta";
    ctx.ConnConf = ConnStr(ctx.Cnx, kJet4, a);
    TavConfig t(ctx);
    t.cmdDetalle->click();
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].texto, DetallesTavConf(ctx));
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::Information);
    EXPECT_FALSE(ui.Mostrados[0].texto.contains("clave-secreta"));
}

TEST_F(Elegidor, WithoutTavDirecTheWindowSaysSoAndStaysOpen) {
    QFile::remove(Zul() + "TavDirec.ZUL");
    TavConfig t(ctx);
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_TRUE(ui.Mostrados[0].texto.startsWith("TavConfig (Form_Load)\n\n 53: ")) << ui.Mostrados[0].texto.toStdString();
    EXPECT_EQ(t.cboDBConf->count(), 0);
}
