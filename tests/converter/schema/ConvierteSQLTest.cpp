// Page "SQL" for real over unixODBC with the SQLite driver standing in for the server: a 2012
// catalog completed with its language columns, and 2005/2008 installations copied into new
// 2012 catalogs, configuration and sheets.
#include "converter/schema/ActualizaSQL.h"
#include "converter/schema/ConvierteSQL.h"
#include "converter/schema/Modelo2012.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"
#include "tests/support/ConsultaPrueba.h"
#include "tests/support/ServidorGrabado.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kstr {
namespace {

using test::FilasTexto;
using test::PrimerValor;

// A server whose catalogs are SQLite files of the current folder: the old installation
// KSTR2008/KSTR2008DATA, the new catalogs KSTR2012/KSTR2012DATA made by the run.
class ServidorSQL {
public:
    // Fills the page with everything but the version, which each test sets before it runs the
    // conversion.
    ServidorSQL() {
        pg.dirPrograma = prog.path() + "/";
        pg.cboProvider = "SQLSERVER";
        // Index 0 is the old installation and 1 the new one. Both name the same server, so only
        // the catalog names tell them apart.
        pg.servidor = {CamposServidor{srv.Nombre(), "kestrion", "pw"}, CamposServidor{srv.Nombre(), "kestrion", "pw"}};
        // Only the configuration catalogs are named. The sheets are found and made in catalogs of
        // the same name with DATA added.
        pg.txtSQLCatalog = {"KSTR2008", "KSTR2012"};
        pg.txtFecha = {"yyyymmdd hh:mm:ss", "yyyy-mm-dd hh:mm:ss"};
        pg.txtMDBPass = "clave";
    }

