// Polling: the capture limits a channel gets, the records taken from the channel rows, the
// clocks' counts, and the window's start and stop with the one-clock-at-a-time queue.
#include "acquisition/station/Tav.h"
#include "core/db/Conexion.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/widgets/grid/DBGrid.h"
#include "routers/ApoyoRuteador.h"
#include "routers/LecturaProc.h"
#include "routers/Sondeo.h"
#include "routers/TavRuteador.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

// Keeps two databases open: `conf`, where Cxp stores capture limits, and `tav`, where Canal stores
// channels. The window tests add their channels before cmdAbre_Click, which takes them; other
// tests pass Vista and AbreConf straight to TomaCanales and need no window.
struct Sondeo : ::testing::Test, test::PlantaRuteador {
    Sondeo() {
        conf.Open(ctx.Cnx.StrCnxConf);
        // The file has to be made before `tav` can open it.
        CreaBaseAdquisicion(TavConf(), "");
        tav.Open(ConnStr(ConexionRec{}, kJet4, TavConf()));
    }
    // The limits are variants so that a test can store a null one.
    void Cxp(const QString& m, const QString& p, const QString& c, const QVariant& inf, const QVariant& sup) {
        conf.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPLINFC, CXPLSUPC) VALUES (?, ?, ?, ?, ?)",
                     {m, p, c, inf, sup});
    }
    // A channel of router `t` on clock `reloj` (0: none) reading `origen`.
    void Canal(TipoRuteador t, int puerto, const QVariant& reloj, const QStringList& origen, bool cocap = false,
               const QString& maqui = "M1", const QString& forma = "F1") {
        const DatosRuteador& d = Datos(t);
        // Names and values grow side by side, so both must keep the same order.
        QStringList campos{"PUERT", "Descr", "Estac", "Maqui", "Produ", "Forma", "Carac", "Opera", "RELOJ", "CoCap"};
        QVariantList v{puerto, "C", "E1", maqui, "P1", forma, "C1", "ADMIN", reloj, cocap};
        // Source text i goes to the router's source column i, so `origen` may not be longer than
        // that list. A null QString is stored as NULL, which a missing source needs; an empty one
        // stays an empty text.
        for (int i = 0; i < origen.size(); ++i) {
            campos << d.origen[i];
            v << (origen[i].isNull() ? QVariant() : QVariant(origen[i]));
        }
        // One question mark is made per field: an Excel channel with its three source texts gives
        // 13.
        tav.Execute("INSERT INTO " + d.modelo->canales + " (" + campos.join(", ") + ") VALUES (" +
                        QStringList(campos.size(), "?").join(", ") + ")",
                    v);
    }
    // The recordset reads through `tav`, so it must be used while the fixture lives.
    std::unique_ptr<ado::Recordset> Vista(TipoRuteador t) {
        auto rs = std::make_unique<ado::Recordset>();
        rs->Open(ConsultaCanales(Datos(t)), tav);
        return rs;
    }
    // Hands TomaCanales a way to open the configuration on a connection of its own. It captures
    // the fixture and must not outlive it.
    std::function<bool(ado::Connection&)> AbreConf() {
        return [this](ado::Connection& c) {
            c.Open(ctx.Cnx.StrCnxConf);
            return true;
        };
    }
    ado::Connection conf, tav;
};

}  // namespace

// The order is (machine, product), (***, product), (machine, ***), (***, ***), and the first row
// found wins. M1/P1 has no row of its own, so the *** row of P1 gives 1 to 2, although M1's row
// for any product exists too. Without a row the limits are -999999 and 999999, wide open.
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
    // The null raises an error; it is not read as an open limit.
    EXPECT_THROW(LimitesCaptura(conf, "M5", "P5", "C5"), ErrorVB);
}

