// The user record's rules on the sample catalog: the monitor chart limit, the column range,
// the password rules and its stored form, the last administrator, profiles, the begin date.
#include "ApoyoCatalogo.h"

#include "catalog/KTCUsuProc.h"
#include "platform/ClaveHash.h"

#include <QDateTime>

using namespace kstr;
using namespace kstr::test;
using namespace kstr::ktcusu;

namespace {

class ReglasUsuario : public CatalogoKTC {
protected:
    void SetUp() override {
        Usuario("ANA", kPlano);
        Sql("UPDATE USU SET USUCONTR = ?, USUBEGIN = '2024-01-10 00:00:00' WHERE USUCLAVE = 'ANA'", {HashClave("vieja-1")});
    }
    FichaUsuario Ana() {
        auto f = LeeUsuario(cnx, "ANA");
        EXPECT_TRUE(f.has_value());
        return f.value_or(FichaUsuario{});
    }
    QString Campo(const QString& c) { return Valor("SELECT " + c + " FROM USU WHERE USUCLAVE = 'ANA'").toString(); }
    QString Dia(const QString& c) {
        return Valor("SELECT " + c + " FROM USU WHERE USUCLAVE = 'ANA'").toDateTime().toString("yyyy-MM-dd hh:mm:ss");
    }
    const QDate hoy{2024, 4, 15};
};

std::array<bool, kGraficas> Graficas(std::initializer_list<int> l) {
    std::array<bool, kGraficas> g{};
    for (int k : l) g[size_t(k - 1)] = true;
    return g;
}

}  // namespace

TEST_F(ReglasUsuario, MonitorModeOpensAtMostSixChartsAndNeverChart19) {
    struct Caso {
        std::initializer_list<int> graficas;
        bool monitor;
        int cuenta;
        QString aviso;   // empty: accepted
    } casos[] = {
        {{1, 5, 10, 11, 12, 13, 14, 15, 16, 17}, true, 6, ""},
        {{1, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18}, true, 7, "7 [44.10]\n[42.20]"},
        {{19}, true, 1, "[42.19]"},
        {{19, 20, 21, 22, 23, 24, 25, 26}, false, 8, ""},
        {{2, 3, 4, 6}, true, 4, ""},
    };
    for (const auto& c : casos) {
        FichaUsuario f;
        f.graficas = Graficas(c.graficas);
        f.derechos[kBoxMonitor] = c.monitor;
        EXPECT_EQ(CuentaMonitor(f.graficas), c.cuenta);
        EXPECT_EQ(RevisaMonitor(f, ctx.Lang).value_or(""), c.aviso) << c.cuenta;
    }
}

TEST_F(ReglasUsuario, SavedRowCarriesBoxesRangeAndRights) {
    FichaUsuario f = Ana();
    EXPECT_EQ(f.inicio, QDate(2024, 1, 10));
    f.nombre = "Ana María";
    f.email = "  ana@planta.example ";
    f.graficas = Graficas({1, 5, 29});
    f.reportes[8] = true;
    f.derechos[kBoxModifica] = true;
    f.colInicial = "12";
    f.colFinal = "5";
    f.minutos = "30x";
    ASSERT_EQ(GrabaUsuario(cnx, f, {}, hoy).r, Grabado::Hecho);
    EXPECT_EQ(Campo("USUDESCR"), "Ana María");
    EXPECT_EQ(Campo("USUEMAIL"), "ana@planta.example");
    EXPECT_EQ(Campo("USUGRAFI"), "1000100000000000000000000000100000000000");
    EXPECT_EQ(Campo("USUREPOR"), "10000000100000000000");   // report 1 is a new user's default
    EXPECT_EQ(Campo("USUPODER"), "00011100000000000000");
    EXPECT_EQ(Campo("USURCOLI"), "12");
    EXPECT_EQ(Campo("USURCOLF"), "12");
    EXPECT_EQ(f.colFinal, "12");
    EXPECT_EQ(Campo("USUTWMOD"), "30");
    // The password was left empty: it and its begin date stay.
    EXPECT_TRUE(VerificaClave(Campo("USUCONTR"), "vieja-1"));
    EXPECT_EQ(Dia("USUBEGIN"), "2024-01-10 00:00:00");
}

