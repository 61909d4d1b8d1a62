// The server road through unixODBC, driven for real with the SQLite ODBC driver mapped to a
// server provider (the servers themselves cannot run here).
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/MotorOdbc.h"
#include "platform/ado/Recordset.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kstr;
using namespace kstr::ado;

namespace {
// Runs Connection and Recordset along the server path with a local SQLite file at the far end. The
// fixture maps two server providers to the SQLite driver, and SqlServer builds a connection string
// whose catalogue is the path of that file. Statements, transactions, column lists and record sets
// then pass through the driver manager, while other checks cover the translated driver strings and
// the errors for drivers that cannot be loaded. The mapping lives outside Connection, so it has to
// be set before Open.
struct Odbc : ::testing::Test {
    void SetUp() override {
        // The name must match a driver registered with unixODBC on the machine, or the opens below
        // fail.
        DefineControladorOdbc(Proveedor::SqlServer, "SQLite3");
        DefineControladorOdbc(Proveedor::SqlAnywhere, "SQLite3");
        base = dir.path() + "/KSTR2012DATA";
    }
    // The mapping is not held by the fixture, so without this it would carry over to later tests
    // in the same process, including the unknown driver name one test sets.
    void TearDown() override {
        DefineControladorOdbc(Proveedor::SqlServer, "");
        DefineControladorOdbc(Proveedor::SqlAnywhere, "");
    }
    // The default password has a space and a closing brace, so each open that uses it also
    // exercises the quoting: the driver string needs {pw x}}}.
    QString SqlServer(const QString& catalogo, const QString& clave = "pw x}") const {
        return "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=srv1;User ID=kestrion;Password=" + clave +
               ";Initial Catalog=" + catalogo + ";";
    }
    QTemporaryDir dir;
    QString base;
};
}  // namespace

TEST_F(Odbc, OpensQueriesAndWritesThroughTheDriverManager) {
    Connection c;
    c.Open(SqlServer(base));
    EXPECT_EQ(c.Kind(), Proveedor::SqlServer);
    c.Execute("CREATE TABLE [Datos_F1_M1_P1] (N INTEGER PRIMARY KEY, FECHA DATETIME NOT NULL, OPERADOR VARCHAR(10), "
              "PESO DOUBLE)");
    c.BeginTrans();
    // Even rows carry the name with a quote, 15 of the 30, the first being N = 2 with weight 1.0.
    for (int i = 1; i <= 30; ++i)
        c.Execute("INSERT INTO Datos_F1_M1_P1 (FECHA, OPERADOR, PESO) VALUES (?, ?, ?)",
                  {QDateTime(QDate(2012, 3, 5), QTime(8, i, 0)), i % 2 ? "ANA" : "O'Brien; --", i * 0.5});
    c.CommitTrans();
    // The counts below rely on the rollback bringing back all 30 rows.
    c.BeginTrans();
    c.Execute("DELETE FROM Datos_F1_M1_P1");
    c.RollbackTrans();
    EXPECT_TRUE(c.ExisteTabla("datos_f1_m1_p1"));
    auto cols = c.Columnas("Datos_F1_M1_P1");
    ASSERT_EQ(cols.size(), 4u);
    EXPECT_TRUE(cols[0].clave);
    EXPECT_EQ(cols[3].tipo, adDouble);

    Recordset rs;
    rs.Open("SELECT N, FECHA, OPERADOR, PESO FROM Datos_F1_M1_P1 WHERE OPERADOR = ? ORDER BY N", c, {"O'Brien; --"});
    EXPECT_EQ(rs.RecordCount(), 15);
    EXPECT_EQ(rs.Value("N").toInt(), 2);
    EXPECT_EQ(rs.Value("FECHA").toDateTime(), QDateTime(QDate(2012, 3, 5), QTime(8, 2, 0)));
    EXPECT_DOUBLE_EQ(rs.Value("PESO").toDouble(), 1.0);
    ASSERT_TRUE(rs.Updatable());
    // Changes the current row, N = 2; the later sum shows that Update wrote it to the table.
    rs.SetValue("PESO", 42.0);
    rs.Update();
    rs.MoveLast();
    EXPECT_EQ(rs.Value("N").toInt(), 30);
    rs.Delete();

    Recordset mira;
    mira.Open("SELECT count(*) AS C, sum(PESO) AS S FROM Datos_F1_M1_P1", c);
    EXPECT_EQ(mira.Value("C").toInt(), 29);
    double esperado = 0;
    // Row 30 was deleted and row 2 now weighs 42: 217.5 for rows 1 to 29, less 1.0, plus 42, gives
    // 258.5.
    for (int i = 1; i < 30; ++i) esperado += i == 2 ? 42.0 : i * 0.5;
    EXPECT_DOUBLE_EQ(mira.Value("S").toDouble(), esperado);

    try {
        c.Execute("SELECT * FROM NoHay");
        FAIL();
    } catch (const ErrorVB& e) {
        // The same number as on embedded files, so callers need not tell the engines apart; only
        // the source differs.
        EXPECT_EQ(e.Numero(), ado::err::ObjetoNoExiste);
        EXPECT_EQ(e.Fuente(), kFuenteOdbc);
    }
}

