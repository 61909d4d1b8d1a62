// The migration from a server catalog pair back into Jet files, for real over unixODBC with
// the SQLite driver standing in for the server: the configuration, new and existing sheets,
// the analysis kinds of new columns, and what a run does with bad input.
#include "converter/schema/ExportaSQLaMDB.h"
#include "converter/schema/MigraSQLaMDB.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"
#include "tests/support/ConsultaPrueba.h"
#include "tests/support/ServidorGrabado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <tuple>
#include <gtest/gtest.h>

namespace kstr {
namespace {

using test::FilasTexto;
using test::PrimerValor;

// Reads the bytes as Latin-1. A file that cannot be opened gives an empty string, so a check that
// some text is absent would pass on a missing report; such a check needs a partner for text that
// must be there.
QString Lee(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// A server with the configuration catalog KSTR2012 and its data catalog KSTR2012DATA, and a
// local plant folder with an empty 2012 database.
class ServidorPrueba {
public:
    ServidorPrueba() {
        // Both server catalogs and the local database are created before they are used: the two
        // connections opened here stay open for the whole test, so a test can change server rows
        // between runs.
        CreaBaseConfiguracion(srv.Catalogo("KSTR2012"), QString());
        ado::CreaBaseArchivo(srv.Catalogo("KSTR2012DATA"), QString());
        conf.Open(ConnStrJET(srv.Catalogo("KSTR2012"), QString()));
        datos.Open(ConnStrJET(srv.Catalogo("KSTR2012DATA"), QString()));
        QDir().mkpath(local.path());
        // The local database carries the same password as txtMDBPass below. A test that changes
        // one must change the other, or the run can no longer open its destination.
        CreaBaseConfiguracion(local.path() + "/KSTR2012.MDB", "clave");
        pg.dirPrograma = prog.path() + "/";
        pg.txtMDBRuta = local.path();
        pg.txtMDBPass = "clave";
        pg.cboProvider = "SQLSERVER";
        pg.servidor = {srv.Nombre(), "kestrion", "pw"};
        // The page names just the configuration catalog; the data catalog KSTR2012DATA is not
        // given anywhere on it.
        pg.txtSQLCatalog = "KSTR2012";
        pg.txtFecha = "yyyy-mm-dd hh:mm:ss";
        // Wide enough for the sample dates used here (2001 to 2003), so rows drop out by date just
        // in the test that narrows the range.
        pg.txtFecIni = "2000-01-01 00:00:00";
        pg.txtFecFin = "2030-01-01 00:00:00";
        pg.direccion = DireccionMigracion::SQLaMDB;
    }

    // A plant on the server: format F1 (DIAM V, COLOR text 14), products P1 and P2 on
    // machines M1 and M2, the generic keys linked too.
    void Planta() {
        for (const char* k : {"DIAM", "COLOR"}) conf.Execute("INSERT INTO CAR (CARCLAVE) VALUES (?)", {k});
        conf.Execute("INSERT INTO FRM (FRMCLAVE) VALUES ('F1')");
        conf.Execute("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES ('F1', 'DIAM', 1, 1)");
        // CXFANCHO 2 is what becomes TEXT(14) in a new sheet. DIAM has 1 above and still gets
        // TEXT(14) when it is made a text column.
        conf.Execute("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES ('F1', 'COLOR', 2, 2)");
        for (const char* p : {"P1", "P2", "***"}) conf.Execute("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES (?, 'F1')", {p});
        // Two products by three machines give six PXM rows, the count the configuration test
        // expects. The sheets visited are four, since the '***' keys stand for no sheet of their
        // own.
        for (const char* p : {"P1", "P2"})
            for (const char* m : {"M1", "M2", "***"})
                conf.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES (?, ?)", {m, p});
        // This row holds for P1 on any machine, so DIAM is numeric in P1's sheets. The next one is
        // tied to M1 and must not reach P2 on M2. COLOR has no row at all, which tests the default
        // kind.
        conf.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI) VALUES ('***', 'P1', 'DIAM', 'V')");
        conf.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI) VALUES ('M1', 'P2', 'DIAM', 'A')");
    }
    // The three tables of a server sheet with `n` samples a day apart from 2001-01-01 08:00:01.
    void Hoja(const QString& sufijo, int n, bool logAudit = true) {
        datos.Execute("CREATE TABLE [Datos_" + sufijo +
                      "] ([N] INTEGER PRIMARY KEY, [FECHA] DATETIME NOT NULL, [TURNO] SMALLINT NOT NULL, "
                      "[OPERADOR] NVARCHAR(10) NOT NULL, [BITACORA] NVARCHAR(2000), [FLAGS] SMALLINT, [DIAM] FLOAT, "
                      "[COLOR] NVARCHAR(14))");
        // Server numbers run 10, 20, 30 while a new sheet counts 1, 2, 3, so a copied N would
        // show. Row 1 has quotes of both sorts in its note, row 2 a null COLOR. As i is also the
        // day of January, n must not pass 31.
        for (int i = 1; i <= n; ++i)
            datos.Execute("INSERT INTO [Datos_" + sufijo + "] VALUES (?, ?, 1, 'OP', ?, 0, ?, ?)",
                          {i * 10, QDateTime(QDate(2001, 1, i), QTime(8, 0, 1)),
                           i == 1 ? QVariant("O'Brien \"x\"") : QVariant(), i * 1.5, i == 2 ? QVariant() : QVariant("rojo")});
        // Stopping here leaves a sheet with samples but no Log_ or Audit_ table, a case the run
        // has to accept.
        if (!logAudit) return;
        datos.Execute("CREATE TABLE [Log_" + sufijo +
                      "] ([FECHA] DATETIME NOT NULL, [USUARIO] NVARCHAR(10), [ACCION] NVARCHAR(250), [RAZON] NVARCHAR(250))");
        datos.Execute("INSERT INTO [Log_" + sufijo + "] VALUES ('2001-02-03 04:05:06', 'ADMIN', 'Creado', NULL)");
        datos.Execute("CREATE TABLE [Audit_" + sufijo +
                      "] ([N] INTEGER, [FECHA] DATETIME NOT NULL, [TURNO] SMALLINT NOT NULL, [OPERADOR] NVARCHAR(10) NOT "
                      "NULL, [BITACORA] NVARCHAR(2000), [FLAGS] SMALLINT, [DIAM] FLOAT, [COLOR] NVARCHAR(14))");
        // Audit rows keep their number, unlike samples: this 7 is read back as 7.
        datos.Execute("INSERT INTO [Audit_" + sufijo + "] VALUES (7, '2001-01-05 10:00:00', 2, 'OP', NULL, 1, 3.25, 'azul')");
    }
    // The tests also compare this path with the text of messages and reports, so it must be
    // spelled as the run spells it, with forward slashes.
    QString Sheet(const QString& rel) const { return local.path() + "/" + rel; }

