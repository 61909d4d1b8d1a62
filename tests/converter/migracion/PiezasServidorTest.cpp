// The pieces the migration to a server stands on: the server table definitions, the column
// lists, the row copy and the catalog and table utilities, over the SQLite ODBC driver in
// place of a server, with every statement the server gets recorded.
#include "MigracionPrueba.h"
#include "converter/schema/CopiaTabla.h"
#include "converter/schema/EstructuraServidor.h"
#include "converter/schema/UtilidadesServidor.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/MotorOdbc.h"
#include "platform/ado/Recordset.h"
#include "support/ServidorGrabado.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kstr {
namespace {

using test::Dia;

// Each test starts with jet open on a fresh sheet and jetConf on a fresh configuration base, with
// SQL Server as the provider. The server connection stays closed until a test calls AbreServidor
// or opens it itself.
struct Piezas : ::testing::Test {
    void SetUp() override {
        hoja = dir.path() + "/F/M/P.mdb";
        test::CreaHojaPrueba(hoja);
        test::AbreJet(jet, hoja);
        conf = dir.path() + "/KSTR2012.MDB";
        CreaBaseConfiguracion(conf, test::kClaveHoja);
        test::AbreJet(jetConf, conf);
        pagina.cboProvider = kProveedorSqlServer;
        pagina.servidor = {srv.Nombre(), "kestrion", "pw"};
    }
    // A server catalog made and opened for the copy's target.
    void AbreServidor(const QString& catalogo = "KSTR2012") {
        // SQLite takes a file of zero bytes as an empty database, so creating the file is enough
        // to make the catalog. It has to exist before srv.Abre opens it.
        QFile f(srv.Catalogo(catalogo));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        srv.Abre(server, catalogo);
    }
    // Counts through the server connection, so AbreServidor must have run and the table must
    // exist.
    long Cuenta(const QString& tabla) {
        ado::Recordset rs;
        rs.Open("SELECT count(*) AS C FROM [" + tabla + "]", server);
        return long(rs.Value("C").toLongLong());
    }