// In these records texts 1 to 3 are the source, and a key that starts with "@" leaves its
// reference without the sign. For Excel the form goes to text 4 and the machine to 5; for DDE the
// machine goes to 4. The clock is text 7 for Excel and text 6 for the other two.
TEST_F(Sondeo, RecordsTakenFromTheRowsOfEachRouter) {
    Cxp("M1", "P1", "C1", 1.5, 2.5);
    Canal(TipoRuteador::Excel, 1, 1, {"libro.xlsx", "Hoja1", "B2"}, true, "@B4", "@B7");
    Canal(TipoRuteador::Excel, 2, QVariant(), {"libro.xlsx", "Hoja1", "B3"});
    Canal(TipoRuteador::Excel, 3, 3, {"otro.xlsx", "Datos", "C9"});
    Canal(TipoRuteador::SQL, 1, 2, {"DSN=Medidas", "SELECT V FROM T"}, true);
    Canal(TipoRuteador::DDE, 1, 4, {"Medidor|Diametro", "R1C1"}, false, "@MAQ");
    CanalesSondeo c;
    TomaCanales(Datos(TipoRuteador::Excel), *Vista(TipoRuteador::Excel), AbreConf(), c);
    // Three channels and the unused entry 0.
    ASSERT_EQ(c.FuenteDato.size(), 4u);
    ASSERT_EQ(c.FuenteControl.size(), 4u);
    EXPECT_EQ(c.LimInf.size(), 4u);
    using T = std::array<QString, 8>;
    EXPECT_EQ(c.FuenteDato[1].Texto, (T{"", "libro.xlsx", "Hoja1", "B2", "B7", "B4", "", "1"}));
    // Capture control gives channel 1 a second source: for Excel the same cell on the sheet whose
    // name ends in _C.
    EXPECT_EQ(c.FuenteControl[1].Texto, (T{"", "libro.xlsx", "Hoja1_C", "B2", "", "", "", "1"}));
    // Channel 2 has no clock. Its entry stays, though empty, so that the positions keep matching
    // the rows of the view.
    EXPECT_TRUE(c.FuenteDato[2].Vacia());
    EXPECT_TRUE(c.FuenteControl[2].Vacia());
    EXPECT_EQ(c.FuenteDato[3].Texto, (T{"", "otro.xlsx", "Datos", "C9", "", "", "", "3"}));
    // Without capture control the second record holds nothing but the clock.
    EXPECT_EQ(c.FuenteControl[3].Texto, (T{"", "", "", "", "", "", "", "3"}));
    // Channel 1's machine is a reference: only rows keyed "***" could match.
    EXPECT_EQ(c.LimInf[1], -999999.0);
    EXPECT_EQ(c.LimInf[3], 1.5);
    EXPECT_EQ(c.LimSup[3], 2.5);
    // Each record carries its channel's number.
    EXPECT_EQ(c.IndiceDe(3), 3);
    // The record left empty has no channel number to be found by.
    EXPECT_EQ(c.IndiceDe(2), -1);

    // The same object serves the next router, so it is emptied first; the expected size of 2 then
    // means entry 0 and one channel.
    c.Vacia();
    TomaCanales(Datos(TipoRuteador::SQL), *Vista(TipoRuteador::SQL), AbreConf(), c);
    ASSERT_EQ(c.FuenteDato.size(), 2u);
    EXPECT_EQ(c.FuenteDato[1].Texto, (T{"", "DSN=Medidas", "SELECT V FROM T", "", "", "", "2", ""}));
    // For SQL the companion is made by adding a C to the connection string and to the query.
    EXPECT_EQ(c.FuenteControl[1].Texto, (T{"", "DSN=MedidasC", "SELECT V FROM TC", "", "", "", "2", ""}));
    EXPECT_EQ(c.LimInf[1], 1.5);

    c.Vacia();
    TomaCanales(Datos(TipoRuteador::DDE), *Vista(TipoRuteador::DDE), AbreConf(), c);
    ASSERT_EQ(c.FuenteDato.size(), 2u);
    EXPECT_EQ(c.FuenteDato[1].Texto, (T{"", "Medidor|Diametro", "R1C1", "", "MAQ", "", "4", ""}));
    EXPECT_EQ(c.FuenteControl[1].Texto, (T{"", "", "", "", "", "", "4", ""}));
}

// The sheet name is NULL in the second row. Error 94 is Visual Basic's invalid use of Null; it
// leaves the call, and the records already filled stay in `c`, which is passed by reference.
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

// Tic counts one tick and is true when the count reaches the interval, after which it starts over:
// an interval of 5 fires at ticks 5 and 10 of 12. An interval of 0 or none at all does not fire.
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
    // Nothing clears the count between ticks, so a clock that is stopped goes on where it was:
    // three ticks before the pause and two after it make the five.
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

