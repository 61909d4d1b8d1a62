// Connections on embedded files: opening, the errors a caller acts on, the database
// password, statements, transactions, schema lists and compaction.
#include "platform/ClaveHash.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kstr;
using namespace kstr::ado;

namespace {

// Drives Connection, Recordset and CompactaArchivo against small database files made in a
// temporary folder, checking the error numbers a caller receives as well as the data read back.
// Cadena assembles the connection string, NumeroAlAbrir reduces an attempt to open it to a number,
// and the Carpeta fixture creates files, either proper databases or raw bytes. Each test gets its
// own folder, so nothing carries over through the files. Order matters inside a test: compaction
// is expected to succeed only once the connections to the file have gone, by Close or by leaving
// their scope.
QString Cadena(const QString& ruta, const QString& clave = QString()) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ruta + ";Jet OLEDB:Database Password=" + clave + ";";
}

// Zero stands for a successful open, so tables of cases can mix good and bad strings. The
// connection is local and ends with the call, so a string that opens does not leave the file held
// for the next step.
long NumeroAlAbrir(const QString& cadena) {
    Connection c;
    try {
        c.Open(cadena);
    } catch (const ErrorVB& e) {
        return e.Numero();
    }
    return 0;
}

struct Carpeta : ::testing::Test {
    // Runs before the test body, so the reduced cost is already set when Nueva or PonClaveArchivo
    // stores a password.
    void SetUp() override { CosteHashReducido(true); }
    QTemporaryDir dir;
    QString Ruta(const QString& n) const { return dir.path() + "/" + n; }
    // Returns the full path rather than the bare name, so the call can be nested straight into
    // Cadena.
    QString Nueva(const QString& n, const QString& clave = QString()) {
        CreaBaseArchivo(Ruta(n), clave);
        return Ruta(n);
    }
    // WriteOnly truncates, so a file of the same name is replaced. The ASSERT needs a void
    // function and leaves only this one; the bytes are flushed when f is destroyed on return.
    void Escribe(const QString& n, const QByteArray& b) {
        QFile f(Ruta(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
};

}  // namespace

TEST_F(Carpeta, OpenFailuresCarryTheNumbersCallersActOn) {
    QString buena = Nueva("buena.mdb", "clave1");
    {
        Connection c;
        c.Open(Cadena(buena, "clave1"));
        c.Execute("CREATE TABLE T (A INTEGER PRIMARY KEY, B TEXT(10))");
        // Enough rows to spread the file over several pages: cut in half, it still begins like a
        // database but lacks pages it refers to.
        for (int i = 0; i < 300; ++i) c.Execute("INSERT INTO T (B) VALUES (?)", {QString(10, 'x')});
        // Leaving write-ahead logging, if it was on, folds the log into the main file, so the
        // bytes read below hold all the rows.
        c.Execute("PRAGMA journal_mode=DELETE");
    }
    QFile f(buena);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    Escribe("basura.mdb", QByteArray(4096, 'Z'));
    // SQLite by itself takes a zero-length file for a new, empty database; here it has to be
    // refused as an unrecognised format.
    Escribe("vacia.mdb", QByteArray());
    Escribe("truncada.mdb", bytes.left(bytes.size() / 2));
    // Only the end of the last page is missing, yet the damage must show on opening and not at
    // some later read.
    Escribe("media.mdb", bytes.left(bytes.size() - 100));

    // The damaged copies are opened with the right password, so their number cannot be mistaken
    // for a password error.
    struct Caso { QString cadena; long numero; } casos[] = {
        {Cadena(Ruta("no-existe.mdb")), ado::err::FalloNoEspecificado},
        {Cadena(Ruta("basura.mdb")), ado::err::FormatoNoReconocido},
        {Cadena(Ruta("vacia.mdb")), ado::err::FormatoNoReconocido},
        {Cadena(Ruta("truncada.mdb"), "clave1"), ado::err::ArchivoDanado},
        {Cadena(Ruta("media.mdb"), "clave1"), ado::err::ArchivoDanado},
        {Cadena(buena, "otra"), ado::err::ClaveIncorrecta},
        {Cadena(buena, ""), ado::err::ClaveIncorrecta},
        {Cadena(buena, "clave1"), 0},
        {Cadena(Ruta("BUENA.MDB"), "clave1"), 0},  // names are found case aside
        {"", ado::err::FalloNoEspecificado},
        {"Provider=Desconocido.1;Data Source=x;", ado::err::ProveedorNoCarga},
    };
    for (const auto& k : casos) EXPECT_EQ(NumeroAlAbrir(k.cadena), k.numero) << k.cadena.toStdString();
}

TEST_F(Carpeta, FileWithoutPasswordOpensWithAnyAndPasswordNeverShows) {
    QString r = Nueva("libre.mdb");
    EXPECT_EQ(NumeroAlAbrir(Cadena(r, "loquesea")), 0);
    EXPECT_EQ(NumeroAlAbrir(Cadena(r, "")), 0);

    Connection c;
    c.Open(Cadena(r));
    // Set through the open connection; the reopening below is the first to be checked against it.
    c.PonClaveArchivo("s3cr3t!");
    c.Close();
    try {
        // The wrong password contains the right one, so a single search of the error text catches
        // a leak of either.
        c.Open(Cadena(r, "mala-s3cr3t"));
        FAIL();
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Numero(), ado::err::ClaveIncorrecta);
        EXPECT_FALSE(e.Descripcion().contains("s3cr3t"));
        EXPECT_FALSE(QString(e.what()).contains("s3cr3t"));
    }
    // The file holds only the hash.
    QFile f(r);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("s3cr3t!"));
    EXPECT_EQ(CadenaSinClave(Cadena(r, "s3cr3t!")).count("s3cr3t"), 0);
}

