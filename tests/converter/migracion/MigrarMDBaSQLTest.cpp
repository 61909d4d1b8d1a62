// The migration of a local installation into a server catalog pair, run for real over the
// SQLite ODBC driver standing in for the server: the configuration tables and every linked
// sheet, compared row by row with the local rows, and the statements the server received.
#include "MigracionPrueba.h"
#include "converter/schema/MigraMDBaSQL.h"
#include "platform/Texto.h"
#include "platform/ado/Recordset.h"
#include "support/ServidorGrabado.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kstr {
namespace {

using test::Dia;

// Every row of a query as text lines, for comparing two databases.
QStringList Filas(ado::Connection& c, const QString& sql) {
    QStringList r;
    ado::Recordset rs;
    rs.Open(sql, c);
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList v;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const QVariant x = rs.Fields(i).Value();
            v << (x.isNull() ? "NULL" : x.typeId() == QMetaType::QDateTime ? x.toDateTime().toString("yyyy-MM-ddThh:mm:ss")
                                                                           : x.toString());
        }
        r << v.join("|");
    }
    return r;
}

// What every case here works with: a folder, the recording server, the scripted dialogs, the
// page's fields and its progress, and the report in the folder.
struct ConServidor : ::testing::Test {
    QString Reporte() const { return test::LeeReporte(reporte.Ruta()); }

    QTemporaryDir dir;
    QString datos;
    test::ServidorGrabado srv;
    InteraccionGuion ui;
    ProgresoGuardado progreso;
    PaginaMigracion p;
    ReporteKvert reporte{dir.path() + "/"};
};

struct Migracion : ConServidor {
    void SetUp() override {
        datos = dir.path() + "/datos/";
        QDir().mkpath(datos);
        test::CreaInstalacionPrueba(datos);

        p = test::PaginaPrueba(dir.path() + "/", datos, srv.Nombre());
        p.txtFecIni = "2000-1-1 00:00:00";
        p.txtFecFin = "2030-12-31 23:59:59";
        p.chkConfi = p.chkDatos = true;
    }
};

TEST_F(Migracion, TheWholeInstallationReachesTheServerRowByRow) {
    ui.Responde(Respuesta::OK);    // the dates
    ui.Responde(Respuesta::Yes);   // create KSTR2012
    ui.Responde(Respuesta::Yes);   // create KSTR2012DATA
    ASSERT_TRUE(MigrarMDBaSQL(p, progreso, reporte, ui));
    ASSERT_GE(ui.Mostrados.size(), 4u);
    EXPECT_EQ(ui.Mostrados[0].texto, "Confirme que las fechas sean correctas:\n\nDel 2000-Jan-1 00:00:00 al 2030-Dec-31 23:59:59");
    EXPECT_EQ(ui.Mostrados[0].titulo, "Migración de MDB a SQL");
    EXPECT_EQ(ui.Mostrados.back().texto, "Process Completed.\n\nPlease check the conversion report at " + p.dirPrograma +
                                             "KvertReport.txt");
    EXPECT_EQ(ui.Mostrados.size(), 4u);
    const QString r = Reporte();
    EXPECT_TRUE(r.contains("MigrarMDBaSQL Started")) << qPrintable(r);
    EXPECT_TRUE(r.contains("MigrarMDBaSQL Finished"));
    EXPECT_FALSE(r.contains("Action:")) << qPrintable(r);
    EXPECT_EQ(progreso.cuantos, "2");
    EXPECT_TRUE(progreso.archivo.endsWith(" FIN"));
    EXPECT_EQ(progreso.registros, "");
    EXPECT_FALSE(progreso.ocupada);
    EXPECT_EQ(progreso.corridas, 1);

    // The sixteen tables, each row as the local one.
    ado::Connection jet, conf, data;
    test::AbreJet(jet, datos + "KSTR2012.MDB");
    srv.Abre(conf, "KSTR2012");
    srv.Abre(data, "KSTR2012DATA");
    for (const QString& t : TablasConfiguracion())
        EXPECT_EQ(Filas(conf, "SELECT * FROM [" + t + "] ORDER BY 1, 2"), Filas(jet, "SELECT * FROM [" + t + "] ORDER BY 1, 2"))
            << qPrintable(t);

    // The linked sheet: rows of the range in (FECHA, N) order with fresh N; audit keeps N;
    // the log without its "Creado" entries; the index FECHA_N.
    EXPECT_EQ(Filas(data, "SELECT N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS, DIAM, COLOR FROM [Datos_F1_M1_P1] ORDER BY N"),
              (QStringList{"1|2012-03-05T08:00:00|1|ANA|NULL|0|10.25|NULL", "2|2012-03-05T08:00:00|1|ANA2|NULL|1|10|NULL",
                           "3|2012-03-05T09:00:00|2|O'Brien|nota \"x\"|0|10.5|AZUL"}));
    EXPECT_EQ(Filas(data, "SELECT N, OPERADOR FROM [Audit_F1_M1_P1]"), QStringList{"41|ANA"});
    EXPECT_EQ(Filas(data, "SELECT USUARIO, ACCION, RAZON FROM [Log_F1_M1_P1]"), QStringList{"ADMIN|Editado|corrige 'x'"});
    EXPECT_EQ(Filas(data, "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='Datos_F1_M1_P1'"),
              QStringList{"Datos_F1_M1_P1_FECHA_N"});
    // The old sheet and the orphan are not there; nothing asked of the generic links.
    EXPECT_FALSE(data.ExisteTabla("Datos_F1_M2_P1"));
    EXPECT_FALSE(data.ExisteTabla("Datos_F1_M3_P1"));
    EXPECT_TRUE(srv.Escritas("CREATE INDEX FECHA_N ON [Datos_F1_M1_P1] ([FECHA], [N])").size() == 1);
    for (const auto& s : srv.sentencias) EXPECT_FALSE(s.escrita.contains("***")) << qPrintable(s.escrita);
}

