// The repair tool killed at random moments of both data-sheet actions (a fixed seed): every
// sheet still opens with its password, and holds all its rows, or after the cut the rows of
// the cut day and later, renumbered, with every older row in the cut copy.
#include "repair/ApoyoRepair.h"

#include "core/db/Esquema.h"

#include <QDir>
#include <gtest/gtest.h>
#include <random>

using namespace kstr;

namespace {

constexpr int kFilas = 3000;   // per sheet; half of them before the cut day
const QDate kCorte(2011, 3, 5);

struct MuerteHojas : ::testing::Test, test::PlantaRepair {
    MuerteHojas() {
        EXPECT_EQ(Carga(), RepairProc::Arranque::Sigue);
        ctx->ListaFormatos = {"F1"};
        ctx->ListaMaquinas = {"M1", "M2"};
        ctx->ListaProductos = {"P1", "P2"};
    }
    QString Hoja(const QString& rel) const { return p.Ruta("Datos/" + rel); }
    QString CadenaDe(const QString& ruta) const {
        return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ruta + ";Jet OLEDB:Database Password=" + kClave + ";";
    }
    // Both sheets afresh, the cut folders of earlier runs gone.
    void Prepara() {
        for (const QString& n : QDir(p.Ruta("Datos")).entryList({"Cut_*"}, QDir::Dirs)) QDir(p.Ruta("Datos/" + n)).removeRecursively();
        for (const QString& rel : {QString("F1/M1/P1.mdb"), QString("F1/M2/P2.MDB")}) {
            const QString r = Hoja(rel);
            QDir(QFileInfo(r).path()).removeRecursively();
            QDir().mkpath(QFileInfo(r).path());
            CreaModeloHoja(r);
            ado::Connection c;
            c.Open(CadenaDe(r));
            c.PonClaveArchivo(kClave);
            c.Execute(SentenciaCreaLog(kJet4, "[Log]"));
            c.BeginTrans();
            for (int i = 0; i < kFilas; ++i) {
                const QDateTime f(kCorte.addDays(i < kFilas / 2 ? -1 - i % 30 : i % 30), QTime(8, 0));
                c.Execute("INSERT INTO Datos (N, FECHA, TURNO, OPERADOR) VALUES (?, ?, 1, 'ANA')", {kFilas * 2 - i, f});
                c.Execute("INSERT INTO Log (FECHA, USUARIO, ACCION) VALUES (?, 'ANA', 'x')", {f});
            }
            c.CommitTrans();
        }
    }
    void Respuestas(int accion) {
        if (accion == 1) {
            ui.Escribe("2011-03-05");
            ui.Responde(Respuesta::Yes);
        }
    }
    // Runs action `accion` in a child process killed at its progress text number `paso`
    // (0: `microsegundos` after its start).
    void MataEn(int accion, int paso, int microsegundos) {
        test::MataHijo(
            [&](const RepairProc::Aviso& a) {
                Respuestas(accion);
                proc->cmdMttoHD_Click(accion, a);
            },
            paso, microsegundos);
    }
    // Rows of Datos and Log of the sheet, of those the rows before the cut day, and the
    // lowest and highest N.
    std::array<int, 6> Cuentas(const QString& ruta) const {
        ado::Connection c;
        c.Open(CadenaDe(ruta));
        const QVariantList d{QDateTime(kCorte, QTime(0, 0))};
        return {test::PrimerValor(c, "SELECT count(*) FROM Datos").toInt(), test::PrimerValor(c, "SELECT count(*) FROM Log").toInt(),
                test::PrimerValor(c, "SELECT count(*) FROM Datos WHERE FECHA < ?", d).toInt(),
                test::PrimerValor(c, "SELECT count(*) FROM Log WHERE FECHA < ?", d).toInt(),
                test::PrimerValor(c, "SELECT min(N) FROM Datos").toInt(), test::PrimerValor(c, "SELECT max(N) FROM Datos").toInt()};
    }
};

}  // namespace

TEST_F(MuerteHojas, KilledAtRandomEverySheetOpensAndKeepsItsRows) {
    std::mt19937 azar(76);
    std::uniform_int_distribution<int> momento(1000, 400000);
    // Whole as made, whole and renumbered (the repair only), cut and renumbered in one step.
    const std::array<int, 6> entera{kFilas, kFilas, kFilas / 2, kFilas / 2, kFilas + 1, kFilas * 2};
    const std::array<int, 6> renumerada{kFilas, kFilas, kFilas / 2, kFilas / 2, 1, kFilas};
    const std::array<int, 6> cortada{kFilas / 2, kFilas / 2, 0, 0, 1, kFilas / 2};
    for (int accion : {0, 1}) {
        // The progress texts of a run that is not killed.
        Prepara();
        Respuestas(accion);
        int pasos = 0;
        ASSERT_EQ(proc->cmdMttoHD_Click(accion, [&](const QString&) { ++pasos; }), 2);
        std::uniform_int_distribution<int> texto(1, pasos);
        for (int vez = 0; vez < 16; ++vez) {
            const int paso = vez % 2 ? texto(azar) : 0, us = momento(azar);
            SCOPED_TRACE(testing::Message() << "action " << accion << ", killed at text " << paso << " or after " << us
                                            << " us");
            Prepara();
            MataEn(accion, paso, us);
            for (const QString& rel : {QString("F1/M1/P1.mdb"), QString("F1/M2/P2.MDB")}) {
                SCOPED_TRACE(rel.toStdString());
                const QString r = BuscaArchivo(Hoja(rel));
                std::array<int, 6> n{};
                ASSERT_NO_THROW(n = Cuentas(r));
                if (n == entera || (accion == 0 && n == renumerada)) continue;
                // Cut: only allowed once the cut copy holds every row.
                ASSERT_EQ(accion, 1);
                EXPECT_EQ(n, cortada);
                const QStringList cortes = QDir(p.Ruta("Datos")).entryList({"Cut_*"}, QDir::Dirs);
                ASSERT_EQ(cortes.size(), 1);
                EXPECT_EQ(Cuentas(p.Ruta("Datos/" + cortes[0] + "/" + QString(rel).replace(".mdb", ".MDB"))), entera);
            }
        }
    }
}