    // Opens the catalog's file directly, not through the page's server settings, so the checks
    // don't depend on the code they test. The caller owns the connection; the reference returned
    // is the same object, for use inside an expression.
    ado::Connection& Abre(ado::Connection& c, const QString& catalogo) {
        c.Open(ConnStrJET(srv.Catalogo(catalogo), QString()));
        return c;
    }
    // The old installation: format F1 with DIAM on P1 (machines M1 and M2) and P2 (no
    // machine); lookup lists, limit history, a user with rights, one instrument; the sheet
    // F1/M1/P1 with three samples, its log and audit rows.
    void Antigua() {
        // The empty password has to match the one Abre uses.
        CreaBaseConfiguracion(srv.Catalogo("KSTR2008"), QString());
        ado::Connection c;
        Abre(c, "KSTR2008");
        // The doubled quotes store Diámetro 'interior', a value that breaks a copy which joins
        // texts into SQL without escaping them.
        c.Execute("INSERT INTO CAR (CARCLAVE, CARDESC1) VALUES ('DIAM', 'Diámetro ''interior''')");
        c.Execute("INSERT INTO FRM (FRMCLAVE) VALUES ('F1')");
        c.Execute("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES ('F1', 'DIAM', 1, 1)");
        // P2 is put first and has no PXM row, so the run must pass over it and still reach P1.
        c.Execute("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P2', 'F1'), ('P1', 'F1')");
        c.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1', 'P1'), ('M2', 'P1')");
        // These limits differ from the one in ESP below, which lets a test see where the history
        // came from: 9 dated 2007 is the old ESP row, 1 to 2 and 3 to 4 are these.
        c.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPLINFE, CXPLSUPE) VALUES ('M1', 'P1', 'DIAM', 1, 2), "
                  "('M2', 'P1', 'DIAM', 3, 4)");
        c.Execute("INSERT INTO AXC (AXCTABLA, AXCCLAVE, AXCDESC1) VALUES ('DEF', 'RAYA', 'Raya')");
        c.Execute("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE) VALUES ('M1', 'P1', 'DIAM', "
                  "'2007-05-01 00:00:00', 9)");
        // Both values are other than zero, so the reset in the new catalog shows.
        c.Execute("INSERT INTO USU (USUCLAVE, USUSSTAT, USUTWMOD) VALUES ('JUAN', '1', 5)");
        c.Execute("INSERT INTO INS (INSCLAVE, INSDESCR) VALUES ('OLD', 'viejo')");
        ado::CreaBaseArchivo(srv.Catalogo("KSTR2008DATA"), QString());
        ado::Connection d;
        Abre(d, "KSTR2008DATA");
        d.Execute("CREATE TABLE [Datos_F1_M1_P1] ([N] INTEGER PRIMARY KEY, [FECHA] DATETIME NOT NULL, [TURNO] SMALLINT NOT "
                  "NULL, [OPERADOR] NVARCHAR(10) NOT NULL, [BITACORA] NVARCHAR(2000), [FLAGS] SMALLINT, [DIAM] FLOAT)");
        // N rises 10, 20, 30 while the dates fall from 3 to 1 March, so numbering by N and
        // numbering by date give opposite results. Only the first sample has a note, with a quote
        // in it.
        for (int i = 1; i <= 3; ++i)
            d.Execute("INSERT INTO [Datos_F1_M1_P1] VALUES (?, ?, 1, 'OP', ?, 0, ?)",
                      {i * 10, QDateTime(QDate(2008, 3, 4 - i), QTime(10, 11, 12)), i == 1 ? QVariant("O'Brien") : QVariant(),
                       i * 0.25});
        d.Execute("CREATE TABLE [Log_F1_M1_P1] ([FECHA] DATETIME NOT NULL, [USUARIO] NVARCHAR(10), [ACCION] NVARCHAR(250), "
                  "[RAZON] NVARCHAR(250))");
        d.Execute("INSERT INTO [Log_F1_M1_P1] VALUES ('2008-01-01 01:02:03', 'JUAN', 'Borrado', 'x')");
        d.Execute("CREATE TABLE [Audit_F1_M1_P1] ([N] INTEGER, [FECHA] DATETIME NOT NULL, [TURNO] SMALLINT NOT NULL, "
                  "[OPERADOR] NVARCHAR(10) NOT NULL, [BITACORA] NVARCHAR(2000), [FLAGS] SMALLINT, [DIAM] FLOAT)");
        // The number 4 matches no sample, so a copy that renumbered the audit rows would be
        // noticed.
        d.Execute("INSERT INTO [Audit_F1_M1_P1] VALUES (4, '2008-02-02 00:00:00', 2, 'OP', NULL, 1, 7.5)");
    }
    // A 2012 configuration catalog of five languages: the six tables with a key, a fifth
    // description and the columns of `tiene`.
    void Catalogo2012(const QStringList& tiene) {
        ado::CreaBaseArchivo(srv.Catalogo("KSTR2012"), QString());
        ado::Connection c;
        Abre(c, "KSTR2012");
        for (const QString t : {"AXC", "CAR", "EST", "FRM", "MAQ", "PRO"}) {
            QString cols = t + "CLAVE NVARCHAR(8), " + t + "DESC5 NVARCHAR(30)";
            // The table code at the start of each name picks its table, so one list serves all
            // six: CARDesc6 goes to CAR alone.
            for (const QString& y : tiene)
                if (y.startsWith(t)) cols += ", " + y + " NVARCHAR(40)";
            c.Execute("CREATE TABLE " + t + " (" + cols + ")");
        }
    }
    // Uses a connection of its own for each query, gone on return, so no check leaves a catalog
    // open for the next run.
    QStringList Nuevo(const QString& catalogo, const QString& sql) {
        ado::Connection c;
        return FilasTexto(Abre(c, catalogo), sql);
    }

    // Declared first and so destroyed last: the window connection, which a 2012 run leaves open,
    // goes before the server that holds its catalog.
    test::ServidorGrabado srv;
    QTemporaryDir prog;
    PaginaServidorSQL pg;
    ProgresoGuardado progreso;
    InteraccionGuion ui;
    ado::Connection ventana;
};