TEST_F(Carpeta, ExecuteBindsValuesAndMapsEngineErrors) {
    Connection c;
    c.Open(Cadena(Nueva("a.mdb")));
    c.Execute("CREATE TABLE Datos (N INTEGER PRIMARY KEY, FECHA DATETIME, OPERADOR TEXT(10), V DOUBLE)");
    // Has a quote, a second statement and more than the 10 characters declared for OPERADOR; bound
    // as a value, it must come back whole.
    const QString raro = "x'); DROP TABLE Datos; --";
    // N is left out, so SQLite numbers the row 1, which is what makes the later insert of N = 1 a
    // duplicate. The result is the count of rows affected.
    EXPECT_EQ(c.Execute("INSERT INTO Datos (FECHA, OPERADOR, V) VALUES (?, ?, ?)",
                        {QDateTime(QDate(2012, 3, 5), QTime(14, 7, 9)), raro, 1.5}),
              1);
    EXPECT_EQ(c.Execute("UPDATE Datos SET V = V + 1"), 1);
    EXPECT_TRUE(c.ExisteTabla("datos"));

    // An unknown column gives the same number as an unbound question mark, as Jet takes a name it
    // cannot resolve for a parameter. The two joined statements must be refused before the first
    // one runs: the row is still read below.
    struct Caso { QString sql; long numero; } casos[] = {
        {"SELECT * FROM NoHay", ado::err::ObjetoNoExiste},
        {"SELECT NoHay FROM Datos", ado::err::FaltaParametro},
        {"SELEC * FROM Datos", ado::err::ErrorEnComando},
        {"DELETE FROM Datos; DROP TABLE Datos", ado::err::ErrorEnComando},
        {"INSERT INTO Datos (N) VALUES (1)", ado::err::ValorDuplicado},
        {"SELECT * FROM Datos WHERE N = ?", ado::err::FaltaParametro},
    };
    for (const auto& k : casos) {
        try {
            c.Execute(k.sql);
            ADD_FAILURE() << k.sql.toStdString();
        } catch (const ErrorVB& e) {
            EXPECT_EQ(e.Numero(), k.numero) << k.sql.toStdString() << " " << e.what();
        }
    }
    Recordset rs;
    rs.Open("SELECT * FROM Datos", c);
    EXPECT_EQ(rs.Value("OPERADOR").toString(), raro);
    // Stored as 1.5, then raised by 1 in the UPDATE.
    EXPECT_EQ(rs.Value("V").toDouble(), 2.5);
    EXPECT_EQ(rs.Value("FECHA").toDateTime(), QDateTime(QDate(2012, 3, 5), QTime(14, 7, 9)));
    // Reading the column as text shows the stored form of the date, which the conversion to a date
    // value would hide.
    Recordset texto;
    texto.Open("SELECT CAST(FECHA AS TEXT) AS F FROM Datos", c);
    EXPECT_EQ(texto.Value("F").toString(), "2012-03-05 14:07:09");
}

