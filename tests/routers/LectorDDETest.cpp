// The DDE router's reader against the suite's item server run for real: what it takes while
// the control item is empty, the "C" it pokes, the keys from further items, and a failing
// pass that stops its clock where the user sees it.
#include "routers/ApoyoLectores.h"
#include "routers/LectorDDE.h"
#include "support/ServidorItems.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

struct LeeDDE : ::testing::Test, test::PlantaLectores {
    LeeDDE() : PlantaLectores(TipoRuteador::DDE) {}
    void Dde(int puerto, const QString& item, bool cocap, const QString& maqui = "M1", const QString& carac = "DIAM") {
        Canal(puerto, {"PLC|Linea1", item}, cocap, maqui, "F1", carac);
    }
    // Every value the window hands to its writer, with its grouping window.
    void RegistraGrabaciones(TavRuteador& w) {
        const auto graba = w.GrabaKSTR;
        w.GrabaKSTR = [this, graba](const Medida& m) {
            dtmp.push_back(m.DTMP);
            return graba(m);
        };
    }
    QString Control(const QString& item) {
        dde::Conversacion c;
        c.Inicia("PLC|Linea1C");
        return c.Pide(item);
    }
    test::ServidorItems servidor{"PLC"};
    std::vector<double> dtmp;
};

}  // namespace

TEST_F(LeeDDE, TakesAValueWhileItsControlItemIsEmptyAndPokesTheMark) {
    ASSERT_TRUE(servidor.Arranca({"Linea1\tValor\t12.5", "Linea1\tMAQ", "Linea1\tOtro\t8", "Linea1\tBlanco\t   ",
                                  "Linea1\tV4\t3", "Linea1\tMQ2\tM2", "Linea1C\tValorC",
                                  "Linea1C\tOtroC\tXYZ", "Linea1C\tBlancoC"}));
    Dde(1, "Valor", true);
    Dde(2, "Otro", true);             // a control item of three characters or more: not read
    Dde(3, "Blanco", true);           // blanks: nothing handed on, nothing poked
    Dde(4, "V4", false, "@MQ2");      // the machine key from an item
    Dde(5, "V4", false, "@MAQ");      // a key item that answers empty: the channel's own, "@MAQ"
    auto w = Ventana();
    RegistraGrabaciones(*w);
    EXPECT_TRUE(LeeRelojDDE(*w, *k, 1));
    // The writer finds no machine folder "@MAQ"; the box waits for the user.
    ASSERT_EQ(ui.Textos().size(), 1) << ui.Textos().join("\n").toStdString();
    EXPECT_EQ(ui.Textos()[0], k->T(1) + ": 5\n" + k->T(9) + " " + p.Dir() + "F1/@MAQ");
    EXPECT_EQ(ui.Mostrados[0].tipo, InteraccionGuion::Tipo::Mensaje);
    EXPECT_EQ(Hoja("M1"), QStringList({"12.5"}));
    EXPECT_EQ(Hoja("M2"), QStringList({"3"}));
    EXPECT_EQ(dtmp, std::vector<double>(3, 3600.0));
    EXPECT_EQ(servidor.Pokes(), QStringList({"Linea1C ValorC C"}));
    EXPECT_EQ(Control("ValorC"), "C\r\n");
    EXPECT_EQ(Control("BlancoC"), "\r\n");
    // The next pass: the control reply is "C" CR LF, the channel is left alone.
    EXPECT_TRUE(LeeRelojDDE(*w, *k, 1));
    EXPECT_EQ(Hoja("M1"), QStringList({"12.5"}));
    EXPECT_EQ(Hoja("M2"), QStringList({"3", "3"}));
    // The plant's program puts a new value and empties the control item.
    ASSERT_TRUE(servidor.Pon("Linea1", "Valor", "13"));
    ASSERT_TRUE(servidor.Pon("Linea1C", "ValorC", ""));
    EXPECT_TRUE(LeeRelojDDE(*w, *k, 1));
    EXPECT_EQ(Hoja("M1"), QStringList({"12.5", "13"}));
    EXPECT_EQ(Hoja("M2").size(), 3);
    EXPECT_EQ(servidor.Pokes().size(), 2);
}

TEST_F(LeeDDE, AServerDownStopsTheClockWhereTheUserSeesItUntilItRunsAgain) {
    Dde(1, "Valor", true);
    auto w = Ventana();
    ASSERT_TRUE(w->Reloj[1]->isActive());
    w->bReloj_Click(1);
    QStringList t = ui.Textos();
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(ui.Mostrados[0].tipo, InteraccionGuion::Tipo::Mensaje);   // waits for the user
    EXPECT_TRUE(t[0].startsWith("TavDDE. bReloj_Click 1 " + k->T(13) + " 1\nLinkTopics: PLC|Linea1, PLC|Linea1C\n"
                                "LinkItems: Valor, ValorC\n\n282 "))
        << t[0].toStdString();
    EXPECT_FALSE(w->Reloj[1]->isActive());
    EXPECT_EQ(w->bReloj[1]->text(), "1!");
    EXPECT_EQ(w->bReloj[1]->toolTip(), k->T(40));
    ASSERT_FALSE(Monitor(*w).isEmpty());
    EXPECT_TRUE(Monitor(*w).last().startsWith("   1/001  " + k->T(40))) << Monitor(*w).last().toStdString();
    // The same failure again in this run: the monitor says it, no second box.
    w->bReloj_Click(1);
    EXPECT_EQ(ui.Textos().size(), 1);
    EXPECT_EQ(Monitor(*w).size(), 2);
    EXPECT_FALSE(w->Reloj[1]->isActive());
    // The server is up: the clock's button runs it again and its timer goes on.
    ASSERT_TRUE(servidor.Arranca({"Linea1\tValor\t4", "Linea1C\tValorC"}));
    w->bReloj_Click(1);
    EXPECT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(w->Reloj[1]->isActive());
    EXPECT_EQ(w->bReloj[1]->text(), "1");
    EXPECT_EQ(Hoja("M1"), QStringList({"4"}));
    // Down again: stopped; stopping and starting polling runs it again and tells anew.
    servidor.Para();
    w->bReloj_Click(1);
    EXPECT_FALSE(w->Reloj[1]->isActive());
    w->cmdAbre_Click();
    w->cmdAbre_Click();
    EXPECT_TRUE(w->Reloj[1]->isActive());
    EXPECT_EQ(w->bReloj[1]->text(), "1");
    w->bReloj_Click(1);
    EXPECT_EQ(ui.Textos().size(), 2);
}

TEST_F(LeeDDE, AValueThatWasNotStoredIsNotMarkedAndThePassEnds) {
    ASSERT_TRUE(servidor.Arranca({"Linea1\tValor\t5", "Linea1C\tValorC", "Linea1\tV2\t6"}));
    Dde(1, "Valor", true, "M1", "NADA");   // the sheet has no such column
    Dde(2, "V2", false);
    auto w = Ventana();
    EXPECT_FALSE(LeeRelojDDE(*w, *k, 1));
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].contains(" 1\nLinkTopics: ")) << ui.Textos()[0].toStdString();
    EXPECT_TRUE(servidor.Pokes().isEmpty());
    EXPECT_EQ(Control("ValorC"), "\r\n");
    EXPECT_TRUE(Hoja("M1").isEmpty());   // the channel after it was not read
}