TEST(ConvierteSQL, A2008InstallationIntoNew2012Catalogs) {
    ServidorSQL s;
    s.Antigua();
    s.pg.version = 2008;
    const ReporteKvert rep(s.pg.dirPrograma);
    // One answer for each catalog to be made, the configuration first and the sheets second.
    s.ui.Responde(Respuesta::Yes);
    s.ui.Responde(Respuesta::Yes);
    ASSERT_TRUE(ConvertirSQL(s.pg, s.ventana, s.progreso, rep, s.ui)) << s.ui.Textos().join("\n").toStdString();
    EXPECT_EQ(QStringList({s.srv.Nombre() + "/KSTR2012\n\nCreate New Database?",
                           s.srv.Nombre() + "/KSTR2012DATA\n\nCreate New Database?"}),
              s.ui.Textos());
    EXPECT_TRUE(s.srv.Existe("KSTR2012") && s.srv.Existe("KSTR2012DATA"));
    EXPECT_EQ("2", s.progreso.cuantos) << "(F1, P1, M1) and (F1, P1, M2); P2 has no machine";
    EXPECT_TRUE(s.progreso.archivo.endsWith(" FIN"));
    EXPECT_TRUE(s.progreso.registros.isEmpty());
    // This run closes the window connection; a run on a 2012 catalog leaves it open.
    EXPECT_FALSE(s.ventana.IsOpen());
    EXPECT_EQ(QStringList({"DEF|RAYA|Raya"}), s.Nuevo("KSTR2012", "SELECT AXCTABLA, AXCCLAVE, AXCDESC1 FROM AXC"));
    // The old ESP row came over as it was, with its limit 9 and not the 1 of CXP.
    EXPECT_EQ(QStringList({"M1|P1|DIAM|2007-05-01 00:00:00|9"}),
              s.Nuevo("KSTR2012", "SELECT ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE FROM ESP"));
    EXPECT_EQ(QStringList({"JUAN|0|0"}), s.Nuevo("KSTR2012", "SELECT USUCLAVE, USUSSTAT, USUTWMOD FROM USU"));
    EXPECT_EQ(QStringList({"DIAM|Diámetro 'interior'"}), s.Nuevo("KSTR2012", "SELECT CARCLAVE, CARDESC1 FROM CAR"));
    // The new catalog must hold the model's instruments and the old installation's own. The sort
    // matches the ORDER BY of the query.
    QStringList ins = CodigosModelo2012();
    ins << "OLD";
    ins.sort();
    EXPECT_EQ(ins, s.Nuevo("KSTR2012", "SELECT INSCLAVE FROM INS ORDER BY INSCLAVE"));
    EXPECT_EQ(QStringList({"viejo"}), s.Nuevo("KSTR2012", "SELECT INSDESCR FROM INS WHERE INSCLAVE = 'OLD'"));
    // The sheet: samples numbered anew in the order the old table gives them, its log and
    // audit as they were.
    EXPECT_EQ("1|2008-03-03 10:11:12|0.25|O'Brien\n2|2008-03-02 10:11:12|0.5|\n3|2008-03-01 10:11:12|0.75|",
              s.Nuevo("KSTR2012DATA", "SELECT N, FECHA, DIAM, BITACORA FROM [Datos_F1_M1_P1] ORDER BY N").join("\n"));
    EXPECT_EQ(QStringList({"2008-01-01 01:02:03|JUAN|Borrado|x"}), s.Nuevo("KSTR2012DATA", "SELECT * FROM [Log_F1_M1_P1]"));
    // Audit rows keep their number, unlike the samples.
    EXPECT_EQ(QStringList({"4|7.5"}), s.Nuevo("KSTR2012DATA", "SELECT N, DIAM FROM [Audit_F1_M1_P1]"));
    // The pair with M2 was still counted among the two sheets above, so the count is of pairs
    // visited and not of tables made.
    EXPECT_TRUE(s.Nuevo("KSTR2012DATA", "SELECT name FROM sqlite_master WHERE name LIKE '%M2%'").isEmpty())
        << "a sheet without old tables makes none";
    // The page is left showing the last pair visited, here the one that had no tables.
    EXPECT_EQ("F1", s.pg.txtFormato);
    EXPECT_EQ("M2", s.pg.txtMaquina);

    // A second run over the rows there asks before adding; declined, nothing is added.
    s.ui.Limpia();
    s.ui.Responde(Respuesta::No);
    // Declining is not a failure: the run still returns true.
    ASSERT_TRUE(ConvertirSQL(s.pg, s.ventana, s.progreso, rep, s.ui));
    EXPECT_TRUE(s.ui.Mostro("El destino ya tiene datos:"));
    EXPECT_EQ(1, s.ui.Textos().size()) << "asked once per run";
    // Three samples and not six: the No covers the sheets as well as the configuration.
    EXPECT_EQ(3u, s.Nuevo("KSTR2012DATA", "SELECT N FROM [Datos_F1_M1_P1]").size());
    EXPECT_EQ(QStringList({"JUAN|0|0"}), s.Nuevo("KSTR2012", "SELECT USUCLAVE, USUSSTAT, USUTWMOD FROM USU"));
}