    // The folder comes first because reporte is initialized with its path. Destruction runs the
    // other way, so the connections and the report are gone before the folder is removed.
    QTemporaryDir dir;
    test::ServidorGrabado srv;
    QString hoja, conf;
    ado::Connection jet, jetConf, server;
    InteraccionGuion ui;
    ProgresoGuardado progreso;
    PaginaMigracion pagina;
    ReporteKvert reporte{dir.path() + "/"};
};

TEST_F(Piezas, ServerDefinitionsOfSheetAndCatalogTables) {
    // In Datos the server hands out N as an identity key. Audit, further down, gets N as a plain
    // INT NOT NULL, because its numbers come from the source and an identity column would replace
    // them.
    const QString datos = Estructura(jet, "Datos", ui);
    EXPECT_TRUE(datos.startsWith(" [N] INT IDENTITY PRIMARY KEY CLUSTERED, [FECHA] DATETIME NOT NULL, [TURNO] SMALLINT NOT "
                                 "NULL, [OPERADOR] NVARCHAR(10) NOT NULL, [BITACORA]"))
        << qPrintable(datos);
    EXPECT_TRUE(datos.endsWith("[DIAM] FLOAT, [COLOR] NVARCHAR(14)")) << qPrintable(datos);
    // The same table in the other dialect: NVARCHAR becomes VARCHAR and FLOAT becomes DOUBLE,
    // while the column order and the NOT NULL marks stay.
    const QString sybase = EstructuraSybase(jet, "Datos", ui);
    EXPECT_TRUE(sybase.contains("[OPERADOR] VARCHAR(10) NOT NULL, [BITACORA] TEXT, [FLAGS] SMALLINT"));
    EXPECT_TRUE(sybase.endsWith("[DIAM] DOUBLE, [COLOR] VARCHAR(14)")) << qPrintable(sybase);
    EXPECT_TRUE(Estructura(jet, "Audit", ui).startsWith(" [N] INT NOT NULL,[FECHA] DATETIME NOT NULL"));
    EXPECT_EQ(Estructura(jet, "Log", ui),
              "[FECHA] DATETIME, [USUARIO] NVARCHAR(10), [ACCION] NVARCHAR(250), [RAZON] NVARCHAR(250)");

    const QString car = Estructura(jetConf, "CAR", ui);
    EXPECT_TRUE(car.startsWith("[CARCLAVE] NVARCHAR(8) PRIMARY KEY CLUSTERED, [CAR")) << qPrintable(car);
    // "[CARCLAVE]" is 10 characters long, so mid(10) skips the leading key column and the check
    // proves that it is not listed a second time.
    EXPECT_FALSE(car.mid(10).contains("[CARCLAVE]"));
    // A key of one column is written beside that column, as in CAR. The three columns of CXP need
    // a named constraint at the end of the list, and those columns must be NOT NULL to be part of
    // it. ESP, below, gets no key.
    EXPECT_TRUE(Estructura(jetConf, "CXP", ui)
                    .endsWith(", Constraint [PK_CXP_MAQUI_PRODU_CARAC] PRIMARY KEY CLUSTERED ([CXPMAQUI], [CXPPRODU], "
                              "[CXPCARAC])"));
    EXPECT_FALSE(Estructura(jetConf, "ESP", ui).contains("PRIMARY KEY"));

    // INSDTRA never NOT NULL, even when the local column is required.
    jet.Execute("CREATE TABLE [INS] ([INSCLAVE] TEXT(8) NOT NULL, [INSDTRA] BIT NOT NULL, [INSNOMBRE] TEXT(30) NOT NULL)");
    // The exemption is for INSDTRA alone: INSNOMBRE, just as required locally, keeps its NOT NULL.
    // INSCLAVE shows none because PRIMARY KEY already implies it.
    EXPECT_EQ(Estructura(jet, "INS", ui),
              "[INSCLAVE] NVARCHAR(8) PRIMARY KEY CLUSTERED, [INSDTRA] BIT, [INSNOMBRE] NVARCHAR(30) NOT NULL");

    // A missing table comes back as this text, with no exception and no message box, so a caller
    // has to compare the result before building a CREATE TABLE from it.
    EXPECT_EQ(Estructura(jet, "NoHay", ui), "No existe=Error");
    EXPECT_EQ(EstructuraSybase(jet, "NoHay", ui), "No existe=Error");
    EXPECT_TRUE(ui.Mostrados.empty());
}

TEST_F(Piezas, ColumnListsLeaveNToTheTargetOfDatosOnly) {
    // N is left out so that the server can number the rows. Audit keeps it, which matches the two
    // definitions Estructura gives, and both functions have to agree on this or the inserts would
    // not fit the table.
    EXPECT_EQ(ListaCampos(jet, "Datos", reporte), "[FECHA],[TURNO],[OPERADOR],[BITACORA],[FLAGS],[DIAM],[COLOR]");
    EXPECT_EQ(ListaCampos(jet, "Audit", reporte), "[N],[FECHA],[TURNO],[OPERADOR],[BITACORA],[FLAGS],[DIAM],[COLOR]");
    EXPECT_EQ(ListaCampos(jet, "Log", reporte), "[FECHA],[USUARIO],[ACCION],[RAZON]");
    // The report file is made by its first entry, so its absence proves that the three calls above
    // reported nothing.
    EXPECT_FALSE(QFile::exists(reporte.Ruta()));
    // Here the failure goes to the report, where Estructura only returns its text. The entry holds
    // the table name, the statement that failed and the action taken.
    EXPECT_EQ(ListaCampos(jet, "NoHay", reporte), "Error");
    const QString r = test::LeeReporte(reporte.Ruta());
    EXPECT_TRUE(r.contains("ListaCampos.\n\n\nNoHay\n\n")) << qPrintable(r);
    EXPECT_TRUE(r.contains("Select * from [NoHay]\r\nAction: Exit Function\r\n"));
}

TEST_F(Piezas, RowsGoBoundWithTheirValuesUnchanged) {
    // The fixture's sheet is replaced by one made with a password, so the connection is closed
    // first and opened again on the new file.
    jet.Close();
    QFile::remove(hoja);
    test::CreaHojaPrueba(hoja, test::kClaveHoja, true);
    test::AbreJet(jet, hoja);
    // The samples go in from latest to earliest, so their date order is the reverse of their N
    // order. Quotes, outer blanks, nulls and a very small number are the values that pasting into
    // SQL text could change.
    test::AgregaMuestra(jet, {Dia(2012, 3, 5, 9), 2, "O'Brien", "dijo \"x\"", 0, 0.00001, "AZUL"});
    test::AgregaMuestra(jet, {Dia(2012, 3, 5, 8), QVariant(), "ANA", QVariant(), 1, QVariant(), QVariant()});
    test::AgregaMuestra(jet, {Dia(2012, 3, 4, 23, 59, 58), 3, " con blancos ", "a'b", QVariant(), -12.5, "'"});
    AbreServidor("KSTR2012DATA");
    // CopyTabla only fills a table, so the target is created first. Forgetting the recorded
    // statements afterwards leaves three inserts to count for three rows.
    CreaTablaConfSQL(jet, "Datos", server, "Datos_F_M_P", pagina, ui);
    srv.Olvida();

    const CuentaCopia c = CopyTabla(jet, "Datos", "", server, "Datos_F_M_P", "yyyymmdd hh:mm:ss", progreso, reporte);
    EXPECT_TRUE(c.completa);
    EXPECT_EQ(c.copiadas, 3);
    EXPECT_EQ(progreso.archivo, "Datos_F_M_P");
    EXPECT_EQ(progreso.registros, "3");
    // One insert per row. Each has seven placeholders for seven columns, since Datos has eight and
    // N is left out.
    ASSERT_EQ(srv.sentencias.size(), 3u);
    for (const auto& s : srv.sentencias)
        EXPECT_EQ(s.escrita, "INSERT INTO [Datos_F_M_P] ([FECHA],[TURNO],[OPERADOR],[BITACORA],[FLAGS],[DIAM],[COLOR]) "
                             "Values (?,?,?,?,?,?,?)");
    // In (FECHA, N) order, with fresh numbers from the server.
    ado::Recordset rs;
    rs.Open("SELECT * FROM [Datos_F_M_P] ORDER BY N", server);
    ASSERT_EQ(rs.RecordCount(), 3);
    // The row of 4 March was added third but is copied first, so the server gives it N = 1. The
    // original numbers of Datos are not kept.
    EXPECT_EQ(rs.Value("N").toInt(), 1);
    EXPECT_EQ(rs.Value("FECHA").toDateTime(), Dia(2012, 3, 4, 23, 59, 58));
    EXPECT_EQ(rs.Value("OPERADOR").toString(), " con blancos ");
    EXPECT_EQ(rs.Value("BITACORA").toString(), "a'b");
    EXPECT_EQ(rs.Value("COLOR").toString(), "'");
    EXPECT_DOUBLE_EQ(rs.Value("DIAM").toDouble(), -12.5);
    rs.MoveNext();
    EXPECT_EQ(rs.Value("TURNO").toInt(), 0);   // a blank shift as the core writes it
    // A null diameter stays null and does not become zero, so a missing measurement can still be
    // told from a measured 0.
    EXPECT_TRUE(rs.Value("DIAM").isNull());
    rs.MoveNext();
    EXPECT_EQ(rs.Value("OPERADOR").toString(), "O'Brien");
    EXPECT_EQ(rs.Value("BITACORA").toString(), "dijo \"x\"");
    // 0.00001 turns into 1e-05 in default number formatting, so it shows that the value did not
    // pass through text.
    EXPECT_DOUBLE_EQ(rs.Value("DIAM").toDouble(), 0.00001);
    EXPECT_EQ(rs.Value("FECHA").toDateTime(), Dia(2012, 3, 5, 9));
    // The date is bound as a date and time and DIAM as a double, although CopyTabla was also given
    // a text format for dates.
    EXPECT_EQ(srv.sentencias[2].parametros.value(0).typeId(), QMetaType::QDateTime);
    EXPECT_EQ(srv.sentencias[2].parametros.value(5).typeId(), QMetaType::Double);

    // Audit keeps its own N; a filter selects the rows.
    test::AgregaMuestra(jet, {Dia(2012, 3, 5, 9), 1, "ANA", QVariant(), 0, 1.0, "ROJO"}, "Audit", 7);
    // Number 8 is dated 2011 and falls outside the filter, so only number 7 may arrive.
    test::AgregaMuestra(jet, {Dia(2011, 3, 5, 9), 1, "ANA", QVariant(), 0, 1.0, "ROJO"}, "Audit", 8);
    CreaTablaConfSQL(jet, "Audit", server, "Audit_F_M_P", pagina, ui);
    srv.Olvida();
    // The filter carries a placeholder and its value comes in the last argument, 1 January 2012.
    // The date is bound in the source query too and needs no text form that the source would
    // understand.
    CopyTabla(jet, "Audit", "FECHA >= ?", server, "Audit_F_M_P", "yyyymmdd hh:mm:ss", progreso, reporte,
              {Dia(2012, 1, 1, 0)});
    ASSERT_EQ(srv.sentencias.size(), 1u);
    EXPECT_TRUE(srv.sentencias[0].escrita.startsWith("INSERT INTO [Audit_F_M_P] ([N],[FECHA],"));
    ado::Recordset au;
    au.Open("SELECT N FROM [Audit_F_M_P]", server);
    EXPECT_EQ(au.Value("N").toInt(), 7);
    EXPECT_FALSE(QFile::exists(reporte.Ruta()));
}

TEST_F(Piezas, YesNoValuesArriveAsOneAndZero) {
    AbreServidor();
    jet.Execute("CREATE TABLE [SINO] ([K] TEXT(4) NOT NULL, [B] BIT, [R] REAL, [E] INTEGER)");
    // Row b holds the edge values: a false bit, a null real and 2147483647, the largest 32-bit
    // integer.
    jet.Execute("INSERT INTO [SINO] VALUES ('a', 1, 0.5, -3), ('b', 0, NULL, 2147483647)");
    CreaTablaConfSQL(jet, "SINO", server, "SINO", pagina, ui);
    CopyTabla(jet, "SINO", "", server, "SINO", "yyyymmdd hh:mm:ss", progreso, reporte);
    // The statements were not forgotten after the table was created, so its own are in the list as
    // well. Hence the check for at least two, and back() to reach the insert of row b, the last
    // one copied.
    ASSERT_EQ(srv.sentencias.size() >= 2, true);
    EXPECT_EQ(srv.sentencias.back().parametros, (QVariantList{"b", 0, QVariant(), 2147483647}));
    ado::Recordset rs;
    rs.Open("SELECT K, B, E FROM SINO ORDER BY K", server);
    // True has to arrive as 1. Visual Basic and Jet hold it as -1, and a comparison with 1 on the
    // server would miss that value.
    EXPECT_EQ(rs.Value("B").toInt(), 1);
    EXPECT_EQ(rs.Value("E").toInt(), -3);
}

TEST_F(Piezas, RefusedRowsAreReportedExceptKeysInsAlreadyHolds) {
    AbreServidor();
    for (const char* t : {"INS", "CAR"}) CreaTablaConfSQL(jetConf, t, server, t, pagina, ui);
    jetConf.Execute("INSERT INTO [INS] ([INSCLAVE]) VALUES ('I1'), ('I2'), ('I3')");
    jetConf.Execute("INSERT INTO [CAR] ([CARCLAVE]) VALUES ('C1'), ('C2')");
    // I1 and I3 are on the server beforehand and the source has I1, I2 and I3, so only I2 is new.
    // In CAR the source has C1 and C2 and the server already holds C2.
    server.Execute("INSERT INTO [INS] ([INSCLAVE]) VALUES ('I1'), ('I3')");
    server.Execute("INSERT INTO [CAR] ([CARCLAVE]) VALUES ('C2')");

    const CuentaCopia ins = CopyTabla(jetConf, "INS", "", server, "INS", "yyyymmdd hh:mm:ss", progreso, reporte);
    EXPECT_EQ(ins.copiadas, 1);
    // Keys that INS already holds count neither as copied nor as refused: three rows are read, one
    // is copied and none rejected, with no report. In CAR the same clash is counted and reported.
    EXPECT_EQ(ins.rechazadas, 0);
    EXPECT_EQ(Cuenta("INS"), 3);
    EXPECT_FALSE(QFile::exists(reporte.Ruta()));

    const CuentaCopia car = CopyTabla(jetConf, "CAR", "", server, "CAR", "yyyymmdd hh:mm:ss", progreso, reporte);
    EXPECT_EQ(car.copiadas, 1);
    EXPECT_EQ(car.rechazadas, 1);
    EXPECT_EQ(Cuenta("CAR"), 2);   // the refused row leaves the rest of its group in place
    QString r = test::LeeReporte(reporte.Ruta());
    EXPECT_EQ(r.count("Action: Resume Next"), 1);
    EXPECT_TRUE(r.contains("Conver. CopyTabla.\n\r\n")) << qPrintable(r);
    EXPECT_TRUE(r.contains("INSERT INTO [CAR] ([CARCLAVE],")) << qPrintable(r);
    // The report shows the refused row with its values written out, so the row can be found from
    // the report alone.
    EXPECT_TRUE(r.contains("Values ('C2',")) << qPrintable(r);

    // A target that is not there: one stop block naming it, the copy ended at the first row.
    QFile::remove(reporte.Ruta());
    // The source has two rows but leidas stops at 1, since a missing table would refuse each row
    // alike. A refused key resumes with the next row, while this ends the copy and leaves completa
    // false.
    const CuentaCopia falta = CopyTabla(jetConf, "CAR", "", server, "NOCAR", "yyyymmdd hh:mm:ss", progreso, reporte);
    EXPECT_FALSE(falta.completa);
    EXPECT_EQ(falta.leidas, 1);
    r = test::LeeReporte(reporte.Ruta());
    EXPECT_EQ(r.count("Action: Exit Sub"), 1);
    EXPECT_TRUE(r.contains("\r\nNOCAR\r\nAction: Exit Sub\r\n")) << qPrintable(r);
    EXPECT_EQ(r.count("Action: Resume Next"), 0);
}

TEST_F(Piezas, AFilterTheSourceCannotReadStopsThatTableOnly) {
    test::AgregaMuestra(jet, {Dia(2012, 3, 5, 9), 2, "ANA", QVariant(), 0, 1.0, "AZUL"});
    AbreServidor();
    CreaTablaConfSQL(jet, "Datos", server, "Datos_X", pagina, ui);
    srv.Olvida();
    // The source has no column NOHAY, so opening the query fails before any row is read: leidas
    // stays 0 and the server receives nothing.
    const CuentaCopia c = CopyTabla(jet, "Datos", "NOHAY > 1", server, "Datos_X", "yyyymmdd", progreso, reporte);
    EXPECT_FALSE(c.completa);
    EXPECT_EQ(c.leidas, 0);
    EXPECT_TRUE(srv.sentencias.empty());
    const QString r = test::LeeReporte(reporte.Ruta());
    // The filter is put in parentheses ahead of the order by, so a condition with OR inside it
    // would still be taken as one.
    EXPECT_TRUE(r.contains("Select * from [Datos] where (NOHAY > 1) order by Fecha,N\r\nDatos_X\r\nAction: Exit Sub"))
        << qPrintable(r);
}

TEST_F(Piezas, CatalogsAreLookedUpAndMadeOnlyWhenTheUserAgrees) {
    // The lookup and the creation go through Master, because a catalog that does not exist yet
    // cannot be connected to.
    const QString master = srv.Cadena("Master");
    // Declined: false, nothing made.
    ui.Responde(Respuesta::No);
    EXPECT_FALSE(CreaBaseSQL(master, srv.Nombre(), "KSTR2012", pagina, ui, reporte));
    EXPECT_TRUE(ui.Mostro("/KSTR2012\n\nCreate New Database?"));
    EXPECT_FALSE(srv.Existe("KSTR2012"));
    EXPECT_TRUE(srv.Escritas("CREATE").isEmpty());
    // The catalog name is bound in the lookup. CREATE DATABASE cannot take a parameter for it, so
    // there the name is written into the statement between brackets.
    EXPECT_EQ(srv.Escritas().value(0), "Select name from sysdatabases where name=?");
    // Agreed: made.
    ui.Responde(Respuesta::Yes);
    EXPECT_TRUE(CreaBaseSQL(master, srv.Nombre(), "KSTR2012", pagina, ui, reporte));
    EXPECT_EQ(srv.Escritas("CREATE"), QStringList{"CREATE DATABASE [KSTR2012]"});
    EXPECT_TRUE(srv.Existe("KSTR2012"));
    // There already: nothing asked.
    ui.Mostrados.clear();
    srv.Olvida();
    EXPECT_TRUE(CreaBaseSQL(master, srv.Nombre(), "KSTR2012", pagina, ui, reporte));
    EXPECT_TRUE(ui.Mostrados.empty());
    EXPECT_EQ(srv.Escritas(), QStringList{"Select name from sysdatabases where name=?"});
    // A name that is not a plain name never reaches the server.
    srv.Olvida();
    // The closing bracket in this name would end the quoted identifier and let the rest run as
    // SQL. The name is rejected before even the lookup is sent.
    EXPECT_FALSE(CreaBaseSQL(master, srv.Nombre(), "X]; DROP TABLE CAR; --", pagina, ui, reporte));
    EXPECT_TRUE(srv.sentencias.empty());
    EXPECT_TRUE(ui.Mostro("Invalid catalog name"));
    // SQL Anywhere: only the confirmation.
    pagina.cboProvider = kProveedorSybase;
    ui.Mostrados.clear();
    ui.Responde(Respuesta::No);
    // With this provider the user's answer is the result: No gives false and Yes gives true. The
    // catalog is neither looked up nor created, as the empty statement list at the end shows.
    EXPECT_FALSE(CreaBaseSQL(master, srv.Nombre(), "KSTR2012", pagina, ui, reporte));
    ui.Responde(Respuesta::Yes);
    EXPECT_TRUE(CreaBaseSQL(master, srv.Nombre(), "KSTR2012", pagina, ui, reporte));
    EXPECT_EQ(ui.Textos().value(0), "Confirme que ha creado la base de datos " + srv.Nombre() +
                                        " KSTR2012 y los permisos del usuario kestrion\n");
    EXPECT_TRUE(srv.sentencias.empty());
}

TEST_F(Piezas, FreeTdsGetsTheServerAndCatalogAsTyped) {
    // The semicolon in the password separates fields in a connection string, so the ODBC form
    // wraps the password in braces. Without them it would be cut to x.
    const QString cs = ConnStrSQL(kProveedorSqlServer, {srv.Nombre(), "sa", "x;y"}, "KSTR2012", ui);
    EXPECT_EQ(ado::detalle::CadenaOdbc(ado::Proveedor::SqlServer, "FreeTDS", cs),
              "DRIVER=FreeTDS;SERVER=" + srv.Nombre() + ";DATABASE=KSTR2012;UID=sa;PWD={x;y};");
    // Only the SQLite driver reads a catalog as a file of the server's folder.
    EXPECT_EQ(ado::detalle::CadenaOdbc(ado::Proveedor::SqlServer, "SQLite3", cs),
              "DRIVER=SQLite3;SERVER=" + srv.Nombre() + ";DATABASE=" + srv.Catalogo("KSTR2012") + ";UID=sa;PWD={x;y};");
}

TEST_F(Piezas, AServerThatCannotBeReachedIsToldWithoutItsPassword) {
    // The provider is switched to a network driver and the connection aimed at port 1 of the local
    // machine, where no server is expected, so the attempt fails without leaving the machine.
    ado::DefineControladorOdbc(ado::Proveedor::SqlServer, "FreeTDS");
    const QString master = "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=127.0.0.1,1;User ID=sa;"
                           "Password=SECRETO9;Initial Catalog=Master;";
    EXPECT_FALSE(CreaBaseSQL(master, "127.0.0.1,1", "KSTR2012", pagina, ui, reporte));
    ASSERT_FALSE(ui.Mostrados.empty());
    EXPECT_TRUE(ui.Textos().back().contains("No hubo conexión para crear KSTR2012"));
    // All messages are searched, not just the last, because the text of a connection error can
    // carry the connection string along. The report gets the same check below.
    for (const QString& t : ui.Textos()) EXPECT_FALSE(t.contains("SECRETO9"));
    const QString r = test::LeeReporte(reporte.Ruta());
    EXPECT_EQ(r.count("Action: Exit Function"), 1) << qPrintable(r);
    EXPECT_FALSE(r.contains("SECRETO9"));
}

TEST_F(Piezas, ConfigurationTablesAreCreatedEmptiedOrLeft) {
    AbreServidor();
    EXPECT_FALSE(TablaExisteSQL(server, "CXP"));
    // The result tells three cases apart: the CREATE statement when the table was made, an empty
    // text when it was already there, and "Error)" when the provider is not valid.
    const QString crea = CreaTablaConfSQL(jetConf, "CXP", server, "CXP", pagina, ui);
    EXPECT_TRUE(crea.startsWith("CREATE TABLE [CXP] ([CXPMAQUI] NVARCHAR(8) NOT NULL"));
    EXPECT_EQ(srv.Escritas("CREATE TABLE"), QStringList{crea});
    EXPECT_TRUE(TablaExisteSQL(server, "CXP"));
    server.Execute("INSERT INTO [CXP] ([CXPMAQUI],[CXPPRODU],[CXPCARAC]) VALUES ('M','P','C')");
    srv.Olvida();
    // The table exists now, so the second call creates nothing. With chkDelete off, its one row
    // stays.
    EXPECT_EQ(CreaTablaConfSQL(jetConf, "CXP", server, "CXP", pagina, ui), "");
    EXPECT_EQ(Cuenta("CXP"), 1);
    EXPECT_TRUE(srv.Escritas("DELETE").isEmpty());
    pagina.chkDelete = true;
    // With chkDelete on, an existing table is emptied with DELETE and not dropped, so its
    // definition and key remain.
    CreaTablaConfSQL(jetConf, "CXP", server, "CXP", pagina, ui);
    EXPECT_EQ(srv.Escritas("DELETE"), QStringList{"DELETE FROM [CXP]"});
    EXPECT_EQ(Cuenta("CXP"), 0);

    pagina.cboProvider = "Select one ...";
    srv.Olvida();
    EXPECT_EQ(CreaTablaConfSQL(jetConf, "CAR", server, "CAR", pagina, ui), "Error)");
    EXPECT_TRUE(ui.Mostro("CreaTablaConfSQL\nInvalid Provider name!"));
    EXPECT_FALSE(TablaExisteSQL(server, "CAR"));
    EXPECT_TRUE(srv.Escritas("CREATE").isEmpty());
}

TEST_F(Piezas, JetTablesCountOnlyWithRowsAndFoldersOneLevelAtATime) {
    // False means absent or without rows, so this is no test for whether a table can be created.
    // One row is enough to turn the answer to true.
    EXPECT_FALSE(TablaExisteMDB(jet, "Log", ui));   // empty
    test::AgregaLog(jet, Dia(2012, 1, 1), "ADMIN", "Editado", "");
    EXPECT_TRUE(TablaExisteMDB(jet, "Log", ui));
    EXPECT_FALSE(TablaExisteMDB(jet, "NoHay", ui));
    EXPECT_TRUE(ui.Mostrados.empty());

    const QString nueva = dir.path() + "/F2";
    CreaDir(nueva, ui);
    EXPECT_TRUE(QFileInfo(nueva).isDir());
    // Asking for a folder that exists is no error and shows nothing, so callers need not look
    // first.
    CreaDir(nueva, ui);
    EXPECT_TRUE(ui.Mostrados.empty());
    const QString honda = dir.path() + "/NO/M1";
    // The parent NO does not exist and only the last level is made, so this fails. The failure is
    // a message with the path, not an exception, and the caller goes on.
    CreaDir(honda, ui);
    EXPECT_FALSE(QFileInfo::exists(honda));
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_TRUE(ui.Textos()[0].contains("CreaDir."));
    EXPECT_TRUE(ui.Textos()[0].contains(honda));
}

}  // namespace
}  // namespace kstr