// Channel 1 is on clock 1 with interval 5, channel 2 on clock 4 without one, and channel 3 on no
// clock. The three cases separate what a clock's button needs from what its timer needs.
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
    // Starts at 1 because entry 0 stands for no clock.
    for (size_t n = 1; n < w.bReloj.size(); ++n) EXPECT_FALSE(w.bReloj[n]->isEnabled());
    ui.Limpia();
    w.cmdAbre_Click();
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(w.cmdAbre->text(), k->T(3));
    EXPECT_FALSE(w.cmdConf->isEnabled());
    EXPECT_FALSE(w.DBGrid1->PermiteEditar());
    EXPECT_EQ(w.DBGrid1->Filas(), 2);   // the running view: polled channels only
    // A clock with a channel gets its button, and its timer too if it has an interval. Clock 4 can
    // therefore be read by hand only, and clock 2, without a channel, has neither.
    EXPECT_TRUE(w.bReloj[1]->isEnabled() && w.Reloj[1]->isActive());
    EXPECT_TRUE(w.bReloj[4]->isEnabled());
    EXPECT_FALSE(w.Reloj[4]->isActive());
    EXPECT_FALSE(w.bReloj[2]->isEnabled());
    // The grid shows two rows now, but the records still cover all three channels plus entry 0.
    EXPECT_EQ(w.Canales.FuenteDato.size(), 4u);
    // Three ticks, stop, start: it fires after two more.
    std::vector<int> leidos;
    // Recording the clock number in place of a real read keeps the test free of workbooks.
    // Reloj_Timer is called directly, so no minute has to pass.
    w.Lector = [&](int n) { leidos.push_back(n); return true; };
    for (int t = 0; t < 3; ++t) w.Reloj_Timer(1);
    w.cmdAbre_Click();
    EXPECT_EQ(w.cmdAbre->text(), k->T(2));
    EXPECT_TRUE(w.cmdConf->isEnabled());
    EXPECT_TRUE(w.DBGrid1->PermiteEditar());
    EXPECT_EQ(w.DBGrid1->Filas(), 3);
    EXPECT_FALSE(w.Reloj[1]->isActive());
    EXPECT_FALSE(w.bReloj[1]->isEnabled());
    EXPECT_EQ(w.Canales.FuenteDato.size(), 1u);   // emptied by stopping
    // The start takes the channels again but keeps the tick count of 3: the next tick makes 4 and
    // is silent, the one after it makes 5 and reads.
    w.cmdAbre_Click();
    w.Reloj_Timer(1);
    EXPECT_TRUE(leidos.empty());
    w.Reloj_Timer(1);
    EXPECT_EQ(leidos, std::vector<int>{1});
    EXPECT_TRUE(w.Reloj[1]->isActive());   // its next minute began when the read ended
}

// Error 9 comes up only after the button and the view have changed, so the window counts as
// running, with clock 1 active, and the next click has to stop it.
TEST_F(Sondeo, AClockNumberAboveTheRoutersClocksFailsAfterTheWindowSwitched) {
    Canal(TipoRuteador::SQL, 1, 1, {"DSN=x", "SELECT 1"});
    Canal(TipoRuteador::SQL, 2, 6, {"DSN=x", "SELECT 2"});
    // The SQL router lists only channels whose clock has a row. Without this one channel 2 would
    // drop out and its clock number 6, above the router's five, would not be met.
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
    // The busy level must be back at zero although the start ended in an error.
    EXPECT_EQ(ui.nivelOcupado, 0);
    w.cmdAbre_Click();   // a click stops as usual
    EXPECT_EQ(w.cmdAbre->text(), k->T(2));
}

// Reads do not nest: a clock that falls due during another's read waits for its end, and waiting
// clocks then run in the order they came.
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
    // The reader calls back into the window while its own read is still open, which is how the
    // overlap is produced.
    w.Lector = [&](int n) {
        pasos << "+" + QString::number(n);
        // Clock 2 falls due while clock 1 reads (as inside a message box), twice, and clock 1's
        // button is pressed.
        if (n == 1 && pasos.size() == 1) {
            // Done in the first read only, or each read of clock 1 would ask for another without
            // end. Clock 2 falls due twice but waits once.
            w.Reloj_Timer(2);
            w.Reloj_Timer(2);
            w.bReloj_Click(1);
        }
        pasos << "-" + QString::number(n);
        return true;
    };
    w.Reloj_Timer(1);
    // Each plus is followed by its own minus. The press of clock 1's button is kept even while
    // that same clock is reading.
    EXPECT_EQ(pasos.join(" "), "+1 -1 +2 -2 +1 -1");
}

