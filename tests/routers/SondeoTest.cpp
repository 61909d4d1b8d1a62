// Polling: the capture limits a channel gets, the records taken from the channel rows, the
// clocks' counts, and the window's start and stop with the one-clock-at-a-time queue.
#include "acquisition/station/Tav.h"
#include "core/db/Conexion.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/widgets/grid/DBGrid.h"
#include "routers/ApoyoRuteador.h"
#include "routers/Sondeo.h"
#include "routers/TavRuteador.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

struct Sondeo : ::testing::Test, test::PlantaRuteador {
    Sondeo() {
        conf.Open(ctx.Cnx.StrCnxConf);
        CreaBaseAdquisicion(TavConf(), "");
        tav.Open(ConnStr(ConexionRec{}, kJet4, TavConf()));
    }
    void Cxp(const QString& m, const QString& p, const QString& c, const QVariant& inf, const QVariant& sup) {
        conf.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPLINFC, CXPLSUPC) VALUES (?, ?, ?, ?, ?)",
                     {m, p, c, inf, sup});
    }
    // A channel of router `t` on clock `reloj` (0: none) reading `origen`.
    void Canal(TipoRuteador t, int puerto, const QVariant& reloj, const QStringList& origen, bool cocap = false,
               const QString& maqui = "M1", const QString& forma = "F1") {
        const DatosRuteador& d = Datos(t);
        QStringList campos{"PUERT", "Descr", "Estac", "Maqui", "Produ", "Forma", "Carac", "Opera", "RELOJ", "CoCap"};
        QVariantList v{puerto, "C", "E1", maqui, "P1", forma, "C1", "ADMIN", reloj, cocap};
        for (int i = 0; i < origen.size(); ++i) {
            campos << d.origen[i];
            v << (origen[i].isNull() ? QVariant() : QVariant(origen[i]));
        }
        tav.Execute("INSERT INTO " + d.modelo->canales + " (" + campos.join(", ") + ") VALUES (" +
                        QStringList(campos.size(), "?").join(", ") + ")",
                    v);
    }
    std::unique_ptr<ado::Recordset> Vista(TipoRuteador t) {
        auto rs = std::make_unique<ado::Recordset>();
        rs->Open(ConsultaCanales(Datos(t)), tav);
        return rs;
    }
    std::function<bool(ado::Connection&)> AbreConf() {
        return [this](ado::Connection& c) {
            c.Open(ctx.Cnx.StrCnxConf);
            return true;
        };
    }
    ado::Connection conf, tav;
};

}  // namespace

TEST_F(Sondeo, CaptureLimitsFallBackFromTheChannelsKeysToAnyMachineAndProduct) {
    Cxp("***", "P1", "C1", 1, 2);
    Cxp("M1", "***", "C1", 3, 4);
    Cxp("M2", "P2", "C1", 5, 6);
    Cxp("***", "***", "C2", 7, 8);
    Cxp("M2", "***", "C3", 9, 10);
    struct Caso {
        const char *m, *p, *c;
        double inf, sup;
    } casos[] = {
        {"M1", "P1", "C1", 1, 2},                   // (***, product) before (machine, ***)
        {" M2 ", "P2  ", "C1", 5, 6},               // the specific row first; keys trimmed
        {"M1", "P9", "C1", 3, 4},                   // (machine, ***) when neither matches
        {"M7", "P7", "C2", 7, 8},                   // (***, ***) last
        {"@B4", "P2", "C3", -999999, 999999},       // a reference is looked up as it stands
        {"M9", "P9", "C9", -999999, 999999},        // no row at all
    };
    for (const auto& k : casos) {
        const auto [inf, sup] = LimitesCaptura(conf, k.m, k.p, k.c);
        EXPECT_EQ(inf, k.inf) << k.m << "/" << k.p << "/" << k.c;
        EXPECT_EQ(sup, k.sup) << k.m << "/" << k.p << "/" << k.c;
    }
    // A row found with an empty limit cannot be taken.
    Cxp("M5", "P5", "C5", QVariant(), 4);
    EXPECT_THROW(LimitesCaptura(conf, "M5", "P5", "C5"), ErrorVB);
}