TEST_F(Migracion, BadInputIsToldAndNothingIsDone) {
    struct Caso {
        const char* nombre;
        std::function<void(PaginaMigracion&)> cambia;
        QString mensaje;
        bool reporte;   // the run marker was written
    } casos[] = {
        {"provider", [](PaginaMigracion& q) { q.cboProvider = "Select one ..."; },
         "ConnStrSql$\nPlease select a valid Provider in the MDB<-->SQL tab!", false},
        {"folder", [&](PaginaMigracion& q) { q.txtMDBRuta = dir.path() + "/nada/"; },
         "Source database not found\r\n" + dir.path() + "/nada/KSTR2012.MDB", true},
        {"date", [](PaginaMigracion& q) { q.txtFecIni = "yyyy-m-d hh:mm:ss"; },
         "La fecha inicial de \"Capturados entre\" no es una fecha: \"yyyy-m-d hh:mm:ss\"", false},
        {"catalog", [](PaginaMigracion& q) { q.txtSQLCatalog = "K]; DROP TABLE CAR; --"; },
         "El nombre de la base de datos no es válido", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        PaginaMigracion q = p;
        c.cambia(q);
        InteraccionGuion u;
        u.Responde(Respuesta::OK);
        QFile::remove(reporte.Ruta());
        srv.Olvida();
        EXPECT_FALSE(MigrarMDBaSQL(q, progreso, reporte, u));
        EXPECT_TRUE(u.Mostro(c.mensaje)) << qPrintable(u.Textos().join("\n---\n"));
        EXPECT_FALSE(u.Mostro("Process Completed."));
        EXPECT_TRUE(srv.sentencias.empty());
        EXPECT_EQ(Reporte().contains("MigrarMDBaSQL Started"), c.reporte);
        EXPECT_FALSE(Reporte().contains("Finished"));
        EXPECT_FALSE(progreso.ocupada);
    }
}

TEST_F(Migracion, DecliningANewCatalogEndsTheRunNotTheProgram) {
    ui.Responde(Respuesta::OK);
    ui.Responde(Respuesta::No);
    EXPECT_FALSE(MigrarMDBaSQL(p, progreso, reporte, ui));
    EXPECT_TRUE(ui.Mostro("/KSTR2012\n\nCreate New Database?"));
    EXPECT_FALSE(ui.Mostro("Process Completed."));
    EXPECT_FALSE(srv.Existe("KSTR2012"));
    EXPECT_FALSE(Reporte().contains("Finished"));
    // The catalog files are not held open by the ended run.
    EXPECT_TRUE(QFile::remove(srv.Catalogo("Master")));
}

TEST_F(Migracion, RowsAlreadyOnTheServerAreAddedAgainOnlyWhenTheUserSays) {
    p.chkDatos = false;
    ui.Responde(Respuesta::Yes);
    ASSERT_TRUE(MigrarMDBaSQL(p, progreso, reporte, ui));
    ado::Connection conf;
    srv.Abre(conf, "KSTR2012");
    const QStringList antes = Filas(conf, "SELECT * FROM ESP");
    ASSERT_EQ(antes.size(), 1);

    // Declined: nothing added.
    ui.Mostrados.clear();
    ui.Responde(Respuesta::No);
    ASSERT_TRUE(MigrarMDBaSQL(p, progreso, reporte, ui));
    EXPECT_EQ(ui.Mostrados.size(), 2u);
    EXPECT_TRUE(ui.Mostro("ya tiene filas y \"Eliminar datos previos\" no está marcado."));
    EXPECT_EQ(Filas(conf, "SELECT * FROM ESP"), antes);
    EXPECT_FALSE(Reporte().contains("Action:"));

    // Agreed: the keyless ESP gets its row twice, each repeated key is refused and counted.
    ui.Mostrados.clear();
    ui.Responde(Respuesta::Yes);
    ASSERT_TRUE(MigrarMDBaSQL(p, progreso, reporte, ui));
    EXPECT_EQ(Filas(conf, "SELECT * FROM ESP").size(), 2);
    const int bloques = int(Reporte().count("Action: Resume Next"));
    EXPECT_EQ(bloques, 2 + 2 + 3 + 1 + 2 + 3);   // CAR, FRM, MAQ, PRO rows; FXP, PXM links
    EXPECT_TRUE(ui.Mostrados.back().texto.contains(QString::number(bloques) + " row(s) refused by the server"));

    // Emptied first with "Eliminar datos previos": the server holds the local rows again.
    ui.Mostrados.clear();
    p.chkDelete = true;
    ASSERT_TRUE(MigrarMDBaSQL(p, progreso, reporte, ui));
    EXPECT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(Filas(conf, "SELECT * FROM ESP"), antes);
    EXPECT_EQ(srv.Escritas("DELETE FROM [ESP]").size(), 1);
}

TEST_F(Migracion, NothingTickedOpensAndClosesTheDatabaseOnly) {
    p.chkConfi = p.chkDatos = false;
    p.txtFecIni = "no es fecha";
    ASSERT_TRUE(MigrarMDBaSQL(p, progreso, reporte, ui));
    EXPECT_TRUE(srv.sentencias.empty());
    EXPECT_TRUE(Reporte().contains("MigrarMDBaSQL Finished"));
    EXPECT_TRUE(ui.Mostro("Process Completed."));
    EXPECT_TRUE(progreso.archivo.endsWith(" FIN"));
}

TEST_F(Migracion, TheOrphanWalkFindsSheetsWithoutTheirLinks) {
    ui.Escribe("2000-1-1 00:00:00");
    ui.Escribe("2030-1-1 00:00:00");
    ui.Responde(Respuesta::Yes);
    ASSERT_TRUE(MigrarHuerfanosMDBaSQL(p, progreso, reporte, ui));
    EXPECT_EQ(progreso.cuantos, "6");   // P1 and *** of F1 on three machines
    ado::Connection data;
    srv.Abre(data, "KSTR2012DATA");
    EXPECT_EQ(Filas(data, "SELECT OPERADOR FROM [Datos_F1_M3_P1]"), QStringList{"HUERFANO"});
    EXPECT_EQ(Filas(data, "SELECT count(*) FROM [Datos_F1_M1_P1]"), QStringList{"3"});
    EXPECT_FALSE(Reporte().contains("Action:")) << qPrintable(Reporte());
    EXPECT_FALSE(srv.Existe("KSTR2012"));
    EXPECT_FALSE(Reporte().contains("MigrarMDBaSQL"));

    // Cancel at the first date: nothing.
    InteraccionGuion u;
    u.CancelaEntrada();
    srv.Olvida();
    EXPECT_FALSE(MigrarHuerfanosMDBaSQL(p, progreso, reporte, u));
    EXPECT_TRUE(srv.sentencias.empty());
}

}  // namespace
}  // namespace kstr

