// The station's module routines: its database opening over the core's, and the text filters.
#include "acquisition/station/Tav.h"
#include "acquisition/ApoyoEstacion.h"
#include "core/db/Esquema.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kstr;

TEST(QuitaAcentos, FoldsTheLatinLettersAndMarksTheRest) {
    struct Caso {
        const char* entrada;
        const char* salida;
    } casos[] = {
        {"Ñandú", "Nandu"},
        {"ÁÉÍÓÚÜÇÝ", "AEIOUUCY"},
        {"àèìòùñçýÿ", "aeiouncyy"},
        {"ß×÷Ð€", "_____"},            // 223, 215, 247, 208 and 128: no base letter
        {"Øő", "__"},                  // 216, and a letter outside the code page
        {"Peso 12.5 kg", "Peso 12.5 kg"},
        {"", ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(QuitaAcentos(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.salida)) << c.entrada;
    }
}

TEST(SoloPermitidos, KeepsTheAllowedCharactersInOrder) {
    struct Caso {
        const char *texto, *permitidos, *salida;
    } casos[] = {
        {"1a2.3b", ".0123456789", "12.3"},
        {"1.1.1x", ".1", "1.1.1"},   // repeated characters kept as often as they occur
        {"aAbB", "ab", "ab"},        // case-sensitive
        {"abc", "", ""},             // an empty set keeps nothing
        {"", "abc", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SoloPermitidos(c.texto, c.permitidos), c.salida) << c.texto << " / " << c.permitidos;
}

namespace {

struct AperturaEstacion : ::testing::Test, test::PlantaEstacion {
    void SetUp() override {
        ruta = Ruta("TavConf2012.mdb");
        ctx.EnArranque = false;
    }
    void NadaMuestra(const QString& clave) {
        for (const auto& m : ui.Mostrados) EXPECT_FALSE(m.texto.contains(clave)) << m.texto.toStdString();
    }
    QString ruta;
    ado::Connection cnx;
};

}  // namespace

TEST_F(AperturaEstacion, AMissingFilePointsToTavDirecAndEndsTheStationOnlyDuringStartUp) {
    ctx.Cnx.ClaveBD = "clave-9";
    QString cadena = ConnStr(ctx.Cnx, kJet4, Ruta("falta.mdb"));
    EXPECT_FALSE(OpenDBOK(ctx, cadena, cnx));
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    const QString t = ui.Mostrados[0].texto;
    EXPECT_TRUE(t.startsWith("Module1. OpenDBOK.\n\n")) << t.toStdString();
    EXPECT_TRUE(t.contains(QString::number(ado::err::FalloNoEspecificado) + ".- "));
    EXPECT_TRUE(t.endsWith(QString::fromUtf8("Si la ruta de acceso está equivocada por favor corrijala en el archivo ") +
                           Zul() + "TavDirec.ZUL\n"))
        << t.toStdString();
    EXPECT_TRUE(t.contains("Jet OLEDB:Database Password=********;"));
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::Critical);
    NadaMuestra("clave-9");

    ui.Limpia();
    ctx.EnArranque = true;
    EXPECT_THROW(OpenDBOK(ctx, cadena, cnx), FinEstacion);
    EXPECT_EQ(ui.Mostrados.size(), 1u);   // told before it ends
}

TEST_F(AperturaEstacion, AWrongPasswordIsAskedAndKeptForLaterStrings) {
    CreaBaseAdquisicion(ruta, "buena-77");
    ctx.Cnx.ClaveBD = "vieja-55";
    ui.Escribe("buena-77");
    QString cadena = ConnStr(ctx.Cnx, kJet4, ruta);
    EXPECT_TRUE(OpenDBOK(ctx, cadena, cnx));
    EXPECT_TRUE(cnx.IsOpen());
    EXPECT_EQ(ctx.Cnx.ClaveBD, "buena-77");
    EXPECT_EQ(cadena, ConnStr(ctx.Cnx, kJet4, ruta));   // the string given now holds it too
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].tipo, InteraccionGuion::Tipo::Entrada);
    EXPECT_TRUE(ui.Mostrados[0].texto.contains(ctx.Lang.T(81, 0)));
    NadaMuestra("vieja-55");

    // An empty answer gives up without a further message.
    ui.Limpia();
    ctx.Cnx.ClaveBD = "vieja-55";
    cadena = ConnStr(ctx.Cnx, kJet4, ruta);
    ui.Escribe("");
    EXPECT_FALSE(OpenDBOK(ctx, cadena, cnx));
    EXPECT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ctx.Cnx.ClaveBD, "vieja-55");
}

TEST_F(AperturaEstacion, ADamagedFileIsRepairedBesideItselfAndTheCatalogIsNotTouched) {
    const QByteArray catalogo = test::Bytes(Ruta("KSTR2012.MDB"));
    ctx.Cnx.StrCnxConf = ConnStr(ctx.Cnx, kJet4, Ruta("KSTR2012.MDB"));
    CreaBaseAdquisicion(ruta, "");
    {
        ado::Connection w;
        w.Open(ConnStr(ctx.Cnx, kJet4, ruta));
        w.Execute("PRAGMA journal_mode=DELETE");
        w.Execute("INSERT INTO COMPUERTOS (Puert, Conex) VALUES (1, 'NADA')");
        w.Execute("CREATE TABLE Relleno (B BLOB)");
        w.Execute("INSERT INTO Relleno VALUES (zeroblob(200000))");
        w.Execute("DROP TABLE Relleno");
    }
    QFile g(ruta);
    ASSERT_TRUE(g.open(QIODevice::ReadWrite));
    g.resize(g.size() - 8192);
    g.close();
    QString cadena = ConnStr(ctx.Cnx, kJet4, ruta);
    EXPECT_TRUE(OpenDBOK(ctx, cadena, cnx));
    ado::Recordset rs;
    rs.Open("SELECT Conex FROM COMPUERTOS", cnx);
    EXPECT_EQ(rs.Value(0).toString(), "NADA");
    EXPECT_EQ(QDir(p.Dir()).entryList({"TavConf2012.mdb.*.danado"}, QDir::Files).size(), 1);
    EXPECT_TRUE(QDir(p.Dir()).entryList({"KSTR2012.MDB.*"}, QDir::Files).isEmpty());
    EXPECT_EQ(test::Bytes(Ruta("KSTR2012.MDB")), catalogo);

    // A file with nothing to recover is reported and left as it was, with a bound on retries.
    rs.Close();
    cnx.Close();
    QFile::remove(ruta);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(QByteArray(4096, '\x7f'));
    g.close();
    ui.Limpia();
    EXPECT_FALSE(OpenDBOK(ctx, cadena, cnx));
    EXPECT_EQ(ui.Textos().size(), 1);
    EXPECT_EQ(QFileInfo(ruta).size(), 4096);
}

TEST_F(AperturaEstacion, OtherFailuresAreShownAndAnswerFalse) {
    ctx.Cnx.ClaveBD = "pw-secreta";
    // A server kind whose driver is not named: the provider does not load.
    QString cadena = ConnStr(ctx.Cnx, kInformix10, "KSTR2012");
    EXPECT_FALSE(OpenDBOK(ctx, cadena, cnx));
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_TRUE(ui.Mostrados[0].texto.contains(ctx.Lang.T(13, 4)));
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::Exclamation);
    NadaMuestra("pw-secreta");
}
