// The scope of the data-sheet actions: the guards, the captions and the walk from the chosen
// lists through the catalog's links to the sheet files.
#include "repair/ApoyoRepair.h"

#include "core/db/Esquema.h"

#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

struct Ambito : ::testing::Test, test::PlantaRepair {
    Ambito() {
        EXPECT_EQ(Carga(), RepairProc::Arranque::Sigue);
        Hoja("F1/M1/P1.mdb");   // the case of the extension as the main program writes it
        Hoja("F1/M2/P2.MDB");
    }
    void Hoja(const QString& rel) {
        const QString r = p.Ruta("Datos/" + rel);
        QDir().mkpath(QFileInfo(r).path());
        p.Escribe("Datos/" + rel, "x");
    }
    QStringList Camino() {
        ado::Connection c;
        c.Open(Cadena());
        QStringList r;
        for (const HojaAmbito& h : proc->HojasDelAmbito(c)) r << h.Relativa + (h.Existe ? "" : " (no)");
        return r;
    }
};

}  // namespace

TEST_F(Ambito, GuardsInOrderAndCaptionsWithTheirCount) {
    struct Caso {
        QStringList f, m, pr;
        int item;   // of table 26, 0: none
    } casos[] = {
        {{}, {}, {}, 1}, {{}, {"M1"}, {"P1"}, 1}, {{"F1"}, {}, {}, 3}, {{"F1"}, {}, {"P1"}, 3},
        {{"F1"}, {"M1"}, {}, 5}, {{"F1"}, {"M1"}, {"P1"}, 0},
    };
    for (const auto& c : casos) {
        ctx->ListaFormatos = c.f;
        ctx->ListaMaquinas = c.m;
        ctx->ListaProductos = c.pr;
        EXPECT_EQ(proc->FaltaAmbito(), c.item ? ctx->Lang.T(c.item, 26) : QString()) << c.item;
        if (c.item) {
            EXPECT_FALSE(ctx->Lang.T(c.item, 26).isEmpty());
        }
    }
    EXPECT_EQ(RepairProc::RotuloAmbito(ctx->Lang.T(4, 36), {}), ctx->Lang.T(4, 36));
    EXPECT_EQ(RepairProc::RotuloAmbito(ctx->Lang.T(4, 36), {"F1", "F2"}), ctx->Lang.T(4, 36) + " (2)");
}

TEST_F(Ambito, TheWalkGoesThroughTheLinksToTheFiles) {
    struct Caso {
        const char* nombre;
        QStringList f, m, pr;
        QStringList hojas;
    } casos[] = {
        {"all", {"F1"}, {"M1", "M2"}, {"P1", "P2"},
         {"F1/M1/P1.MDB", "F1/M2/P1.MDB (no)", "F1/M1/P2.MDB (no)", "F1/M2/P2.MDB"}},
        {"keys trimmed and case aside", {" f1 "}, {"m2"}, {"p2 "}, {"F1/M2/P2.MDB"}},
        {"a format no longer in the catalog", {"F9", "F1"}, {"M1"}, {"P1"}, {"F1/M1/P1.MDB"}},
        {"the generic key makes no sheet", {"F1"}, {"***", "M1"}, {"***", "P1"}, {"F1/M1/P1.MDB"}},
        {"a product not linked to the format", {"F1"}, {"M1"}, {"P7"}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        ctx->ListaFormatos = c.f;
        ctx->ListaMaquinas = c.m;
        ctx->ListaProductos = c.pr;
        EXPECT_EQ(Camino(), c.hojas);
    }
    // A machine not linked to the product: without its PXM row the sheet is no candidate.
    {
        ado::Connection cn;
        cn.Open(Cadena());
        cn.Execute("DELETE FROM PXM WHERE PXMMAQUI = 'M2' AND PXMPRODU = 'P2'");
    }
    ctx->ListaFormatos = {"F1"};
    ctx->ListaMaquinas = {"M2"};
    ctx->ListaProductos = {"P2"};
    EXPECT_EQ(Camino(), QStringList());
    // The path found on disk is the file's own name.
    ctx->ListaMaquinas = {"M1"};
    ctx->ListaProductos = {"P1"};
    ado::Connection cn;
    cn.Open(Cadena());
    const auto h = proc->HojasDelAmbito(cn);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].Ruta, p.Ruta("Datos/F1/M1/P1.mdb"));
}

