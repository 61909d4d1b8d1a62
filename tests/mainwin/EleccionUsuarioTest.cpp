// Choosing a user on a real catalog: the password road, refusals that keep the previous user,
// profiles, the rights that switch the configuration menus, and the photo.
#include "core/db/ClaveUsuario.h"
#include "mainwin/EleccionUsuario.h"
#include "ApoyoUsuarios.h"

#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kstr;

namespace {
struct Eleccion : ::testing::Test {
    test::ContextoCatalogo c;
    KstrContexto& ctx = c.ctx;
    int pedidas = 0;
    QString clavePedida, guardadaPedida;
    QDateTime inicioPedido;
    bool respuesta = true;
    // The lambda reads respuesta when it is called, so a test can change the answer between two
    // choices.
    PideClave pide = [this](const QString& k, const QString& g, const QDateTime& i) {
        ++pedidas;
        clavePedida = k;
        guardadaPedida = g;
        inicioPedido = i;
        return respuesta;
    };
    // A previous user whose rights must survive a refused choice.
    void UsuarioPrevio() {
        // PREVIO has no password, so choosing him leaves pedidas at 0 for the test that follows.
        c.Usuario("PREVIO", "11111111111111");
        ASSERT_TRUE(EligeUsuario(ctx, "PREVIO", pide).Aceptado);
        // Messages are cleared so that the test can count its own from zero.
        c.ui.Limpia();
    }
};
}  // namespace

TEST_F(Eleccion, AdministratorIsAskedForHisStoredHashAndGetsHisRights) {
    const ResultadoEleccion r = EligeUsuario(ctx, "ADMIN", pide);
    EXPECT_TRUE(r.Aceptado);
    EXPECT_EQ(pedidas, 1);
    EXPECT_EQ(clavePedida, "ADMIN");
    EXPECT_TRUE(EsHashClave(guardadaPedida));
    EXPECT_TRUE(VerificaClave(guardadaPedida, "admin-123"));
    EXPECT_EQ(ctx.Usuario, "ADMIN");
    EXPECT_EQ(ctx.NombreUsuario, "Administrador");
    EXPECT_TRUE(ctx.Poder.Configurar && ctx.Poder.Administra && !ctx.Poder.Monitor);
    EXPECT_EQ(ctx.MascaraReportes, "11111111");
    EXPECT_EQ(ctx.ColIniUsu, 0);
    EXPECT_EQ(ctx.ColFinUsu, 9999);
    EXPECT_TRUE(c.ui.Mostrados.empty());
}

// With no stored password there is nothing to ask, so pide is not called. The rights of a new user
// open none of the configuration menus.
TEST_F(Eleccion, UserWithoutPasswordIsTakenWithoutTheDialog) {
    c.Usuario("ANA", kPoderNuevo);
    EXPECT_TRUE(EligeUsuario(ctx, "ANA", pide).Aceptado);
    EXPECT_EQ(pedidas, 0);
    EXPECT_EQ(ctx.Usuario, "ANA");
    EXPECT_TRUE(ctx.Poder.Poder4 && ctx.Poder.Captura);
    EXPECT_EQ(MenusDeConfiguracion(ctx.Poder), MenusConfiguracion{});
}

// Four ways to be refused: a blocked user, a password not given, an unknown key and an empty key.
// After all of them the name and rights must still be those of PREVIO, so nothing of a refused
// user may reach these fields of the context.
TEST_F(Eleccion, RefusalsLeaveThePreviousUserAndHisRights) {
    UsuarioPrevio();
    const PoderUsu antes = ctx.Poder;
    c.Usuario("BLOQ", kPoderNuevo);
    c.Sql("UPDATE USU SET USUSSTAT = '1' WHERE USUCLAVE = 'BLOQ'");
    c.Usuario("CLAVE", kPoderNuevo, HashClave("secreta-1"));

    EXPECT_FALSE(EligeUsuario(ctx, "BLOQ", pide).Aceptado);
    ASSERT_EQ(c.ui.Textos().size(), 1);
    EXPECT_EQ(c.ui.Textos()[0], "BLOQ\r\n[8.8]");
    EXPECT_EQ(c.ui.Mostrados[0].estilo, mb::Critical);
    EXPECT_EQ(pedidas, 0);

    respuesta = false;
    EXPECT_FALSE(EligeUsuario(ctx, "CLAVE", pide).Aceptado);
    EXPECT_EQ(pedidas, 1);

    EXPECT_FALSE(EligeUsuario(ctx, "NADIE", pide).Aceptado);
    EXPECT_EQ(c.ui.Textos().back(), "EOF in Select * from USU where USUCLAVE='NADIE'\n");
    EXPECT_FALSE(EligeUsuario(ctx, "", pide).Aceptado);

    EXPECT_EQ(ctx.Usuario, "PREVIO");
    EXPECT_EQ(ctx.NombreUsuario, "Nombre PREVIO");
    EXPECT_EQ(ctx.Poder, antes);
}