TEST_F(Carpeta, TransactionsCommitOrLeaveNothing) {
    Connection c;
    c.Open(Cadena(Nueva("t.mdb")));
    c.Execute("CREATE TABLE T (A INTEGER)");
    c.BeginTrans();
    c.Execute("INSERT INTO T VALUES (1)");
    // The refused second BeginTrans must leave the first transaction open, since the rollback that
    // follows still has to undo row 1.
    EXPECT_THROW(c.BeginTrans(), ErrorVB);
    c.RollbackTrans();
    c.BeginTrans();
    c.Execute("INSERT INTO T VALUES (2)");
    c.CommitTrans();
    c.BeginTrans();
    c.Execute("INSERT INTO T VALUES (3)");
    c.Close();  // an open transaction is abandoned on close
    c.Open(Cadena(Ruta("t.mdb")));
    Recordset rs;
    rs.Open("SELECT sum(A) AS S, count(*) AS N FROM T", c);
    // Row 1 was rolled back and row 3 abandoned, so only the 2 remains; the count rules out
    // another mix with the same sum.
    EXPECT_EQ(rs.Value("S").toInt(), 2);
    EXPECT_EQ(rs.Value("N").toInt(), 1);
}

TEST_F(Carpeta, SchemaListsTablesAndColumnsWithTypesKeysAndSizes) {
    Connection c;
    c.Open(Cadena(Nueva("s.mdb", "k"), "k"));
    c.Execute("CREATE TABLE CXF (CXFFORMA TEXT(8) NOT NULL, CXFCARAC TEXT(8) NOT NULL, CXFPOSIC SMALLINT DEFAULT 1, "
              "CONSTRAINT PK_CXF PRIMARY KEY (CXFFORMA, CXFCARAC))");
    c.Execute("CREATE TABLE Datos (N INTEGER PRIMARY KEY AUTOINCREMENT, FECHA DATETIME NOT NULL, BITACORA MEMO, "
              "V DOUBLE, OK BIT)");
    EXPECT_EQ(c.Tablas(), QStringList({"CXF", "Datos"}));  // the password table stays hidden
    auto cols = c.Columnas("cxf");
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[0].nombre, "CXFFORMA");
    EXPECT_EQ(cols[0].tipo, adVarWChar);
    EXPECT_EQ(cols[0].tamano, 8);
    // Both columns of the compound key are marked, not just the first.
    EXPECT_TRUE(cols[0].clave && cols[1].clave && !cols[2].clave);
    EXPECT_TRUE(cols[0].requerido);
    EXPECT_EQ(cols[2].tipo, adSmallInt);
    EXPECT_EQ(cols[2].predeterminado.toString(), "1");
    auto d = c.Columnas("Datos");
    ASSERT_EQ(d.size(), 5u);
    EXPECT_TRUE(d[0].autoIncremento);
    EXPECT_EQ(d[1].tipo, adDate);
    EXPECT_EQ(d[2].tipo, adLongVarWChar);
    EXPECT_EQ(d[3].tipo, adDouble);
    EXPECT_EQ(d[4].tipo, adBoolean);
    // An unknown table gives an empty list, not an error.
    EXPECT_TRUE(c.Columnas("NoHay").empty());
}

TEST_F(Carpeta, DeclaredTypesMapToFieldTypes) {
    struct Caso { const char* decl; Tipo tipo; int tam; } casos[] = {
        {"DOUBLE", adDouble, 0},        {"FLOAT", adDouble, 0},      {"REAL", adSingle, 0},
        {"TEXT(14)", adVarWChar, 14},   {"TEXT", adVarWChar, 255},   {"NVARCHAR(30)", adVarWChar, 30},
        {"VARCHAR(250)", adVarWChar, 250}, {"MEMO", adLongVarWChar, 0}, {"NTEXT", adLongVarWChar, 0},
        {"DATETIME", adDate, 0},        {"SMALLINT", adSmallInt, 0}, {"INTEGER", adInteger, 0},
        {"INT", adInteger, 0},          {"COUNTER", adInteger, 0},   {"BIT", adBoolean, 0},
        {"YESNO", adBoolean, 0},        {"LONGBINARY", adLongVarBinary, 0}, {"", adVarWChar, 0},
    };
    for (const auto& k : casos) {
        // A size that no case expects, so TipoDeclarado must write the result even when it is 0.
        int tam = -9;
        EXPECT_EQ(TipoDeclarado(k.decl, &tam), k.tipo) << k.decl;
        EXPECT_EQ(tam, k.tam) << k.decl;
    }
}