TEST_F(Sondeo, RecordsTakenFromTheRowsOfEachRouter) {
    Cxp("M1", "P1", "C1", 1.5, 2.5);
    Canal(TipoRuteador::Excel, 1, 1, {"libro.xlsx", "Hoja1", "B2"}, true, "@B4", "@B7");
    Canal(TipoRuteador::Excel, 2, QVariant(), {"libro.xlsx", "Hoja1", "B3"});
    Canal(TipoRuteador::Excel, 3, 3, {"otro.xlsx", "Datos", "C9"});
    Canal(TipoRuteador::SQL, 1, 2, {"DSN=Medidas", "SELECT V FROM T"}, true);
    Canal(TipoRuteador::DDE, 1, 4, {"Medidor|Diametro", "R1C1"}, false, "@MAQ");
    CanalesSondeo c;
    TomaCanales(Datos(TipoRuteador::Excel), *Vista(TipoRuteador::Excel), AbreConf(), c);
    ASSERT_EQ(c.FuenteDato.size(), 4u);
    ASSERT_EQ(c.FuenteControl.size(), 4u);
    EXPECT_EQ(c.LimInf.size(), 4u);
    using T = std::array<QString, 8>;
    EXPECT_EQ(c.FuenteDato[1].Texto, (T{"", "libro.xlsx", "Hoja1", "B2", "B7", "B4", "", "1"}));
    EXPECT_EQ(c.FuenteControl[1].Texto, (T{"", "libro.xlsx", "Hoja1_C", "B2", "", "", "", "1"}));
    EXPECT_TRUE(c.FuenteDato[2].Vacia());
    EXPECT_TRUE(c.FuenteControl[2].Vacia());
    EXPECT_EQ(c.FuenteDato[3].Texto, (T{"", "otro.xlsx", "Datos", "C9", "", "", "", "3"}));
    EXPECT_EQ(c.FuenteControl[3].Texto, (T{"", "", "", "", "", "", "", "3"}));
    // Channel 1's machine is a reference: only rows keyed "***" could match.
    EXPECT_EQ(c.LimInf[1], -999999.0);
    EXPECT_EQ(c.LimInf[3], 1.5);
    EXPECT_EQ(c.LimSup[3], 2.5);
    // Each record carries its channel's number.
    EXPECT_EQ(c.IndiceDe(3), 3);
    EXPECT_EQ(c.IndiceDe(2), -1);

    c.Vacia();
    TomaCanales(Datos(TipoRuteador::SQL), *Vista(TipoRuteador::SQL), AbreConf(), c);
    ASSERT_EQ(c.FuenteDato.size(), 2u);
    EXPECT_EQ(c.FuenteDato[1].Texto, (T{"", "DSN=Medidas", "SELECT V FROM T", "", "", "", "2", ""}));
    EXPECT_EQ(c.FuenteControl[1].Texto, (T{"", "DSN=MedidasC", "SELECT V FROM TC", "", "", "", "2", ""}));
    EXPECT_EQ(c.LimInf[1], 1.5);

    c.Vacia();
    TomaCanales(Datos(TipoRuteador::DDE), *Vista(TipoRuteador::DDE), AbreConf(), c);
    ASSERT_EQ(c.FuenteDato.size(), 2u);
    EXPECT_EQ(c.FuenteDato[1].Texto, (T{"", "Medidor|Diametro", "R1C1", "", "MAQ", "", "4", ""}));
    EXPECT_EQ(c.FuenteControl[1].Texto, (T{"", "", "", "", "", "", "4", ""}));
}

TEST_F(Sondeo, AMissingSourceTextStopsTheTakeAtItsRow) {
    Canal(TipoRuteador::Excel, 1, 1, {"libro.xlsx", "Hoja1", "B2"});
    Canal(TipoRuteador::Excel, 2, 1, {"libro.xlsx", QString(), "B3"});
    CanalesSondeo c;
    try {
        TomaCanales(Datos(TipoRuteador::Excel), *Vista(TipoRuteador::Excel), AbreConf(), c);
        ADD_FAILURE() << "a missing sheet was taken";
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Numero(), 94);
    }
    EXPECT_EQ(c.FuenteDato[1].Texto[3], "B2");   // the rows before it stay done
}

TEST(Relojes, ClocksCountTicksUpToTheirInterval) {
    Relojes r(5);
    r.PonIntervalo(1, 5.0);
    r.PonIntervalo(2, 0.0);
    r.PonIntervalo(4, 1.0);
    std::vector<int> dispara;
    for (int t = 1; t <= 12; ++t)
        if (r.Tic(1)) dispara.push_back(t);
    EXPECT_EQ(dispara, (std::vector<int>{5, 10}));
    // Stopped after three ticks: two more after a new start.
    Relojes s(5);
    s.PonIntervalo(3, 5.0);
    for (int t = 0; t < 3; ++t) EXPECT_FALSE(s.Tic(3));
    EXPECT_FALSE(s.Tic(3));
    EXPECT_TRUE(s.Tic(3));
    for (int t = 0; t < 20; ++t) {
        EXPECT_FALSE(r.Tic(2));   // interval 0
        EXPECT_FALSE(r.Tic(3));   // no clock row
        EXPECT_TRUE(r.Tic(4));    // every tick
    }
}