// A station stored in the row replaces the current one; a row without one leaves it as it was.
TEST_F(Eleccion, RememberedStationIsTakenWhenTheRowIsRead) {
    c.Sql("UPDATE USU SET USUESTAC = 'E1' WHERE USUCLAVE = 'ADMIN'");
    ctx.Estacion = "OTRA";
    EligeUsuario(ctx, "ADMIN", pide);
    EXPECT_EQ(ctx.Estacion, "E1");
    c.Usuario("SINEST", kPoderNuevo);
    ctx.Estacion = "OTRA";
    EligeUsuario(ctx, "SINEST", pide);
    EXPECT_EQ(ctx.Estacion, "OTRA");
}

// The profile's value wins wherever it has one, and the user's own fills the gaps. JEFE gives the
// charts "111", the first column 2 and TWMod 30; his reports and last column are empty, so OPER's
// "101" and 7 stay.
TEST_F(Eleccion, ProfileRightsApplyColumnByColumn) {
    c.Usuario("JEFE", "11000000000000", "", "", "");
    c.Sql("UPDATE USU SET USUGRAFI = '111', USUREPOR = '', USUTWMOD = 30, USURCOLI = 2, USURCOLF = NULL WHERE USUCLAVE = 'JEFE'");
    c.Usuario("OPER", kPoderNuevo, "", "oper@planta", "JEFE");
    c.Sql("UPDATE USU SET USUGRAFI = '1', USUREPOR = '101', USURCOLI = 0, USURCOLF = 7 WHERE USUCLAVE = 'OPER'");

    const ResultadoEleccion r = EligeUsuario(ctx, "OPER", pide);
    ASSERT_TRUE(r.Aceptado);
    EXPECT_EQ(r.Perfil, "JEFE");
    // The rights string is taken whole from the profile, not merged: OPER's own would have given
    // Captura.
    EXPECT_TRUE(ctx.Poder.Configurar && ctx.Poder.Varios && !ctx.Poder.Captura);
    EXPECT_EQ(ctx.Poder.TWMod, 30);
    EXPECT_EQ(ctx.MascaraGraficas, "111");
    EXPECT_EQ(ctx.MascaraReportes, "101");   // the profile's is empty
    EXPECT_EQ(ctx.ColIniUsu, 2);
    EXPECT_EQ(ctx.ColFinUsu, 7);             // the profile's is empty
    // Name and address are the user's own.
    EXPECT_EQ(ctx.NombreUsuario, "Nombre OPER");
    EXPECT_EQ(ctx.EmailUsuario, "oper@planta");
}

// A profile that names the user himself is ignored without a word. One that does not exist brings
// a warning, but the user is still accepted with his own rights. In both cases Perfil comes back
// empty.
TEST_F(Eleccion, ProfileNamingHimselfOrNobodyKeepsTheOwnRights) {
    c.Usuario("YO", "10000000000000", "", "", "YO");
    ResultadoEleccion r = EligeUsuario(ctx, "YO", pide);
    EXPECT_TRUE(r.Aceptado);
    EXPECT_EQ(r.Perfil, "");
    EXPECT_TRUE(c.ui.Mostrados.empty());
    EXPECT_TRUE(ctx.Poder.Configurar);

    c.Usuario("HUERF", "0000000000001", "", "", "FANTASMA");
    r = EligeUsuario(ctx, "HUERF", pide);
    EXPECT_TRUE(r.Aceptado);
    EXPECT_EQ(r.Perfil, "");
    ASSERT_EQ(c.ui.Textos().size(), 1);
    EXPECT_EQ(c.ui.Textos()[0], "Select * from USU where USUCLAVE='FANTASMA'\nUser Profile Not Found");
    EXPECT_EQ(c.ui.Mostrados[0].estilo, mb::Exclamation);
    EXPECT_TRUE(ctx.Poder.Firma && !ctx.Poder.Configurar);
}

// Text that is no date and NULL both fall back to 1/08/2011, old enough for the three-month rule
// to treat the password as expired. A real date passes through unchanged.
TEST_F(Eleccion, BeginThatIsNoDateIsFirstOfAugust2011) {
    c.Usuario("VIEJO", kPoderNuevo, HashClave("x"));
    c.Sql("UPDATE USU SET USUBEGIN = 'mañana' WHERE USUCLAVE = 'VIEJO'");
    EligeUsuario(ctx, "VIEJO", pide);
    EXPECT_EQ(inicioPedido, QDateTime(QDate(2011, 8, 1), QTime(0, 0)));
    c.Sql("UPDATE USU SET USUBEGIN = NULL WHERE USUCLAVE = 'VIEJO'");
    EligeUsuario(ctx, "VIEJO", pide);
    EXPECT_EQ(inicioPedido, QDateTime(QDate(2011, 8, 1), QTime(0, 0)));
    c.Sql("UPDATE USU SET USUBEGIN = ? WHERE USUCLAVE = 'VIEJO'", {QDateTime(QDate(2024, 1, 15), QTime(0, 0))});
    EligeUsuario(ctx, "VIEJO", pide);
    EXPECT_EQ(inicioPedido.date(), QDate(2024, 1, 15));
}