// The line is 97 characters: 10 for clock and channel, 19 for date and time, 2 blanks, 52 for the
// keys, 3 blanks, 8 for the value and 3 at the end. The keys take 8, 8, 8, 16 and 8 with a blank
// between them.
TEST(Lectura, TheMonitorLine) {
    const QDateTime t(QDate(2024, 2, 1), QTime(14, 5, 9));
    const ClavesLectura k{"ADMIN", "F1", "M1", "P1", "DIAM"};
    const std::array<int, 6> actual{8, 4, 8, 16, 8, 8}, antigua{6, 2, 8, 10, 6, 6};
    const QString l = LineaMonitor(3, 7, t, k, actual, "12.3456789", false);
    ASSERT_EQ(l.size(), 97);
    EXPECT_EQ(l.left(10), "   3/007  ");
    EXPECT_EQ(l.mid(10, 19), "2024/02/01 14:05:09");
    EXPECT_EQ(l.mid(29, 2), "  ");
    EXPECT_EQ(l.mid(31, 52), "ADMIN    F1       M1       P1               DIAM    ");
    EXPECT_EQ(l.mid(83, 11), "   12.34567");   // the value from column 84, its first 8 characters
    EXPECT_EQ(l.mid(94).trimmed(), "");
    // The channel is padded to three digits but not cut, so 1000 makes this part one character
    // longer.
    EXPECT_TRUE(LineaMonitor(10, 1000, t, k, actual, "5", true).startsWith("  10/1000  "));
    // The flag adds the exclamation mark of a rejected value.
    EXPECT_TRUE(LineaMonitor(1, 1, t, k, actual, "5", true).trimmed().endsWith("   5 !"));
    // A blank value shows as six asterisks so that the gap can be seen.
    EXPECT_TRUE(LineaMonitor(1, 1, t, k, actual, "   ", false).trimmed().endsWith("DIAM      ******"));
    // The older catalog's widths move the fields.
    EXPECT_EQ(LineaMonitor(1, 1, t, k, antigua, "5", false).mid(31, 40), "ADMIN  F1     M1       P1         DIAM  ");
    const QString sin = LineaSinCanal(2, 4, "7.5");
    EXPECT_EQ(sin.size(), 97);
    EXPECT_TRUE(sin.startsWith(QString::fromUtf8("   2/004  LabelLee.Procesa no encontró la configuración. 7.5")));
}

// Blanks inside the number are skipped, so "12 5" is 125, and reading stops at the first character
// that does not fit. Text without a number gives 0.
TEST(Lectura, NumbersOfTheCaptureCheckAndTheBoundedBox) {
    for (auto [texto, numero] : {std::pair{"12.5 mm", 12.5}, {"12 5", 125.0}, {"abc", 0.0}, {"", 0.0}, {" -3.25", -3.25}})
        EXPECT_EQ(NumeroLectura(texto), numero) << texto;
    EXPECT_EQ(CapacidadMonitor(6570), 30);
    QString caja;
    const QString linea(97, 'x');
    // Each line ends in its own letter, starting with a, so the start of the box tells which line
    // was dropped.
    for (int i = 0; i < 30; ++i) caja = AgregaLinea(caja, linea.left(96) + QChar('a' + i % 26), 30);
    EXPECT_EQ(caja.count("\r\n"), 30);
    caja = AgregaLinea(caja, QString(97, 'N'), 30);
    EXPECT_EQ(caja.count("\r\n"), 30);
    EXPECT_TRUE(caja.startsWith(linea.left(96) + "b"));   // the oldest went
    EXPECT_TRUE(caja.endsWith(QString(97, 'N') + "\r\n"));
    // With room for no line the old text goes and the new line is still shown.
    EXPECT_EQ(AgregaLinea(caja, "ultima", 0), "ultima\r\n");
}