    // Members are destroyed from last to first, so the connections go before the folders and the
    // recording server they depend on. Keep srv ahead of conf and datos.
    test::ServidorGrabado srv;
    QTemporaryDir local, prog;
    ado::Connection conf, datos;
    PaginaMigracion pg;
    ProgresoGuardado progreso;
    // With no answer scripted, the date confirmation lets the run go on; tests that need another
    // reply queue it with Responde.
    InteraccionGuion ui;
};

TEST(MigraSQLaMDB, NewSheetsGetTheServerRowsAndTheirColumnsKinds) {
    ServidorPrueba s;
    s.Planta();
    // Of the four sheets the plant allows, two get server tables: P1 on M1 complete, P2 on M2
    // without log and audit. The other two must leave nothing on disk.
    s.Hoja("F1_M1_P1", 3);
    s.Hoja("F1_M2_P2", 1, false);
    s.pg.chkDatos = true;
    const ReporteKvert rep(s.pg.dirPrograma);
    ASSERT_TRUE(MigrarSQLaMDB(s.pg, s.progreso, rep, s.ui)) << s.ui.Textos().join("\n").toStdString();
    EXPECT_EQ("4", s.progreso.cuantos) << "every (format, product, machine), with or without server tables";
    EXPECT_TRUE(s.progreso.archivo.endsWith(" FIN"));
    ASSERT_TRUE(QFileInfo::exists(s.Sheet("F1/M1/P1.mdb"))) << Lee(rep.Ruta()).toStdString();
    ado::Connection h;
    h.Open(ConnStrJET(s.Sheet("F1/M1/P1.mdb"), "clave"));
    // Nulls read back as empty text: the notes of rows 2 and 3 and the COLOR of row 2. DIAM is i *
    // 1.5, so row 2 shows 3.
    EXPECT_EQ("1|2001-01-01 08:00:01|1|OP|O'Brien \"x\"|0|1.5|rojo\n2|2001-01-02 08:00:01|1|OP||0|3|\n"
              "3|2001-01-03 08:00:01|1|OP||0|4.5|rojo",
              FilasTexto(h, "SELECT N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS, DIAM, COLOR FROM Datos ORDER BY N").join("\n"));
    EXPECT_EQ(QStringList({"2001-02-03 04:05:06|ADMIN|Creado|"}), FilasTexto(h, "SELECT * FROM Log"));
    EXPECT_EQ(QStringList({"7|2001-01-05 10:00:00|2|OP||1|3.25|azul"}),
              FilasTexto(h, "SELECT N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS, DIAM, COLOR FROM Audit"));
    QString tipos;
    for (const auto& c : h.Columnas("Datos")) tipos += c.nombre + ":" + c.declarado + " ";
    EXPECT_TRUE(tipos.contains("DIAM:DOUBLE")) << tipos.toStdString();   // V from (P1, ***)
    EXPECT_TRUE(tipos.contains("COLOR:TEXT(14)")) << tipos.toStdString();   // no CXP row: L, a text of 14
    // The same connection object is opened on another sheet next, so it is closed first.
    h.Close();
    // P2 on M2: DIAM has only a row for M1, so it is a text column (at least 14 wide).
    h.Open(ConnStrJET(s.Sheet("F1/M2/P2.mdb"), "clave"));
    tipos.clear();
    for (const auto& c : h.Columnas("Datos")) tipos += c.nombre + ":" + c.declarado + " ";
    EXPECT_TRUE(tipos.contains("DIAM:TEXT(14)")) << tipos.toStdString();
    h.Close();
    // No server sample table: no folder, no file, nothing said.
    EXPECT_FALSE(QFileInfo::exists(s.Sheet("F1/M2/P1.mdb")));
    EXPECT_FALSE(QFileInfo::exists(s.Sheet("F1/M1/P2.mdb")));
    EXPECT_TRUE(s.ui.Mostrados.size() == 1) << s.ui.Textos().join("\n").toStdString();   // the date confirmation
}


// The sheet P1 on M1 made once by a run, then the server's tables changed.
struct HojaExistente : ServidorPrueba {
    HojaExistente() {
        Planta();
        Hoja("F1_M1_P1", 2);
        pg.chkDatos = true;
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and does not
        // compile in a constructor.
        EXPECT_TRUE(MigrarSQLaMDB(pg, progreso, rep, ui));
        // The server's log and audit now differ from what the first run copied (ADMIN to JUAN, N 7
        // to 9), so a later run that replaces these tables can be told from one that keeps them.
        // The samples are unchanged.
        datos.Execute("DELETE FROM [Log_F1_M1_P1]");
        datos.Execute("INSERT INTO [Log_F1_M1_P1] VALUES ('2002-02-02 02:02:02', 'JUAN', 'Borrado', 'x')");
        datos.Execute("UPDATE [Audit_F1_M1_P1] SET N = 9");
        // Drops the first run's messages, so that tests count from zero.
        ui.Limpia();
    }
    // Opens the sheet afresh on each call and lets go of it on return, so no connection is held
    // while a later run writes the file. A name other than Datos or Log reads Audit.
    QStringList Filas(const QString& tabla) {
        ado::Connection h;
        h.Open(ConnStrJET(Sheet("F1/M1/P1.mdb"), "clave"));
        return FilasTexto(h, tabla == "Datos" ? "SELECT N, FECHA FROM Datos ORDER BY N"
                                              : tabla == "Log" ? "SELECT * FROM Log" : "SELECT N, FECHA FROM Audit");
    }
    // Initialized after the base class has set pg.dirPrograma and before the constructor body
    // makes its first run, which needs it.
    ReporteKvert rep{pg.dirPrograma};
};

TEST(MigraSQLaMDB, AnExistingSheetAsksBeforeItsSamplesAreAddedAgain) {
    HojaExistente s;
    // Answers are used up in the order they are queued, so they must follow the order of the
    // questions: dates first, then the sheet.
    s.ui.Responde(Respuesta::OK);    // the dates
    s.ui.Responde(Respuesta::Yes);   // add to the rows there
    ASSERT_TRUE(MigrarSQLaMDB(s.pg, s.progreso, s.rep, s.ui));
    EXPECT_TRUE(s.ui.Mostro("El destino ya tiene datos:\n" + s.Sheet("F1/M1/P1.mdb")));
    // The same two samples are added a second time, with no check for repeated dates, and
    // numbering goes on from 2 to 3 and 4.
    EXPECT_EQ(QStringList({"1|2001-01-01 08:00:01", "2|2001-01-02 08:00:01", "3|2001-01-01 08:00:01", "4|2001-01-02 08:00:01"}),
              s.Filas("Datos"));
    EXPECT_EQ(QStringList({"2002-02-02 02:02:02|JUAN|Borrado|x"}), s.Filas("Log")) << "replaced whole";
    EXPECT_EQ(QStringList({"9|2001-01-05 10:00:00"}), s.Filas("Audit")) << "replaced whole";

    // Declined: the sheet stays as it was, the question comes once per run.
    s.Hoja("F1_M2_P1", 1);
    const QStringList antes = s.Filas("Datos");
    s.ui.Limpia();
    s.ui.Responde(Respuesta::OK);
    s.ui.Responde(Respuesta::No);
    ASSERT_TRUE(MigrarSQLaMDB(s.pg, s.progreso, s.rep, s.ui));
    EXPECT_EQ(antes, s.Filas("Datos"));
    // The date confirmation and one question about existing data.
    EXPECT_EQ(2, s.ui.Textos().size());
    EXPECT_TRUE(QFileInfo::exists(s.Sheet("F1/M2/P1.mdb"))) << "a new sheet is made all the same";
}

TEST(MigraSQLaMDB, ClearingFirstAndAServerWithoutLog) {
    HojaExistente s;
    // With the previous data cleared there is nothing to add to, so the question of the test above
    // does not come up and the date confirmation is the sole message.
    s.pg.chkDelete = true;
    s.datos.Execute("DROP TABLE [Log_F1_M1_P1]");
    ASSERT_TRUE(MigrarSQLaMDB(s.pg, s.progreso, s.rep, s.ui));
    EXPECT_EQ(1, s.ui.Textos().size()) << "nothing asked with Eliminar datos previos";
    // Rows 1 and 2 are gone, yet the new ones are 3 and 4: clearing does not start the numbering
    // over.
    EXPECT_EQ(QStringList({"3|2001-01-01 08:00:01", "4|2001-01-02 08:00:01"}), s.Filas("Datos"));
    EXPECT_EQ(QStringList({"2001-02-03 04:05:06|ADMIN|Creado|"}), s.Filas("Log")) << "no server Log_: kept";
    EXPECT_EQ(QStringList({"9|2001-01-05 10:00:00"}), s.Filas("Audit"));
}

TEST(MigraSQLaMDB, AFailedSheetCopyLeavesTheSheetAsItWas) {
    HojaExistente s;
    // Clearing is what makes this test tell: without a rollback the sheet would be left empty, not
    // just short of the new rows.
    s.pg.chkDelete = true;
    // A server column the sheet lacks: the copy of the samples fails after the rows were emptied.
    s.datos.Execute("ALTER TABLE [Datos_F1_M1_P1] ADD [EXTRA] FLOAT");
    const QStringList antes = s.Filas("Datos"), log = s.Filas("Log");
    // Guards the comparison below, which would also hold between two empty lists.
    ASSERT_EQ(2u, antes.size());
    // One failed sheet does not fail the run; the trouble is looked for in the report instead.
    EXPECT_TRUE(MigrarSQLaMDB(s.pg, s.progreso, s.rep, s.ui));
    EXPECT_EQ(antes, s.Filas("Datos"));
    // The server's log says JUAN by now and the sheet's still says ADMIN, so a log replaced before
    // the failure would show here.
    EXPECT_EQ(log, s.Filas("Log"));
    const QString r = Lee(s.rep.Ruta());
    EXPECT_TRUE(r.contains("Conver. CopyTabla.")) << "the row copy's block";
    EXPECT_TRUE(r.contains(s.Sheet("F1/M1/P1.mdb"))) << r.toStdString();
}

TEST(MigraSQLaMDB, TheDateRangeSelectsTheServerSamples) {
    ServidorPrueba s;
    s.Planta();
    s.Hoja("F1_M1_P1", 5);
    s.pg.chkDatos = true;
    // Samples lie at 08:00:01 on January 1 to 5. The start equals the second one to the second and
    // is inclusive. The end has no time and means midnight, so the sample of January 4 falls
    // outside and two remain, those of January 2 and 3.
    s.pg.txtFecIni = "2001-01-02 08:00:01";
    s.pg.txtFecFin = "2001-01-04";
    const ReporteKvert rep(s.pg.dirPrograma);
    ASSERT_TRUE(MigrarSQLaMDB(s.pg, s.progreso, rep, s.ui));
    // The run leaves its filter on the page, with the missing time filled in as 00:00:00.
    EXPECT_EQ("Fecha >= '2001-01-02 08:00:01' and Fecha <= '2001-01-04 00:00:00'", s.pg.FiltroFechas);
    ASSERT_FALSE(s.ui.Mostrados.empty());
    EXPECT_EQ("Confirme que las fechas sean correctas:\n\nDel 2001-Jan-2 08:00:01 al 2001-Jan-4 00:00:00",
              s.ui.Mostrados[0].texto);
    EXPECT_EQ("Migración de SQL Server a MDB", s.ui.Mostrados[0].titulo);
    ado::Connection h;
    h.Open(ConnStrJET(s.Sheet("F1/M1/P1.mdb"), "clave"));
    EXPECT_EQ(QStringList({"1|2001-01-02 08:00:01", "2|2001-01-03 08:00:01"}), FilasTexto(h, "SELECT N, FECHA FROM Datos ORDER BY N"));
}

TEST(MigraSQLaMDB, TheConfigurationIntoTheLocalDatabase) {
    ServidorPrueba s;
    s.Planta();
    // The doubled quote is one apostrophe in the stored value, which must survive the copy.
    s.conf.Execute("INSERT INTO USU (USUCLAVE, USUDESCR) VALUES ('JUAN', 'Juan O''Brien')");
    s.pg.chkConfi = true;
    const ReporteKvert rep(s.pg.dirPrograma);
    ASSERT_TRUE(MigrarSQLaMDB(s.pg, s.progreso, rep, s.ui)) << s.ui.Textos().join("\n").toStdString();
    EXPECT_TRUE(s.ui.Textos().isEmpty()) << "no dates asked without sample data";
    ado::Connection l;
    l.Open(ConnStrJET(s.Sheet("KSTR2012.MDB"), "clave"));
    EXPECT_EQ(QStringList({"JUAN|Juan O'Brien"}), FilasTexto(l, "SELECT USUCLAVE, USUDESCR FROM USU"));
    EXPECT_EQ(6, PrimerValor(l, "SELECT COUNT(*) FROM PXM").toInt());
    // Comparing whole rows also checks that null and default columns arrive alike and in the same
    // column order.
    EXPECT_EQ(FilasTexto(s.conf, "SELECT * FROM CXP ORDER BY CXPMAQUI, CXPPRODU"),
              FilasTexto(l, "SELECT * FROM CXP ORDER BY CXPMAQUI, CXPPRODU"));
    // Lets go of the local database before the second run writes to it.
    l.Close();
    EXPECT_FALSE(QFileInfo::exists(s.Sheet("F1"))) << "no sheet visited";

    // A second run over the rows there asks first; declined, nothing is added.
    s.ui.Responde(Respuesta::No);
    // Declining is no failure: the run still answers true, and the six PXM rows counted below
    // would be twelve had they been added.
    ASSERT_TRUE(MigrarSQLaMDB(s.pg, s.progreso, rep, s.ui));
    EXPECT_TRUE(s.ui.Mostro("El destino ya tiene datos:"));
    l.Open(ConnStrJET(s.Sheet("KSTR2012.MDB"), "clave"));
    EXPECT_EQ(6, PrimerValor(l, "SELECT COUNT(*) FROM PXM").toInt());
}

TEST(MigraSQLaMDB, WhatTheExportRefuses) {
    ServidorPrueba s;
    s.Planta();
    s.Hoja("F1_M1_P1", 1);
    const ReporteKvert rep(s.pg.dirPrograma);
    EstadoSQLaMDB st(s.pg, s.progreso, rep, s.ui);
    // The export is called directly here, without MigrarSQLaMDB, so the test itself opens the
    // server connection and puts the sheet's three keys on the page.
    st.cnConfSQL.Open(ConnStrSQL("SQLSERVER", s.pg.servidor, "KSTR2012", s.ui));
    s.pg.txtFormato = "F1", s.pg.txtMaquina = "M1", s.pg.txtProceso = "P1";
    // The table name has to match exactly: lower case, an empty name and a trailing blank are each
    // refused with false, and neither a file nor a message results.
    for (const char* t : {"conf", "datos", "", "CONF "}) EXPECT_FALSE(ExportarSQLaMDB(t, st)) << t;
    EXPECT_FALSE(QFileInfo::exists(s.Sheet("F1")));
    EXPECT_TRUE(s.ui.Mostrados.empty());

    QFile::remove(s.Sheet("KSTR2012.MDB"));
    // A missing destination is handled differently from a bad name: the user gets a critical
    // message, the answer is still true, and the database is not created.
    EXPECT_TRUE(ExportarSQLaMDB("CONF", st));
    ASSERT_EQ(1u, s.ui.Mostrados.size());
    EXPECT_EQ("Destination database not found\r\n" + s.Sheet("KSTR2012.MDB"), s.ui.Mostrados[0].texto);
    EXPECT_EQ(mb::Critical, s.ui.Mostrados[0].estilo);
    EXPECT_FALSE(QFileInfo::exists(s.Sheet("KSTR2012.MDB")));
}

TEST(MigraSQLaMDB, BadDatesStopTheRunBeforeAnything) {
    ServidorPrueba s;
    s.Planta();
    s.Hoja("F1_M1_P1", 1);
    // Both boxes are ticked so that the configuration copy has work to do; its empty PXM table at
    // the end shows that dates are checked ahead of it.
    s.pg.chkDatos = s.pg.chkConfi = true;
    const ReporteKvert rep(s.pg.dirPrograma);
    // Each case has one bad date and the word that names its field in the message: month 13 for
    // the first, a word in place of a date for the last.
    for (auto [ini, fin, campo] : {std::tuple{"2000-13-01", "2030-01-01", "primera"}, {"2000-01-01", "mañana", "última"}}) {
        s.ui.Limpia();
        s.pg.txtFecIni = ini, s.pg.txtFecFin = fin;
        EXPECT_FALSE(MigrarSQLaMDB(s.pg, s.progreso, rep, s.ui));
        ASSERT_EQ(1, s.ui.Textos().size());
        EXPECT_TRUE(s.ui.Textos()[0].contains(QString("Capturados entre: la ") + campo)) << s.ui.Textos()[0].toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(s.Sheet("F1")));
    ado::Connection l;
    l.Open(ConnStrJET(s.Sheet("KSTR2012.MDB"), "clave"));
    EXPECT_EQ(0, PrimerValor(l, "SELECT COUNT(*) FROM PXM").toInt()) << "not even the configuration";
}

TEST(MigraSQLaMDB, AnUnreachableServerStopsTheRunWithItsReportBlock) {
    ServidorPrueba s;
    ado::DefineControladorOdbc(ado::Proveedor::SqlServer, "FreeTDS");   // the recording server's driver until it ends
    // Nothing is expected to listen on port 1 of the local machine. Without the FreeTDS driver
    // installed the open fails too, so the test holds either way. No plant is needed, as the run
    // stops at the connection.
    s.pg.servidor = {"127.0.0.1,1", "kestrion", "secreto-1"};
    s.pg.chkConfi = true;
    const ReporteKvert rep(s.pg.dirPrograma);
    EXPECT_FALSE(MigrarSQLaMDB(s.pg, s.progreso, rep, s.ui));
    EXPECT_TRUE(s.progreso.archivo.endsWith(" Detenido")) << s.progreso.archivo.toStdString();
    const QString r = Lee(rep.Ruta());
    EXPECT_TRUE(r.contains("Conver. OpenDBOK(")) << r.toStdString();
    EXPECT_TRUE(r.contains("Action: Exit Function"));
    // The password must stay out of the report. The two checks above prove that the report was
    // read, so this one cannot pass on an empty text.
    EXPECT_FALSE(r.contains("secreto-1"));
    EXPECT_TRUE(s.ui.Mostrados.empty());
}

TEST(MigraSQLaMDB, ASheetThatCannotBeMadeIsNamedAndTheRunGoesOn) {
    ServidorPrueba s;
    s.Planta();
    s.Hoja("F1_M1_P1", 1);
    s.Hoja("F1_M1_P2", 1);
    // P1's file cannot be made: a folder of that name stands in its place (a read-only folder
    // would not stop a test run as root).
    QDir().mkpath(s.Sheet("F1/M1/P1.mdb"));
    s.pg.chkDatos = true;
    const ReporteKvert rep(s.pg.dirPrograma);
    EXPECT_TRUE(MigrarSQLaMDB(s.pg, s.progreso, rep, s.ui));
    EXPECT_TRUE(s.progreso.archivo.endsWith(" FIN"));
    EXPECT_TRUE(s.ui.Mostro("ExportarSQLaMDB.")) << s.ui.Textos().join("\n").toStdString();
    EXPECT_TRUE(s.ui.Mostro(s.Sheet("F1/M1/P1.mdb")));
    EXPECT_TRUE(Lee(rep.Ruta()).contains(s.Sheet("F1/M1/P1.mdb")));
    EXPECT_TRUE(QFileInfo(s.Sheet("F1/M1/P2.mdb")).isFile()) << "the next sheet is made";
    // Hidden entries are listed as well, so a leftover under a dotted name would be found. P1.mdb
    // is the folder made above, P2.mdb the sheet.
    EXPECT_EQ(QStringList({".", "..", "P1.mdb", "P2.mdb"}), QDir(s.Sheet("F1/M1")).entryList(QDir::AllEntries | QDir::Hidden))
        << "no work file left";
}

TEST(MigraSQLaMDB, ANewSheetIsCheckedWithThePagesPasswordAndRemovedWhenItFails) {
    ServidorPrueba s;
    s.Planta();
    s.Hoja("F1_M1_P1", 1);
    // The model sheet carries a password: the page's opens it.
    CreaModeloHoja(s.pg.dirPrograma + "MDBBASICA.MDB");
    {
        ado::Connection m;
        m.Open(ConnStrJET(s.pg.dirPrograma + "MDBBASICA.MDB", QString()));
        // The block ends the connection here, so the model is closed before the run uses it.
        m.PonClaveArchivo("clave");
    }
    s.pg.chkDatos = true;
    const ReporteKvert rep(s.pg.dirPrograma);
    ASSERT_TRUE(MigrarSQLaMDB(s.pg, s.progreso, rep, s.ui));
    EXPECT_TRUE(QFileInfo(s.Sheet("F1/M1/P1.mdb")).isFile()) << s.ui.Textos().join("\n").toStdString();

    // Another password: the check fails (the prompt answered empty) and no file is left.
    QFile::remove(s.Sheet("F1/M1/P1.mdb"));
    s.pg.txtMDBPass = "otra";
    {
        ado::Connection l;
        l.Open(ConnStrJET(s.Sheet("KSTR2012.MDB"), "clave"));
        // The local database moves to the new password along with the page, so the run gets past
        // it and the model is the one file the password does not open.
        l.PonClaveArchivo("otra");
    }
    s.ui.Limpia();
    ASSERT_TRUE(MigrarSQLaMDB(s.pg, s.progreso, rep, s.ui));
    EXPECT_FALSE(QFileInfo::exists(s.Sheet("F1/M1/P1.mdb")));
    // The machine's folder stays, but neither the sheet nor a work file is left in it.
    EXPECT_EQ(QStringList({".", ".."}), QDir(s.Sheet("F1/M1")).entryList(QDir::AllEntries | QDir::Hidden));
}

TEST(MigraSQLaMDB, NothingTickedOnlyOpensTheCatalogAndAFormatWithoutColumnsStillGetsItsSheets) {
    ServidorPrueba s;
    s.Planta();
    const ReporteKvert rep(s.pg.dirPrograma);
    ASSERT_TRUE(MigrarSQLaMDB(s.pg, s.progreso, rep, s.ui));
    EXPECT_TRUE(s.ui.Mostrados.empty());
    EXPECT_TRUE(s.progreso.archivo.endsWith(" FIN"));
    EXPECT_TRUE(s.progreso.cuantos.isEmpty());
    EXPECT_TRUE(s.pg.FiltroFechas.isEmpty()) << "set only when sample data are migrated";

    // F2 has no CXF rows: its sheet holds the fixed columns only.
    s.conf.Execute("INSERT INTO FRM (FRMCLAVE) VALUES ('F2')");
    s.conf.Execute("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P1', 'F2')");
    // Just the six columns that any sheet has, with no characteristic after FLAGS; the count of
    // columns below relies on this.
    s.datos.Execute("CREATE TABLE [Datos_F2_M1_P1] ([N] INTEGER PRIMARY KEY, [FECHA] DATETIME NOT NULL, [TURNO] SMALLINT NOT "
                    "NULL, [OPERADOR] NVARCHAR(10) NOT NULL, [BITACORA] NVARCHAR(2000), [FLAGS] SMALLINT)");
    s.datos.Execute("INSERT INTO [Datos_F2_M1_P1] VALUES (1, '2003-03-03 03:03:03', 1, 'OP', NULL, 0)");
    s.pg.chkDatos = true;
    ASSERT_TRUE(MigrarSQLaMDB(s.pg, s.progreso, rep, s.ui));
    // Four sheets of F1 plus P1 of F2 on two machines. Sheets without server tables count too.
    EXPECT_EQ("6", s.progreso.cuantos) << "F1 and F2, each with P1 on M1 and M2, and P2 of F1";
    ado::Connection h;
    h.Open(ConnStrJET(s.Sheet("F2/M1/P1.mdb"), "clave"));
    EXPECT_EQ(6u, h.Columnas("Datos").size());
    EXPECT_EQ(QStringList({"1|2003-03-03 03:03:03"}), FilasTexto(h, "SELECT N, FECHA FROM Datos"));
}

}  // namespace
}  // namespace kstr