TEST(ConvierteSQL, A2005InstallationTakesItsListsFromTheModelAndItsHistoryFromCxp) {
    ServidorSQL s;
    s.Antigua();
    {
        // A second sheet with tables: each gets its own index on the server.
        ado::Connection d;
        // M2 has no tables after Antigua, so this gives the second pair something to copy. The
        // block ends the connection before the conversion starts.
        s.Abre(d, "KSTR2008DATA");
        d.Execute("CREATE TABLE [Datos_F1_M2_P1] ([N] INTEGER PRIMARY KEY, [FECHA] DATETIME NOT NULL, [TURNO] SMALLINT NOT "
                  "NULL, [OPERADOR] NVARCHAR(10) NOT NULL, [BITACORA] NVARCHAR(2000), [FLAGS] SMALLINT, [DIAM] FLOAT)");
        // Its N is 5 and must become 1: numbering starts again in each sheet.
        d.Execute("INSERT INTO [Datos_F1_M2_P1] VALUES (5, '2005-05-05 05:05:05', 3, 'OP', NULL, 0, 5.5)");
    }
    s.pg.version = 2005;
    s.ui.Responde(Respuesta::Yes);
    s.ui.Responde(Respuesta::Yes);
    const ReporteKvert rep(s.pg.dirPrograma);
    ASSERT_TRUE(ConvertirSQL(s.pg, s.ventana, s.progreso, rep, s.ui)) << s.ui.Textos().join("\n").toStdString();
    EXPECT_TRUE(QFileInfo(s.pg.dirPrograma + "KSTR2012.MDB").isFile()) << "the model made when missing";
    // The old catalog does have the row DEF/RAYA, so an empty table shows that a 2005 run does not
    // copy it.
    EXPECT_TRUE(s.Nuevo("KSTR2012", "SELECT * FROM AXC").isEmpty()) << "the model ships no lookup lists";
    // The history is made from the CXP limits with a fixed first date. The ESP row with limit 9 is
    // in the old catalog too and must not appear.
    EXPECT_EQ(QStringList({"M1|P1|DIAM|2000-01-01 00:00:00|1|2", "M2|P1|DIAM|2000-01-01 00:00:00|3|4"}),
              s.Nuevo("KSTR2012", "SELECT ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLSUPE FROM ESP ORDER BY 1"));
    EXPECT_EQ(QStringList({"JUAN|0|0"}), s.Nuevo("KSTR2012", "SELECT USUCLAVE, USUSSTAT, USUTWMOD FROM USU"));
    EXPECT_EQ("2", s.progreso.cuantos);
    EXPECT_EQ(QStringList({"1|2005-05-05 05:05:05|5.5"}), s.Nuevo("KSTR2012DATA", "SELECT N, FECHA, DIAM FROM [Datos_F1_M2_P1]"));
    EXPECT_EQ(3u, s.Nuevo("KSTR2012DATA", "SELECT N FROM [Datos_F1_M1_P1]").size());
    // The prefix matches both machines, so two means one index for each sheet copied.
    EXPECT_EQ(2, s.srv.Escritas("CREATE INDEX FECHA_N ON [Datos_F1_M").size());
}

TEST(ConvierteSQL, A2012CatalogGetsTheLanguageColumnsItLacks) {
    ServidorSQL s;
    s.Catalogo2012({"CARDesc6"});
    s.pg.version = 2012;
    // There is no such catalog, so a run that tried to open it would fail or leave a file behind.
    s.pg.txtSQLCatalog[0] = "NOEXISTE";
    const ReporteKvert rep(s.pg.dirPrograma);
    ASSERT_TRUE(ConvertirSQL(s.pg, s.ventana, s.progreso, rep, s.ui)) << s.ui.Textos().join("\n").toStdString();
    EXPECT_TRUE(s.ui.Mostrados.empty());
    EXPECT_TRUE(s.ventana.IsOpen()) << "the window connection stays on the new catalog";
    // A column still missing would make the query fail. The tables are empty, so both counts are 0
    // and their sum is one row holding 0.
    for (const QString t : {"AXC", "CAR", "EST", "FRM", "MAQ", "PRO"})
        EXPECT_EQ(QStringList({"0"}), s.Nuevo("KSTR2012", "SELECT COUNT(" + t + "Desc6) + COUNT(" + t + "Desc7) FROM " + t));
    EXPECT_TRUE(s.progreso.archivo.endsWith(" FIN"));
    EXPECT_FALSE(QFileInfo::exists(s.srv.Catalogo("NOEXISTE"))) << "the old installation's fields are not read";
    // CAR had its sixth: eleven statements, as the server gets them.
    QStringList esperado;
    // Taken from the program's own list, so the comparison also fixes the order of the statements
    // and not just their number.
    for (const auto& c : ColumnasIdioma2012())
        if (c.columna != "CARDesc6") esperado << c.Sentencia();
    EXPECT_EQ(esperado, s.srv.Escritas("ALTER"));
    EXPECT_EQ(11, esperado.size());
}