namespace kstr {
namespace {

TEST(DialectoServidor, TheSqliteDriverGetsWhatItCannotTakeMappedOthersAsWritten) {
    QTemporaryDir d;
    QFile(d.path() + "/KSTR2012").open(QIODevice::WriteOnly);
    // The blanks keep this file from counting as a catalog, so the sysdatabases case below lists
    // KSTR2012 alone although the folder holds two files.
    QFile(d.path() + "/no es nombre").open(QIODevice::WriteOnly);
    // Each pair is a statement as written and as SQLite gets it. SQLite numbers rows through
    // INTEGER PRIMARY KEY and does not know CLUSTERED. Its index names are unique in the whole
    // database and not per table, so FECHA_N on Datos_F becomes Datos_F_FECHA_N, or a second
    // sheet's index would clash.
    const struct {
        QString escrita, enviada;
    } casos[] = {
        {"CREATE TABLE [Datos_F] ( [N] INT IDENTITY PRIMARY KEY CLUSTERED, [FECHA] DATETIME NOT NULL)",
         "CREATE TABLE [Datos_F] ( [N] INTEGER PRIMARY KEY AUTOINCREMENT, [FECHA] DATETIME NOT NULL)"},
        {"CREATE TABLE [CXP] ([A] NVARCHAR(8) NOT NULL, Constraint [PK_X] PRIMARY KEY CLUSTERED ([A]))",
         "CREATE TABLE [CXP] ([A] NVARCHAR(8) NOT NULL, Constraint [PK_X] PRIMARY KEY ([A]))"},
        {"Select name from sysobjects where name=?", "Select name from sqlite_master where name=?"},
        {"CREATE INDEX FECHA_N ON [Datos_F] ([FECHA], [N])", "CREATE INDEX [Datos_F_FECHA_N] ON [Datos_F] ([FECHA], [N])"},
        // Quoted texts and bracketed names are left alone.
        {"SELECT [sysobjects], 'CLUSTERED' FROM T", "SELECT [sysobjects], 'CLUSTERED' FROM T"},
        {"Select name from sysdatabases where name=?", "Select name from (SELECT 'KSTR2012' AS name) where name=?"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(ado::AdaptaSentencia(ado::MotorServidor::Sqlite, c.escrita, d.path()).sql, c.enviada);
        // Any other engine has to receive the text untouched, since the statements are already
        // written in its own dialect.
        EXPECT_EQ(ado::AdaptaSentencia(ado::MotorServidor::Otro, c.escrita, d.path()).sql, c.escrita);
    }
    // SQLite has no CREATE DATABASE, so adapting the statement makes the catalog file at once, and
    // hecha tells the caller that there is nothing left to send.
    const auto hecha = ado::AdaptaSentencia(ado::MotorServidor::Sqlite, "CREATE DATABASE [NUEVA]", d.path());
    EXPECT_TRUE(hecha.hecha);
    EXPECT_TRUE(QFileInfo::exists(d.path() + "/NUEVA"));
    EXPECT_THROW(ado::AdaptaSentencia(ado::MotorServidor::Sqlite, "CREATE DATABASE ../X", d.path()), ErrorVB);
    // A name with a slash, or a folder that does not exist, gives an empty path and no exception,
    // so callers must check for it before opening.
    EXPECT_EQ(ado::ArchivoCatalogoSqlite(d.path(), "A/B"), "");
    EXPECT_EQ(ado::ArchivoCatalogoSqlite("/no/hay", "A"), "");
}

}  // namespace
}  // namespace kstr