namespace kstr {
namespace {

using test::Dia;

struct Exporta : ConServidor {
    void SetUp() override {
        datos = dir.path() + "/";
        test::CreaHojaPrueba(datos + "F/M/P.mdb");
        QFile(srv.Catalogo("KSTR2012DATA")).open(QIODevice::WriteOnly);
        p = test::PaginaPrueba(datos, datos, srv.Nombre());
        p.FiltroFechas = FiltroFechasMDB(Dia(2000, 1, 1, 0), Dia(2030, 1, 1, 0));
        p.txtFormato = "F", p.txtMaquina = "M", p.txtProceso = "P";
    }
    void Exportar() { ExportarMDBaSQL("DATOS", Dia(2000, 1, 1, 0), {}, p, r, progreso, reporte, ui); }

    CorridaMDBaSQL r;
};

TEST_F(Exporta, EmptyLogAndAuditAreLeftAloneAndTablesAreCreatedOnce) {
    ado::Connection h;
    test::AbreJet(h, datos + "F/M/P.mdb");
    test::AgregaMuestra(h, {Dia(2012, 3, 5, 9), 2, "ANA", QVariant(), 0, 1.0, QVariant()});
    h.Close();
    Exportar();
    EXPECT_EQ(srv.Escritas("CREATE TABLE").size(), 3);
    EXPECT_EQ(srv.Escritas("CREATE TABLE").value(0).left(60),
              QString("CREATE TABLE [Datos_F_M_P] ( [N] INT IDENTITY PRIMARY KEY CLUSTERED, [FECHA]").left(60));
    EXPECT_EQ(srv.Escritas("INSERT INTO [Log_").size() + srv.Escritas("INSERT INTO [Audit_").size(), 0);

    // Again with "Eliminar datos previos": no CREATE, Datos_ emptied and filled, the empty
    // Log_ and Audit_ neither emptied nor filled.
    srv.Olvida();
    p.chkDelete = true;
    Exportar();
    EXPECT_TRUE(srv.Escritas("CREATE").isEmpty());
    EXPECT_EQ(srv.Escritas("DELETE"), QStringList{"DELETE FROM [Datos_F_M_P]"});
    ado::Connection data;
    srv.Abre(data, "KSTR2012DATA");
    ado::Recordset rs;
    rs.Open("SELECT count(*) AS C FROM [Datos_F_M_P]", data);
    EXPECT_EQ(rs.Value("C").toInt(), 1);
    EXPECT_FALSE(QFile::exists(reporte.Ruta()));
}

TEST_F(Exporta, ASheetWithoutItsSampleTableGetsLogAndAuditOnSqlAnywhereOnly) {
    ado::Connection h;
    test::AbreJet(h, datos + "F/M/P.mdb");
    h.Execute("DROP TABLE [Datos]");
    h.Close();
    Exportar();
    EXPECT_TRUE(srv.Escritas("CREATE").isEmpty());
    srv.Olvida();
    p.cboProvider = kProveedorSybase;
    Exportar();
    const QStringList crea = srv.Escritas("CREATE");
    ASSERT_EQ(crea.size(), 2);
    EXPECT_TRUE(crea[0].startsWith("CREATE TABLE [Log_F_M_P] ([FECHA] DATETIME, [USUARIO] VARCHAR(10)"));
    EXPECT_TRUE(crea[1].startsWith("CREATE TABLE [Audit_F_M_P] ( [N] INT NOT NULL,[FECHA]"));
}

}  // namespace
}  // namespace kstr