TEST_F(Carpeta, CompactionSetsThePasswordAndReplacesTheFileWhole) {
    QString r = Nueva("hoja.mdb");
    {
        Connection c;
        c.Open(Cadena(r));
        c.Execute("CREATE TABLE T (A INTEGER, B TEXT(20))");
        c.BeginTrans();
        for (int i = 0; i < 2000; ++i) c.Execute("INSERT INTO T VALUES (?, ?)", {i, QString("fila %1").arg(i)});
        c.CommitTrans();
        // Rows 0 to 99 stay. The freed pages remain inside the file, so the size taken next still
        // covers the space of all 2000 rows.
        c.Execute("DELETE FROM T WHERE A >= 100");
    }
    qint64 antes = QFileInfo(r).size();
    CompactaArchivo(r, "nueva", "nueva");  // no password yet: opens with any
    EXPECT_LT(QFileInfo(r).size(), antes);
    EXPECT_EQ(NumeroAlAbrir(Cadena(r, "")), ado::err::ClaveIncorrecta);
    Connection c;
    c.Open(Cadena(r, "nueva"));
    Recordset rs;
    rs.Open("SELECT count(*) AS N FROM T", c);
    EXPECT_EQ(rs.Value("N").toInt(), 100);
    // Only the record set is closed; the connection alone must be enough to make compaction
    // refuse.
    rs.Close();
    // Held open elsewhere: refused, and the file stays as it was.
    QByteArray antesBytes;
    {
        QFile f(r);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        antesBytes = f.readAll();
    }
    EXPECT_THROW(CompactaArchivo(r, "nueva", "otra"), ErrorVB);
    c.Close();
    // The old password still opens the file, so the refused call did not set the new one.
    EXPECT_EQ(NumeroAlAbrir(Cadena(r, "nueva")), 0);
    // A wrong current password refuses, nothing left behind.
    EXPECT_THROW(CompactaArchivo(r, "mala", "otra"), ErrorVB);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("compacta").size(), 0);
    // A damaged file cannot be compacted; it stays in place untouched.
    Escribe("rota.mdb", QByteArray(8192, 'Q'));
    EXPECT_THROW(CompactaArchivo(Ruta("rota.mdb"), "", ""), ErrorVB);
    EXPECT_EQ(QFileInfo(Ruta("rota.mdb")).size(), 8192);
}

TEST_F(Carpeta, WritersAreNotBlockedByARecordSetLeftOpenMidway) {
    QString r = Nueva("compartida.mdb");
    Connection a, b;
    a.Open(Cadena(r));
    a.Execute("CREATE TABLE T (A INTEGER)");
    a.BeginTrans();
    // Many more rows than are read below, so the query is still unfinished when the other
    // connection writes.
    for (int i = 0; i < 5000; ++i) a.Execute("INSERT INTO T VALUES (?)", {i});
    a.CommitTrans();
    Recordset rs;
    rs.Open("SELECT A FROM T ORDER BY A", a);
    rs.Move(10);
    b.Open(Cadena(r));
    EXPECT_EQ(b.Execute("INSERT INTO T VALUES (-1)"), 1);  // another station adds a row
    // Values start at 0, so ten rows on is 10. The new row sorts first but must not shift the rows
    // of the open query; it appears only after Requery.
    EXPECT_EQ(rs.Value("A").toInt(), 10);
    rs.Requery();
    EXPECT_EQ(rs.Value("A").toInt(), -1);
}

TEST_F(Carpeta, AQueryFailingAtItsFirstRowLeavesTheFileFree) {
    QString r = Nueva("falla.mdb");
    {
        Connection c;
        c.Open(Cadena(r));
        c.Execute("CREATE TABLE T (A INTEGER)");
        // With A = 1 the query below asks for the absolute value of -9223372036854775808, which
        // does not fit in 64 bits, so SQLite fails while computing the row and not while preparing
        // it.
        c.Execute("INSERT INTO T VALUES (1)");
        Recordset rs;
        // Prepared fine, fails when the first row is computed.
        EXPECT_THROW(rs.Open("SELECT abs(-9223372036854775807 - A) AS X FROM T", c), ErrorVB);
    }
    // No statement of the failed query keeps the file open: compaction needs it alone.
    EXPECT_NO_THROW(CompactaArchivo(r, "", ""));
}
