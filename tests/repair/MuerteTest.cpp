// The repair tool killed during each of its actions: the configuration database still opens
// with its password and holds all its rows.
#include "repair/ApoyoRepair.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

struct Muerte : ::testing::Test, test::PlantaRepair {
    // Runs button `boton` in a child process that is killed at its progress text number
    // `paso` (0: at a moment `microsegundos` after its start); true when it was killed.
    bool MataEn(int boton, int paso, int microsegundos) {
        return test::MataHijo([&](const RepairProc::Aviso& a) { proc->cmdRepar_Click(boton, a); }, paso, microsegundos);
    }
};

}  // namespace

TEST_F(Muerte, KilledDuringEachActionTheDatabaseStaysWhole) {
    ASSERT_EQ(Carga(), RepairProc::Arranque::Sigue);
    {
        ado::Connection c;
        c.Open(Cadena());
        c.BeginTrans();
        for (int i = 0; i < 3000; ++i)
            c.Execute("INSERT INTO TEX (TEXCLAVE, TEXLIN01) VALUES (?, ?)", {QString("T%1").arg(i), QString(120, 'y')});
        c.CommitTrans();
    }
    const QStringList antes = test::Contenido(Cadena());
    // The progress texts of each button, counted on a run that is not killed.
    const int pasos[] = {0, 5, 21, 21};
    int muertes = 0;
    for (int boton : {1, 2, 3}) {
        for (int paso = 1; paso <= pasos[boton]; ++paso) {
            SCOPED_TRACE(testing::Message() << "button " << boton << ", killed at text " << paso);
            EXPECT_TRUE(MataEn(boton, paso, 0));
            ++muertes;
            EXPECT_EQ(test::Contenido(Cadena()), antes);
        }
        for (int us : {2000, 8000, 20000, 50000}) {
            SCOPED_TRACE(testing::Message() << "button " << boton << ", killed after " << us << " us");
            MataEn(boton, 0, us);
            EXPECT_EQ(test::Contenido(Cadena()), antes);
        }
    }
    EXPECT_GT(muertes, 0);
    // And the tool's next run works on what was left.
    ui.Limpia();
    QStringList vistos;
    proc->cmdRepar_Click(3, [&](const QString& t) { vistos << t; });
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(test::Contenido(Cadena()), antes);
}