TEST_F(ReglasUsuario, PasswordRulesByLevelStoreOnlyTheHash) {
    struct Caso {
        int nivel;
        QString tecleada;
        bool corta;
        bool cambia;
    } casos[] = {
        {2, "abcde", true, false},
        {2, "abcdef", false, true},
        {1, "abc", false, true},
        {2, "vieja-1", false, false},   // the stored password counts as unchanged
        {2, "ini", false, true},        // the initial password is allowed though short
    };
    for (const auto& c : casos) {
        Sql("DELETE FROM USU WHERE USUCLAVE = 'ANA'");
        SetUp();
        FichaUsuario f = Ana();
        f.contrasena = c.tecleada;
        f.nombre = "Otro";
        Reglas r;
        r.nivelSeguridad = c.nivel;
        r.claveInicial = "ini";
        const ResultadoGrabar g = GrabaUsuario(cnx, f, r, hoy);
        ASSERT_EQ(g.r, Grabado::Hecho);
        EXPECT_EQ(g.claveCorta, c.corta) << c.tecleada.toStdString();
        const QString guardada = Campo("USUCONTR");
        EXPECT_TRUE(EsHashClave(guardada));
        EXPECT_FALSE(guardada.contains(c.tecleada));
        EXPECT_EQ(VerificaClave(guardada, c.tecleada), c.cambia || c.tecleada == "vieja-1") << c.tecleada.toStdString();
        EXPECT_EQ(Dia("USUBEGIN"), c.cambia ? "2024-04-15 00:00:00" : "2024-01-10 00:00:00") << c.tecleada.toStdString();
        // Under strict security a name other than ".." is not changed; the other fields are written.
        EXPECT_EQ(Campo("USUDESCR"), c.nivel >= 2 ? "Nombre ANA" : "Otro");
    }
}

TEST_F(ReglasUsuario, BlankBeginDateIsStoredAsFirstOfJanuary2011) {
    Sql("UPDATE USU SET USUBEGIN = NULL WHERE USUCLAVE = 'ANA'");
    FichaUsuario f = Ana();
    EXPECT_FALSE(f.inicio.has_value());
    ASSERT_EQ(GrabaUsuario(cnx, f, {}, hoy).r, Grabado::Hecho);
    EXPECT_EQ(Dia("USUBEGIN"), "2011-01-01 00:00:00");
}

TEST_F(ReglasUsuario, LastAdministratorKeepsTheRightAndProfilesMustExist) {
    auto f = LeeUsuario(cnx, "ADMIN");
    ASSERT_TRUE(f);
    f->derechos[kBoxAdministra] = false;
    f->derechos[kBoxConfigurar] = false;
    f->perfil = "ANA";
    ASSERT_EQ(GrabaUsuario(cnx, *f, {}, hoy).r, Grabado::Hecho);
    const QString poder = Valor("SELECT USUPODER FROM USU WHERE USUCLAVE = 'ADMIN'").toString();
    EXPECT_EQ(poder[0], '1');
    EXPECT_EQ(poder[10], '1');
    EXPECT_EQ(Valor("SELECT USUPROFI FROM USU WHERE USUCLAVE = 'ADMIN'").toString(), "");

    FichaUsuario a = Ana();
    a.perfil = " nadie ";
    a.nombre = "No se graba";
    EXPECT_EQ(GrabaUsuario(cnx, a, {}, hoy).r, Grabado::PerfilInexistente);
    EXPECT_EQ(Campo("USUDESCR"), "Nombre ANA");
    a.perfil = "ana";
    EXPECT_EQ(GrabaUsuario(cnx, a, {}, hoy).r, Grabado::Hecho);
    EXPECT_EQ(Campo("USUPROFI"), "ANA");
    a.perfil = "admin";
    EXPECT_EQ(GrabaUsuario(cnx, a, {}, hoy).r, Grabado::Hecho);
    EXPECT_EQ(Campo("USUPROFI"), "ADMIN");

    Sql("DELETE FROM USU WHERE USUCLAVE = 'ANA'");
    a.perfil.clear();
    EXPECT_EQ(GrabaUsuario(cnx, a, {}, hoy).r, Grabado::SinFila);
    EXPECT_FALSE(LeeUsuario(cnx, "ANA"));
}

TEST_F(ReglasUsuario, StatusFollowsTheListUnlessBlockedUnderStrictSecurity) {
    struct Caso {
        QVariant guardado;
        int nivel;
        QString elegido, esperado;
    } casos[] = {{"1", 1, "0", "0"}, {"2", 1, "0", "0"}, {"2", 2, "0", "2"}, {"1", 2, "2", "2"}, {QVariant(), 2, "1", "0"}};
    for (const auto& c : casos) {
        Sql("UPDATE USU SET USUSSTAT = ? WHERE USUCLAVE = 'ANA'", {c.guardado});
        FichaUsuario f = Ana();
        f.estado = c.elegido;
        Reglas r;
        r.nivelSeguridad = c.nivel;
        ASSERT_EQ(GrabaUsuario(cnx, f, r, hoy).r, Grabado::Hecho);
        EXPECT_EQ(Campo("USUSSTAT"), c.esperado) << c.guardado.toString().toStdString() << " " << c.nivel;
    }
}
