#include "core/db/Conexion.h"
#include "platform/Texto.h"
#include "support/Planta.h"

#include <gtest/gtest.h>

using namespace kstr;

TEST(ConnStr, EveryKindGivesItsExactText) {
    ConexionRec c;
    c.ServidorDSN = "srv1";
    c.UsuarioBD = "kestrion";
    c.ClaveBD = "pw";
    struct Caso { QString tipo, base, esperado; } casos[] = {
        {kJet4, "/p/KSTR2012.MDB", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/p/KSTR2012.MDB;Jet OLEDB:Database Password=pw;"},
        {kSqlServer, "KSTR2012", "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=srv1;User ID=kestrion;Password=pw;Initial Catalog=KSTR2012;"},
        {kSybase9, "KSTR2012", "Provider=ASAProv.90;ENG=srv1;User ID=kestrion;Password=pw;DBN=KSTR2012;Links=TCPIP(Host=srv1);"},
        {kInformix10, "KSTR2012", "Provider=Ifxoledbc.2;Data Source=KSTR2012@srv1;User ID=kestrion;Password=pw;"},
        {"[ORACLE]", "KSTR2012", ""},
    };
    for (const auto& k : casos) EXPECT_EQ(ConnStr(c, k.tipo, k.base), k.esperado) << k.tipo.toStdString();
}

TEST(ConnStr, PasswordIsMasked) {
    ConexionRec c;
    c.ClaveBD = "s3cr3t";
    QString m = MascaraClave(ConnStr(c, kJet4, "/a.mdb"));
    EXPECT_FALSE(m.contains("s3cr3t"));
    EXPECT_TRUE(m.contains("Database Password=********;"));
    c.TipoCnx = kSqlServer;
    EXPECT_FALSE(MascaraClave(ConnStr(c, "K")).contains("s3cr3t"));
    EXPECT_EQ(ItemCnx(ConnStr(c, "K"), "Initial Catalog"), "K");
    EXPECT_EQ(ItemCnx(PonItemCnx(ConnStr(c, kJet4, "/a"), "Jet OLEDB:Database Password", "x"), "Jet OLEDB:Database Password"), "x");
}

TEST(KTDirec, JetAndServerOrdersRoundTrip) {
    test::PlantaTemporal p(true);
    ConexionRec c;
    c.DirImagen = "/p/Image/";
    c.DirConf = "/p/";
    c.DirDatos = "/d/";
    c.ServidorDSN = "SERVER";
    c.Catalogo = "KSTR2012";
    c.UsuarioBD = "kestrion";
    c.FormatoFecha = "yyyy-mm-dd";
    c.ClaveBD = "never";
    GrabaKTDirec(p.Ruta("KTDirec.ZUL"), c);
    EXPECT_FALSE(p.Lee("KTDirec.ZUL").contains("never"));
    c.TipoCnx = kSqlServer;
    GrabaKTDirec(p.Ruta("KTDirec.ZUL"), c);
    auto lineas = QString::fromLatin1(p.Lee("KTDirec.ZUL")).split("\r\n");
    EXPECT_EQ(lineas[2], "[SQLSERVER]");
    EXPECT_EQ(lineas[7], "[JET4]");
    EXPECT_EQ(lineas[8], "\"/p/\"");
    ConexionRec r;
    LeeKTDirec(p.Ruta("KTDirec.ZUL"), r, true);
    EXPECT_EQ(r.TipoCnx, kSqlServer);
    EXPECT_EQ(r.DirConf, "/p/");
    EXPECT_EQ(r.DirDatos, "/d/");
    EXPECT_EQ(r.Catalogo, "KSTR2012");
}

TEST(KTDirec, FirstItemMustBeImageTag) {
    test::PlantaTemporal p(true);
    p.Escribe("K.ZUL", " [IMAGE] \r\n/i/\r\n[JET4]\r\n/c/\r\n/d/\r\n");
    ConexionRec r;
    LeeKTDirec(p.Ruta("K.ZUL"), r, false);
    EXPECT_EQ(r.DirConf, "/c/");
    p.Escribe("K.ZUL", "[IMAGEN]\r\n");
    EXPECT_THROW(LeeKTDirec(p.Ruta("K.ZUL"), r, false), KTDirecFormatoError);
}