TEST_F(Sondeo, StartAndStopChangeTheWindowsState) {
    CreaCanalesEjemplo(TavConf(), "");
    tav.Execute("UPDATE XLSRELOJ SET INTER = 5 WHERE CLAVE = 1");
    Canal(TipoRuteador::Excel, 2, 4, {"libro.xlsx", "Hoja1", "B3"});   // clock 4 has no interval
    Canal(TipoRuteador::Excel, 3, 0, {"libro.xlsx", "Hoja1", "B4"});   // never polled
    ASSERT_TRUE(Arranca(TipoRuteador::Excel));
    k->EnArranque = false;
    TavRuteador w(*k);
    w.Form_Load();
    ASSERT_EQ(w.DBGrid1->Filas(), 3);
    for (size_t n = 1; n < w.bReloj.size(); ++n) EXPECT_FALSE(w.bReloj[n]->isEnabled());
    ui.Limpia();
    w.cmdAbre_Click();
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(w.cmdAbre->text(), k->T(3));
    EXPECT_FALSE(w.cmdConf->isEnabled());
    EXPECT_FALSE(w.DBGrid1->PermiteEditar());
    EXPECT_EQ(w.DBGrid1->Filas(), 2);   // the running view: polled channels only
    EXPECT_TRUE(w.bReloj[1]->isEnabled() && w.Reloj[1]->isActive());
    EXPECT_TRUE(w.bReloj[4]->isEnabled());
    EXPECT_FALSE(w.Reloj[4]->isActive());
    EXPECT_FALSE(w.bReloj[2]->isEnabled());
    EXPECT_EQ(w.Canales.FuenteDato.size(), 4u);
    // Three ticks, stop, start: it fires after two more.
    std::vector<int> leidos;
    w.Lector = [&](int n) { leidos.push_back(n); };
    for (int t = 0; t < 3; ++t) w.Reloj_Timer(1);
    w.cmdAbre_Click();
    EXPECT_EQ(w.cmdAbre->text(), k->T(2));
    EXPECT_TRUE(w.cmdConf->isEnabled());
    EXPECT_TRUE(w.DBGrid1->PermiteEditar());
    EXPECT_EQ(w.DBGrid1->Filas(), 3);
    EXPECT_FALSE(w.Reloj[1]->isActive());
    EXPECT_FALSE(w.bReloj[1]->isEnabled());
    EXPECT_EQ(w.Canales.FuenteDato.size(), 1u);   // emptied by stopping
    w.cmdAbre_Click();
    w.Reloj_Timer(1);
    EXPECT_TRUE(leidos.empty());
    w.Reloj_Timer(1);
    EXPECT_EQ(leidos, std::vector<int>{1});
    EXPECT_TRUE(w.Reloj[1]->isActive());   // its next minute began when the read ended
}

TEST_F(Sondeo, AClockNumberAboveTheRoutersClocksFailsAfterTheWindowSwitched) {
    Canal(TipoRuteador::SQL, 1, 1, {"DSN=x", "SELECT 1"});
    Canal(TipoRuteador::SQL, 2, 6, {"DSN=x", "SELECT 2"});
    tav.Execute("INSERT INTO SQLRELOJ (CLAVE, INTER) VALUES (6, 1)");
    tav.Execute("UPDATE SQLRELOJ SET INTER = 1 WHERE CLAVE = 1");
    ASSERT_TRUE(Arranca(TipoRuteador::SQL));
    k->EnArranque = false;
    TavRuteador w(*k);
    w.Form_Load();
    ui.Limpia();
    w.cmdAbre_Click();
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].texto, "TavSQL. cmdAbre.\n\n9.- Subscript out of range");
    EXPECT_EQ(ui.Mostrados[0].tipo, InteraccionGuion::Tipo::Temporal);
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::Critical);
    EXPECT_EQ(ui.Mostrados[0].segundos, 6);
    EXPECT_EQ(w.cmdAbre->text(), k->T(3));   // already running
    EXPECT_TRUE(w.Reloj[1]->isActive());
    EXPECT_EQ(ui.nivelOcupado, 0);
    w.cmdAbre_Click();   // a click stops as usual
    EXPECT_EQ(w.cmdAbre->text(), k->T(2));
}

TEST_F(Sondeo, OneClocksReadRunsAtATime) {
    Canal(TipoRuteador::DDE, 1, 1, {"T|A", "R1C1"});
    Canal(TipoRuteador::DDE, 2, 2, {"T|B", "R1C1"});
    tav.Execute("UPDATE DDERELOJ SET INTER = 1");
    ASSERT_TRUE(Arranca(TipoRuteador::DDE));
    k->EnArranque = false;
    TavRuteador w(*k);
    w.Form_Load();
    w.cmdAbre_Click();
    QStringList pasos;
    w.Lector = [&](int n) {
        pasos << "+" + QString::number(n);
        // Clock 2 falls due while clock 1 reads (as inside a message box), twice, and clock 1's
        // button is pressed.
        if (n == 1 && pasos.size() == 1) {
            w.Reloj_Timer(2);
            w.Reloj_Timer(2);
            w.bReloj_Click(1);
        }
        pasos << "-" + QString::number(n);
    };
    w.Reloj_Timer(1);
    EXPECT_EQ(pasos.join(" "), "+1 -1 +2 -2 +1 -1");
}