TEST(ConvierteSQL, TheServerGetsExactlyTheTwelveStatements) {
    ServidorSQL s;
    // No language columns at all: six tables, each lacking Desc6 and Desc7, make twelve
    // statements.
    s.Catalogo2012({});
    s.pg.version = 2012;
    const ReporteKvert rep(s.pg.dirPrograma);
    ASSERT_TRUE(ConvertirSQL(s.pg, s.ventana, s.progreso, rep, s.ui));
    const QStringList alter = s.srv.Escritas("ALTER");
    ASSERT_EQ(12, alter.size());
    EXPECT_EQ("ALTER TABLE AXC ADD AXCDesc6 NVARCHAR(40)", alter.first());
    EXPECT_EQ("ALTER TABLE PRO ADD PRODesc7 NVARCHAR(40)", alter.last());
    // Nothing may be sent to another catalog, the old one included.
    for (const auto& x : s.srv.sentencias) EXPECT_EQ("KSTR2012", x.catalogo) << x.escrita.toStdString();
    // Clears the record of the first run, so the count below belongs to the second alone.
    s.srv.Olvida();
    ASSERT_TRUE(ConvertirSQL(s.pg, s.ventana, s.progreso, rep, s.ui));
    EXPECT_TRUE(s.srv.Escritas("ALTER").isEmpty()) << "a complete catalog gets none";
}

TEST(ConvierteSQL, TheOldTablesReadByEachVersion) {
    for (const int version : {2005, 2008}) {
        // A new server for each version; catalogs left by the first would bring up other questions
        // in the second.
        ServidorSQL s;
        s.Antigua();
        s.pg.version = version;
        s.ui.Responde(Respuesta::Yes);
        s.ui.Responde(Respuesta::Yes);
        const ReporteKvert rep(s.pg.dirPrograma);
        ASSERT_TRUE(ConvertirSQL(s.pg, s.ventana, s.progreso, rep, s.ui));
        QStringList leidas;
        for (const auto& x : s.srv.sentencias)
            if (x.catalogo == "KSTR2008" && x.escrita.startsWith("Select * from [")) {
                // The prefix "Select * from [" is 15 characters long and chopped(1) takes off the
                // closing bracket, so "Select * from [AXC]" gives AXC.
                const QString t = x.escrita.mid(15).chopped(1);
                // Only repeats in a row are merged. A table read again after another one would
                // appear twice and fail the comparison.
                if (leidas.isEmpty() || leidas.last() != t) leidas << t;   // the column list reads it too
            }
        QStringList esperado;
        // Steps fed from elsewhere, such as the model, are left out, since they read nothing from
        // the old catalog.
        for (const auto& p : PasosCopiaConf(version))
            if (p.origen == OrigenCopia::Anterior) esperado << p.tabla;
        EXPECT_EQ(esperado.join(",").toStdString(), leidas.join(",").toStdString()) << version;
        // A single statement with no WHERE resets all users, whichever version they came from.
        const QStringList update = s.srv.Escritas("UPDATE USU");
        EXPECT_EQ(QStringList({"UPDATE USU SET USUSSTAT='0', USUTWMOD=0"}), update);
    }
}

TEST(ConvierteSQL, AStatementRefusedStopsTheRunAndTheLabelSaysSo) {
    ServidorSQL s;
    {
        ado::CreaBaseArchivo(s.srv.Catalogo("KSTR2012"), QString());
        ado::Connection c;
        s.Abre(c, "KSTR2012");
        // AXC can take its two columns; the next table, CAR, is not there, so the run stops part
        // way.
        c.Execute("CREATE TABLE AXC (AXCCLAVE NVARCHAR(8))");   // CAR and the others are missing
    }
    s.pg.version = 2012;
    const ReporteKvert rep(s.pg.dirPrograma);
    EXPECT_FALSE(ConvertirSQL(s.pg, s.ventana, s.progreso, rep, s.ui));
    // The failure is shown once, and the remaining tables bring no further messages.
    ASSERT_EQ(1, s.ui.Textos().size());
    EXPECT_TRUE(s.ui.Textos()[0].startsWith("Conver. cmdConvertirSQL.\n\n")) << s.ui.Textos()[0].toStdString();
    EXPECT_EQ(mb::Exclamation, s.ui.Mostrados[0].estilo);
    EXPECT_TRUE(s.progreso.archivo.endsWith(" Detenido"));
    // Columns added before the failure stay; nothing is rolled back. A later run can go on from
    // there, since it adds only those that are lacking.
    EXPECT_EQ(QStringList({"0"}), s.Nuevo("KSTR2012", "SELECT COUNT(AXCDesc7) FROM AXC")) << "done before the stop";
}

}  // namespace
}  // namespace kstr