TEST_F(Odbc, DriverStringsCarryEachProvidersItems) {
    // Only text is translated here and no driver is loaded. A value with a closing brace is
    // wrapped in braces and the brace doubled, so a}b becomes {a}}b}, while a plain p stays bare.
    struct Caso { Proveedor p; QString cadena, esperado; } casos[] = {
        {Proveedor::SqlServer, SqlServer("KSTR2012", "a}b"),
         "DRIVER=D;SERVER=srv1;DATABASE=KSTR2012;UID=kestrion;PWD={a}}b};"},
        {Proveedor::SqlAnywhere,
         "Provider=ASAProv.90;ENG=srv1;User ID=u;Password=p;DBN=KSTR2012;Links=TCPIP(Host=srv1);",
         "DRIVER=D;ENG=srv1;DBN=KSTR2012;DATABASE=KSTR2012;LINKS=TCPIP(Host=srv1);UID=u;PWD=p;"},
        {Proveedor::Informix, "Provider=Ifxoledbc.2;Data Source=KSTR2012@srv1;User ID=u;Password=p}q;",
         "DRIVER=D;DATABASE=KSTR2012;SERVER=srv1;UID=u;PWD={p}}q};"},
        // Any ODBC data source: the string as the driver manager takes it, less the provider.
        {Proveedor::Odbc, "Provider=MSDASQL;DSN=Medidas;UID=u;PWD=p", "DSN=Medidas;UID=u;PWD=p;"},
        {Proveedor::Odbc, "Driver=SQLite3;Database=/tmp/m.db;", "Driver=SQLite3;Database=/tmp/m.db;"},
    };
    for (const auto& k : casos) EXPECT_EQ(detalle::CadenaOdbc(k.p, "D", k.cadena).toStdString(), k.esperado.toStdString());
}

TEST_F(Odbc, MissingOrUnknownDriversAreProviderFailures) {
    Connection c;
    // SetUp maps no driver for this provider, so Open has nothing to load.
    struct Caso { QString cadena; long numero; } casos[] = {
        {"Provider=Ifxoledbc.2;Data Source=KSTR2012@srv1;User ID=u;Password=p;", ado::err::ProveedorNoCarga},
    };
    for (const auto& k : casos) {
        try {
            c.Open(k.cadena);
            ADD_FAILURE();
        } catch (const ErrorVB& e) {
            EXPECT_EQ(e.Numero(), k.numero);
        }
    }
    // Here a driver is named but not registered, and the caller must see the same number as with
    // none.
    DefineControladorOdbc(Proveedor::SqlServer, "No Such Driver 99");
    try {
        c.Open(SqlServer(base, "topsecret"));
        FAIL();
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Numero(), ado::err::ProveedorNoCarga);
        EXPECT_FALSE(QString(e.what()).contains("topsecret"));
    }
}

TEST_F(Odbc, RowsReadThroughTheDriverAreHeldForEveryMove) {
    Connection c;
    c.Open(SqlServer(base));
    c.Execute("CREATE TABLE H (N INTEGER PRIMARY KEY, FECHA DATETIME, OPERADOR VARCHAR(10), PESO DOUBLE)");
    c.BeginTrans();
    // Odd rows carry a date and even rows a null, so both kinds are checked on the way back.
    for (int i = 1; i <= 700; ++i)
        c.Execute("INSERT INTO H (N, FECHA, OPERADOR, PESO) VALUES (?, ?, ?, ?)",
                  {i, i % 2 ? QVariant(QDateTime(QDate(2012, 3, 5), QTime(8, i % 60, 0))) : QVariant(),
                   QString("op%1").arg(i), i * 0.5});
    c.CommitTrans();
    Recordset rs;
    rs.Open("SELECT N, FECHA, OPERADOR, PESO FROM H ORDER BY N", c);
    // Going to the end first means the backward walk depends on rows already held.
    rs.MoveLast();
    Recordset otro = rs.Clone();
    for (int i = 700; i >= 1; --i, rs.MovePrevious()) {
        SCOPED_TRACE(i);
        ASSERT_EQ(rs.Value(0).toInt(), i);
        if (i % 2) EXPECT_EQ(rs.Value(1).toDateTime(), QDateTime(QDate(2012, 3, 5), QTime(8, i % 60, 0)));
        else EXPECT_FALSE(rs.Value(1).isValid());
        EXPECT_EQ(rs.Value(2).toString(), QString("op%1").arg(i));
        EXPECT_EQ(rs.Value(3), QVariant(i * 0.5));
    }
    EXPECT_TRUE(rs.Bof());
    // Positions count from 1, so 600 is the row with N = 600; the clone moves there although rs
    // has run off the start.
    otro.SetAbsolutePosition(600);
    EXPECT_EQ(otro.Value("OPERADOR").toString(), "op600");
}
