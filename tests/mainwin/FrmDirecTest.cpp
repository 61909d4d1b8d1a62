// The connection dialog driven offscreen on a real plant folder: load, switching kinds,
// accepting with and without "Predeterminar", and the refusals that keep it open.
#include "core/db/Esquema.h"
#include "mainwin/FrmDirec.h"
#include "platform/ClaveHash.h"
#include "platform/ado/Connection.h"
#include "support/Planta.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kstr;

namespace {
struct Dialogo : ::testing::Test {
    void SetUp() override {
        CosteHashReducido(true);
        lang.Dimensiona(1, 100, 10);
        lang.Pon(1, 12, 4, "[T12]");
        lang.Pon(1, 11, 4, "Predeterminar");
        QDir().mkpath(p.Ruta("datos"));
        QDir().mkpath(p.Ruta("Image"));
        CreaBaseConfiguracion(p.Ruta("KSTR2012.MDB"), "bd-secreta");
        c.ClaveBD = "bd-secreta";
        QStringList l = {"[IMAGE]", "\"" + p.Ruta("Image/") + "\"", "[JET4]", "\"" + p.Dir() + "\"",
                         "\"" + p.Ruta("datos/") + "\"", "[SQLSERVER]", "\"SERVER\"", "\"KSTR2012\"", "\"kestrion\"",
                         "\"yyyy-mm-dd\""};
        p.Escribe("ZUL/KTDirec.ZUL", l.join("\r\n").toLatin1() + "\r\n");
    }
    QByteArray Archivo() const { return p.Lee("ZUL/KTDirec.ZUL"); }
    test::PlantaTemporal p{true};
    ConexionRec c;
    TablaIdioma lang;
    InteraccionGuion ui;
};
}  // namespace

TEST_F(Dialogo, LoadsTheFileAndSwitchesFrames) {
    FrmDirec f(c, p.Zul(), "KSTR2012", ui, lang);
    f.show();
    EXPECT_TRUE(f.findChild<QRadioButton*>("opJet4")->isChecked());
    EXPECT_EQ(f.findChild<QLineEdit*>("txtConfig")->text(), p.Dir());
    EXPECT_EQ(f.findChild<QLineEdit*>("txtSQLIC")->text(), "KSTR2012");
    EXPECT_EQ(f.findChild<QLineEdit*>("txtSQLPWD")->text(), "********");
    EXPECT_TRUE(f.FrameJET4->isEnabled() && !f.FrameSQL->isEnabled());
    f.findChild<QRadioButton*>("opSQL2000")->click();
    EXPECT_TRUE(!f.FrameJET4->isEnabled() && f.FrameSQL->isEnabled());
    EXPECT_TRUE(f.findChild<QLineEdit*>("txtSQLDSN")->isEnabled());
    EXPECT_FALSE(f.findChild<QLineEdit*>("txtSQLPWD")->isEnabled());
    EXPECT_FALSE(f.findChild<QLabel*>("LBL_0")->isEnabled());
    EXPECT_EQ(f.findChild<QCheckBox*>("chkPredet")->text(), "Predeterminar");
}

TEST_F(Dialogo, JetFolderWithoutTheDatabaseIsRefusedByName) {
    QDir().mkpath(p.Ruta("vacia"));
    const QByteArray antes = Archivo();
    FrmDirec f(c, p.Zul(), "KSTR2012", ui, lang);
    f.show();
    f.txtConfig->setText(p.Ruta("vacia"));
    f.bAceptar->click();
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].contains(p.Ruta("vacia/") + "KSTR2012.MDB\n[T12]"));
    EXPECT_TRUE(ui.Textos()[0].startsWith("FrmDirec. bAceptar_Click.\n\n"));
    EXPECT_EQ(c.DirConf, p.Dir());
    EXPECT_EQ(Archivo(), antes);

    ui.Limpia();
    f.txtConfig->setText(p.Dir());
    f.txtMuestral->setText(p.Ruta("no/hay"));
    f.bAceptar->click();
    EXPECT_TRUE(ui.Textos()[0].contains("76.- ") && ui.Textos()[0].contains(p.Ruta("no/hay/")));

    // A data folder typed without its trailing "/" is accepted and kept with one.
    ui.Limpia();
    f.txtMuestral->setText("  " + p.Ruta("datos") + " ");
    f.chkPredet->setChecked(false);
    f.bAceptar->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(c.DirDatos, p.Ruta("datos/"));
    EXPECT_EQ(c.StrCnxConf, ConnStr(c, kJet4, p.Ruta("KSTR2012.MDB")));
    EXPECT_EQ(Archivo(), antes);  // without "Predeterminar" the file stays
}

TEST_F(Dialogo, SwitchingToAServerWritesTheServerOrder) {
    ado::DefineControladorOdbc(ado::Proveedor::SqlServer, "SQLite3");
    FrmDirec f(c, p.Zul(), "KSTR2012", ui, lang);
    f.show();
    f.opSQL2000->click();
    f.txtSQLDSN->setText(" srv1 ");
    f.txtSQLIC->setText(p.Ruta("catalogo.db"));
    f.txtSQLUID->setText("kestrion");
    f.bAceptar->click();
    ado::DefineControladorOdbc(ado::Proveedor::SqlServer, "");
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(ui.Mostrados.empty());
    EXPECT_EQ(c.TipoCnx, kSqlServer);
    EXPECT_EQ(c.ServidorDSN, "srv1");
    EXPECT_EQ(c.StrCnxConf, ConnStr(c, kSqlServer, p.Ruta("catalogo.db")));
    QStringList l = QString::fromLatin1(Archivo()).split("\r\n");
    ASSERT_GE(l.size(), 10);
    EXPECT_EQ(l[2], "[SQLSERVER]");
    EXPECT_EQ(l[3], "\"srv1\"");
    EXPECT_EQ(l[7], "[JET4]");
    EXPECT_EQ(l[8], "\"" + p.Dir() + "\"");
    EXPECT_EQ(l[9], "\"" + p.Ruta("datos/") + "\"");
    EXPECT_FALSE(Archivo().contains("bd-secreta"));
}

TEST_F(Dialogo, RefusedServerKeepsTheWindowOpenAndChangesNothing) {
    const QByteArray antes = Archivo();
    FrmDirec f(c, p.Zul(), "KSTR2012", ui, lang);
    f.show();
    const ConexionRec previa = c;
    f.opSybase9->click();  // no driver for this kind here: the provider refuses
    f.txtSQLDSN->setText("otro");
    f.bAceptar->click();
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_FALSE(ui.Mostrados[0].texto.contains("bd-secreta"));
    EXPECT_EQ(c.TipoCnx, kJet4);
    EXPECT_EQ(c.ServidorDSN, previa.ServidorDSN);
    EXPECT_EQ(c.StrCnxConf, previa.StrCnxConf);
    EXPECT_EQ(Archivo(), antes);
}