// LabelLee gets a clock and an entry. The entry leads to the channel number, and the row is found
// by that number: entry 2 is channel 5, which a search by position would miss.
TEST_F(Sondeo, LabelLeeChecksTheLimitsFindsTheChannelByItsNumberAndWrites) {
    Cxp("M1", "P1", "C1", 1, 2);
    Canal(TipoRuteador::Excel, 1, 1, {"libro.xlsx", "Hoja1", "B2"});
    Canal(TipoRuteador::Excel, 5, 1, {"libro.xlsx", "Hoja1", "B5"});   // a gap in the numbers
    ASSERT_TRUE(Arranca(TipoRuteador::Excel));
    k->EnArranque = false;
    TavRuteador w(*k);
    w.Form_Load();
    w.cmdAbre_Click();
    std::vector<Medida> escritas;
    int codigo = 0;
    // Stands in for the writer. It captures `codigo` by reference, so a later change of that
    // variable makes the same function report an error.
    w.GrabaKSTR = [&](const Medida& m) {
        escritas.push_back(m);
        return codigo;
    };
    ui.Limpia();
    struct Caso {
        const char* valor;
        // Both limits belong to the range: 1 and 2 are written, 2.0001 and 0.5 are not. "1.5 mm"
        // is compared as 1.5.
        bool escrita;
    } casos[] = {{"1", true}, {"2", true}, {"2.0001", false}, {"0.5", false}, {"1.5 mm", true}};
    for (const auto& c : casos) {
        const size_t antes = escritas.size();
        w.lblDato->setText(c.valor);
        w.LabelLee(1, 2);   // entry 2 is channel 5
        EXPECT_EQ(escritas.size() - antes, c.escrita ? 1u : 0u) << c.valor;
        const QString ultima = w.TextoGraba().split("\r\n", Qt::SkipEmptyParts).last();
        EXPECT_TRUE(ultima.startsWith("   1/005  ")) << ultima.toStdString();
        EXPECT_EQ(ultima.trimmed().endsWith(" !"), !c.escrita) << ultima.toStdString();
    }
    // One beep for each of the two values outside the limits.
    EXPECT_EQ(std::count_if(ui.Mostrados.begin(), ui.Mostrados.end(),
                            [](const auto& m) { return m.tipo == InteraccionGuion::Tipo::Beep; }),
              2);
    ASSERT_FALSE(escritas.empty());
    // This refers into the vector, which later LabelLee calls make grow, so it may be used only
    // until the next one.
    const auto& m = escritas.back();
    // The writer gets the text as read; the number served only for the check.
    EXPECT_EQ(m.Valor, "1.5 mm");
    EXPECT_EQ(m.Carac, "C1");
    EXPECT_EQ(m.Maqui.trimmed(), "M1");
    EXPECT_TRUE(m.Fecha.isEmpty() && m.Hora.isEmpty());
    EXPECT_EQ(m.DTMP, 300);
    // A key read from the source replaces the row's.
    w.lblMaquina->setText("M9");
    w.lblDato->setText("1.2");
    w.LabelLee(1, 2);
    EXPECT_EQ(escritas.back().Maqui, "M9");
    // The writer's error code is told in the router's timed box.
    codigo = 3;
    // With the label empty the machine is again the row's M1, which is why the path in the message
    // names that folder.
    w.lblMaquina->setText("");
    w.LabelLee(1, 2);
    ASSERT_FALSE(ui.Textos().isEmpty());
    EXPECT_EQ(ui.Mostrados.back().tipo, InteraccionGuion::Tipo::Temporal);
    EXPECT_TRUE(ui.Mostrados.back().texto.startsWith(k->T(1) + ": 5\n" + k->T(10) + " ")) << ui.Mostrados.back().texto.toStdString();
    EXPECT_TRUE(ui.Mostrados.back().texto.endsWith("F1/M1/P1.MDB"));
    // An entry with no channel: the not-found line, nothing written.
    const size_t antes = escritas.size();
    w.LabelLee(1, 9);
    EXPECT_EQ(escritas.size(), antes);
    EXPECT_TRUE(w.TextoGraba().split("\r\n", Qt::SkipEmptyParts).last().contains("LabelLee.Procesa"));
}

// A DDE reply ends in a line end, and the last two characters are cut off both value and key:
// "M7\r\n" gives M7.
TEST_F(Sondeo, TheDdeRoutersRepliesLoseTheirLineEndAndGroupForAnHour) {
    Canal(TipoRuteador::DDE, 1, 1, {"Medidor|Diametro", "R1C1"}, false, "@MAQ");
    ASSERT_TRUE(Arranca(TipoRuteador::DDE));
    k->EnArranque = false;
    TavRuteador w(*k);
    w.Form_Load();
    w.cmdAbre_Click();
    std::vector<Medida> escritas;
    w.GrabaKSTR = [&](const Medida& m) {
        escritas.push_back(m);
        return 0;
    };
    struct Caso {
        const char *dato, *maquina, *valor, *clave;
    } casos[] = {
        {"10.5\r\n", "M7\r\n", "10.5", "M7"},
        // A label shorter than 3 characters holds nothing: the row's own text is taken, even
        // a reference (the writer then finds no such machine).
        {"10.5\r\n", "\r\n", "10.5", "@MAQ"},
    };
    // Both labels are set again for each case, since what one read leaves there would count for
    // the next.
    for (const auto& c : casos) {
        w.lblDato->setText(c.dato);
        w.lblMaquina->setText(c.maquina);
        w.LabelLee(1, 1);
        // Keeps back() from being called on an empty vector.
        ASSERT_FALSE(escritas.empty());
        EXPECT_EQ(escritas.back().Valor, c.valor);
        EXPECT_EQ(escritas.back().Maqui.trimmed(), c.clave);
        // 3600 here against 300 in the Excel router, with the same call.
        EXPECT_EQ(escritas.back().DTMP, 3600);
    }
}