TEST_F(Ambito, TheCutDateIsAskedThenConfirmed) {
    const QString mar = QLocale().monthName(3, QLocale::ShortFormat);
    struct Caso {
        const char* nombre;
        std::optional<QString> escrito;   // nullopt: cancelled
        std::optional<Respuesta> respuesta;
        std::optional<QDate> fecha;
        QString ultimo;                   // the last message shown
    } casos[] = {
        {"typed with a time", "2011-03-05 14:30", Respuesta::Yes, QDate(2011, 3, 5), "2011-" + mar + "-5?"},
        {"answered No", "2011-03-05", Respuesta::No, std::nullopt, T69(20)},
        {"no date", "hola", std::nullopt, std::nullopt, "hola " + T69(18)},
        {"cancelled", std::nullopt, std::nullopt, std::nullopt, " " + T69(18)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui.Limpia();
        if (c.escrito) ui.Escribe(*c.escrito);
        else ui.CancelaEntrada();
        if (c.respuesta) ui.Responde(*c.respuesta);
        EXPECT_EQ(proc->PideFechaCorte(), c.fecha);
        ASSERT_GE(ui.Mostrados.size(), 2u);
        EXPECT_EQ(ui.Mostrados[0].texto, T69(17));
        EXPECT_EQ(ui.Mostrados[0].titulo, T69(16));
        EXPECT_TRUE(ui.Mostrados.back().texto.endsWith(c.ultimo)) << ui.Mostrados.back().texto.toStdString();
        if (c.respuesta) {
            EXPECT_EQ(ui.Mostrados[1].texto, T69(19) + " 2011-" + mar + "-5?");
        }
        EXPECT_EQ(ui.Pendientes(), 0u);
    }
}

TEST_F(Ambito, CreaDirMakesOneFolderAndTellsAFailure) {
    EXPECT_TRUE(proc->CreaDir(p.Ruta("Datos/Cut_1/")));
    EXPECT_TRUE(QFileInfo(p.Ruta("Datos/Cut_1")).isDir());
    EXPECT_TRUE(proc->CreaDir(p.Ruta("Datos/Cut_1")));   // already there
    EXPECT_TRUE(ui.Mostrados.empty());
    EXPECT_FALSE(proc->CreaDir(p.Ruta("Datos/no/hay")));   // its parent is missing
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_TRUE(ui.Mostrados[0].texto.startsWith("Repair. CreaDir.\n\n")) << ui.Mostrados[0].texto.toStdString();
    EXPECT_TRUE(ui.Mostrados[0].texto.contains(p.Ruta("Datos/no/hay")));
}

TEST_F(Ambito, TheCutKeepsTheDayItselfAndDeletesOnlyOnceTheCopyIsWhole) {
    const QString hoja = p.Ruta("Datos/F1/M1/P1.mdb");
    QFile::remove(hoja);
    CreaModeloHoja(hoja);
    {
        ado::Connection c;
        c.Open(Cadena(kClave).replace(RutaConf(), hoja));
        c.PonClaveArchivo(kClave);
        c.Execute(SentenciaCreaLog(kJet4, "[Log]"));
        const QDateTime fechas[] = {QDateTime(QDate(2011, 3, 4), QTime(23, 59, 59)), QDateTime(QDate(2011, 3, 5), QTime(0, 0)),
                                    QDateTime(QDate(2011, 3, 5), QTime(14, 30)), QDateTime(QDate(2010, 1, 1), QTime(8, 0))};
        for (const QDateTime& f : fechas) {
            c.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR) VALUES (?, 1, 'ANA')", {f});
            c.Execute("INSERT INTO Log (FECHA, USUARIO, ACCION) VALUES (?, 'ANA', 'x')", {f});
        }
    }
    const QString cadena = Cadena(kClave).replace(RutaConf(), hoja);
    const QString copia = p.Ruta("Datos/Cut_1.MDB");
    EXPECT_EQ(proc->CortaHoja(hoja, copia, QDate(2011, 3, 5)), 4);   // two rows of each table
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    ado::Connection c;
    c.Open(cadena);
    EXPECT_EQ(test::FilasTexto(c, "SELECT FECHA FROM Datos ORDER BY FECHA"),
              (QStringList{"2011-03-05 00:00:00", "2011-03-05 14:30:00"}));
    EXPECT_EQ(test::PrimerValor(c, "SELECT count(*) FROM Log").toInt(), 2);
    c.Close();
    // The copy holds the sheet as it was before.
    ado::Connection k;
    k.Open(Cadena(kClave).replace(RutaConf(), copia));
    EXPECT_EQ(test::PrimerValor(k, "SELECT count(*) FROM Datos").toInt(), 4);
    k.Close();
    // A copy that cannot be made (the name is taken) deletes nothing.
    EXPECT_THROW(proc->CortaHoja(hoja, copia, QDate(2012, 1, 1)), ErrorVB);
    c.Open(cadena);
    EXPECT_EQ(test::PrimerValor(c, "SELECT count(*) FROM Datos").toInt(), 2);
}