// 3265 is the DAO number for an item not found in a collection, here the dropped column. The user
// is refused and the message ends with the name of the catalog.
TEST_F(Eleccion, CatalogOfAnOlderStructureIsNamed) {
    c.Sql("ALTER TABLE USU DROP COLUMN USUESTAC");
    EXPECT_FALSE(EligeUsuario(ctx, "ADMIN", pide).Aceptado);
    ASSERT_EQ(c.ui.Textos().size(), 1);
    const QString m = c.ui.Textos()[0];
    EXPECT_TRUE(m.startsWith("KSTRMain. ComboOper_Close.\n\n")) << m.toStdString();
    EXPECT_TRUE(m.contains("\n3265.- ")) << m.toStdString();
    EXPECT_TRUE(m.endsWith("\n\nKSTR2012.MDB\n[4.15]")) << m.toStdString();
}

// Rights go by position in the string, and positions past its end count as off, so "1" is the
// first right alone. The last row holds the first, second and twelfth rights, and its menus are
// the union of the three rows before it.
TEST(MenusConfiguracion, FollowTheRights) {
    struct Caso {
        const char* poder;
        MenusConfiguracion m;
    } casos[] = {
        {"00010100000000000000", {}},
        {"1", {true, true, true, true, true, false, true, false}},
        {"01", {false, false, false, false, true, false, true, true}},
        {"000000000001", {false, false, false, false, false, true, true, false}},
        {"11000000000100", {true, true, true, true, true, true, true, true}},
    };
    // The string is printed on a failure because the cases are otherwise told apart only by their
    // flags.
    for (const Caso& k : casos) EXPECT_EQ(MenusDeConfiguracion(PoderDeCadena(k.poder)), k.m) << k.poder;
}

TEST(FotoUsuario, OwnPictureElseTheCommonOne) {
    test::PlantaTemporal p(true);
    QDir().mkpath(p.Ruta("Image"));
    p.Escribe("Image/User.jpg", "x");
    p.Escribe("Image/ana.JPG", "x");
    const QString dir = p.Ruta("Image/");
    // The key is trimmed and matched without regard to case, so "ANA " finds ana.JPG, and the name
    // comes back as it is written on disk.
    EXPECT_EQ(FotoUsuario(dir, "ANA "), dir + "ana.JPG");
    EXPECT_EQ(FotoUsuario(dir, "LUIS"), dir + "User.jpg");
    // Joined to the folder, this key would lead to the picture of ana, which exists. It must be
    // treated as having no picture, not followed as a path.
    EXPECT_EQ(FotoUsuario(dir, "../Image/ana"), dir + "User.jpg");
    EXPECT_EQ(FotoUsuario(dir, ""), dir + "User.jpg");
}

TEST(EntradasHoja, MasksAndRightsSwitchTheSheetEntries) {
    // Character n of a mask switches entry n, counting from 1: this chart mask turns on entries 1
    // and 14, and the counts of 2 and 1 below show that nothing else, index 0 included, is on.
    EntradasHoja e = EntradasDeHoja(PoderDeCadena(kPoderNuevo), "10000000000001", "1", 1);
    EXPECT_TRUE(e.Graficas[1] && e.Graficas[14] && e.Botones[1] && e.Botones[14]);
    EXPECT_EQ(std::count(e.Graficas.begin(), e.Graficas.end(), true), 2);
    EXPECT_TRUE(e.Reportes[1]);
    EXPECT_EQ(std::count(e.Reportes.begin(), e.Reportes.end(), true), 1);
    EXPECT_TRUE(e.MInsertar && e.MImpPorta && e.MCopiar && e.MImpArch);
    EXPECT_FALSE(e.MBorrar || e.bConf);
    EXPECT_TRUE(e.MOrdenar);

    // Monitor mode: the charts stay in the menu, their buttons go.
    e = EntradasDeHoja(PoderDeCadena("000010001"), QString(29, '1'), "00000001", 2);
    // The mask is 29 ones, so every button missing here is missing because of the mode and not
    // because of the mask.
    EXPECT_TRUE(e.Graficas[29] && !e.Botones[29] && !e.Botones[1]);
    EXPECT_TRUE(e.Reportes[8] && !e.Reportes[1]);
    EXPECT_TRUE(e.MBorrar && !e.MInsertar);
    EXPECT_FALSE(e.MOrdenar);
    // A mask shorter than the entries leaves the rest off.
    e = EntradasDeHoja(PoderDeCadena("1"), "", "", 1);
    EXPECT_EQ(std::count(e.Graficas.begin(), e.Graficas.end(), true), 0);
    EXPECT_TRUE(e.bConf);
}
