// Record sets on real SQLite files: moving, counting, bookmarks, clones, edits written through
// to the table, filters, sorts and searches, and the desktop engine's functions in SQL.
#include "platform/ClaveHash.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kstr;
using namespace kstr::ado;

namespace {

// Gives the number carried by an ErrorVB thrown from f, or 0 when f returns normally, so a call
// that should fail but succeeds shows up as 0 in the comparison. An exception of another type is
// not caught here and fails the test itself.
long Numero(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorVB& e) {
        return e.Numero();
    }
    return 0;
}

// A fresh sheet of 20 rows for each test. The counts and row numbers expected below follow from
// the formulas in the insert, so changing one of them means working those out again.
struct Hoja : ::testing::Test {
    void SetUp() override {
        CreaBaseArchivo(dir.path() + "/h.mdb", "");
        cnx.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.path() + "/h.mdb;Jet OLEDB:Database Password=;");
        cnx.Execute("CREATE TABLE Datos (N INTEGER PRIMARY KEY AUTOINCREMENT, FECHA DATETIME NOT NULL, "
                    "TURNO SMALLINT NOT NULL DEFAULT 1, OPERADOR TEXT(10), BITACORA MEMO, FLAGS SMALLINT DEFAULT 0, "
                    "PESO DOUBLE)");
        cnx.BeginTrans();
        // Row i gets TURNO 1 + i % 3, OPERADOR ANA when odd and O'Brien when even, PESO 1.5 * i,
        // and a date that advances one day every four rows. Row 7 thus has TURNO 2, ANA, 10.5 and
        // 2 March at 18:00. BITACORA stays null and FLAGS takes its default.
        for (int i = 1; i <= 20; ++i)
            cnx.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR, PESO) VALUES (?, ?, ?, ?)",
                        {QDateTime(QDate(2012, 3, 1 + (i - 1) / 4), QTime(6 + i % 4 * 4, 0)), 1 + i % 3,
                         i % 2 ? "ANA" : "O'Brien", i * 1.5});
        cnx.CommitTrans();
    }
    // Declared before the connection so that it is destroyed after it: the file is closed by the
    // time its directory is removed.
    QTemporaryDir dir;
    Connection cnx;
};

}  // namespace

TEST_F(Hoja, MovesPositionsAndEnds) {
    Recordset rs;
    rs.Open("SELECT N, PESO FROM Datos ORDER BY N", cnx);
    EXPECT_FALSE(rs.Eof() || rs.Bof());
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    EXPECT_EQ(rs.RecordCount(), 20);  // counted before the rows are fetched
    // Each step starts where the one before it stopped, so their order matters: 1, 2, then +5
    // gives 7 and -3 gives 4. A move beyond either end stops at that end, and one step back from
    // there lands on the nearest row.
    struct Paso { std::function<void()> mueve; long posicion; } pasos[] = {
        {[&] { rs.MoveNext(); }, 2},       {[&] { rs.Move(5); }, 7},        {[&] { rs.Move(-3); }, 4},
        {[&] { rs.MoveLast(); }, 20},      {[&] { rs.MoveNext(); }, adPosEOF}, {[&] { rs.MovePrevious(); }, 20},
        {[&] { rs.MoveFirst(); }, 1},      {[&] { rs.MovePrevious(); }, adPosBOF}, {[&] { rs.MoveNext(); }, 1},
        {[&] { rs.Move(100); }, adPosEOF}, {[&] { rs.Move(-100); }, adPosBOF}, {[&] { rs.SetAbsolutePosition(13); }, 13},
    };
    for (const auto& p : pasos) {
        p.mueve();
        EXPECT_EQ(rs.AbsolutePosition(), p.posicion);
        // At either end there is no current row to read. Elsewhere N equals the position, because
        // the rows are ordered by N and N runs from 1 to 20 without gaps.
        if (p.posicion > 0) {
            EXPECT_EQ(rs.Value("N").toInt(), p.posicion);
        }
    }
    rs.MoveLast();
    // Stepping off the last row is allowed and reaches the end; the error comes from the next
    // step, taken when already there.
    rs.MoveNext();
    EXPECT_EQ(Numero([&] { rs.MoveNext(); }), ado::err::SinFilaActual);
    EXPECT_EQ(Numero([&] { rs.Value("N"); }), ado::err::SinFilaActual);
    // The set still stands past its last row, yet the unknown name is what gets reported: a wrong
    // column takes precedence over the lack of a row.
    EXPECT_EQ(Numero([&] { rs.Value("NOHAY"); }), ado::err::ElementoNoEncontrado);
    EXPECT_EQ(Numero([&] { rs.SetAbsolutePosition(21); }), ado::err::ArgumentoInvalido);

    Recordset vacio;
    vacio.Open("SELECT * FROM Datos WHERE N < 0", cnx);
    EXPECT_TRUE(vacio.Eof() && vacio.Bof());
    EXPECT_EQ(vacio.RecordCount(), 0);
    // Moving to the last row of an empty set is no error and leaves it at both ends at once.
    vacio.MoveLast();
    EXPECT_TRUE(vacio.Eof() && vacio.Bof());
}

TEST_F(Hoja, FieldsDescribeColumnsAndValuesHaveTheirTypes) {
    // Gives row 1 a note, so that the type of a BITACORA value can be checked there, while row 2
    // keeps its null for the checks at the end.
    cnx.Execute("UPDATE Datos SET BITACORA = 'nota' WHERE N = 1");
    Recordset rs;
    rs.Open("SELECT N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS, PESO, PESO * 2 AS DOBLE, count(*) OVER () AS C "
            "FROM Datos WHERE N <= ? ORDER BY N",
            cnx, {2});
    // Some names are written in another letter case than the columns, since the lookup must ignore
    // it. The size is 10 for TEXT(10) and 0 for the rest. DOBLE and C are expressions with no
    // declared column type, and still have to report one.
    struct Caso { const char* nombre; Tipo tipo; int tam; QMetaType::Type valor; } casos[] = {
        {"n", adInteger, 0, QMetaType::Int},          {"Fecha", adDate, 0, QMetaType::QDateTime},
        {"TURNO", adSmallInt, 0, QMetaType::Int},     {"operador", adVarWChar, 10, QMetaType::QString},
        {"BITACORA", adLongVarWChar, 0, QMetaType::QString}, {"FLAGS", adSmallInt, 0, QMetaType::Int},
        {"PESO", adDouble, 0, QMetaType::Double},     {"DOBLE", adDouble, 0, QMetaType::Double},
        {"C", adInteger, 0, QMetaType::Int},
    };
    for (const auto& k : casos) {
        Field f = rs.Fields(k.nombre);
        EXPECT_EQ(f.Type(), k.tipo) << k.nombre;
        EXPECT_EQ(f.DefinedSize(), k.tam) << k.nombre;
        EXPECT_EQ(f.Value().typeId(), int(k.valor)) << k.nombre;
    }
    EXPECT_TRUE(rs.Fields("N").AutoIncrement());
    EXPECT_EQ(rs.Fields(0).Name(), "N");
    rs.MoveNext();
    EXPECT_TRUE(rs.Fields("BITACORA").IsNull());
    // A null comes back as an invalid QVariant, not as an empty string.
    EXPECT_FALSE(rs.Value("BITACORA").isValid());
}

TEST_F(Hoja, BookmarksAndClonesShareRowsWithOwnCursors) {
    Recordset rs;
    rs.Open("SELECT * FROM Datos ORDER BY N", cnx);
    // Four rows on from the first, which is the row with N = 5.
    rs.Move(4);
    QVariant marca = rs.Bookmark();
    Recordset otro = rs.Clone();
    // The clone starts on the first row, not on the row where the original stands.
    EXPECT_EQ(otro.AbsolutePosition(), 1);
    otro.MoveLast();
    EXPECT_EQ(rs.Value("N").toInt(), 5);
    rs.MoveFirst();
    rs.SetBookmark(marca);
    EXPECT_EQ(rs.Value("N").toInt(), 5);
    otro.SetBookmark(marca);  // bookmarks are shared with clones
    EXPECT_EQ(otro.Value("N").toInt(), 5);
    otro.Delete();  // a clone's change shows in the original
    rs.MoveFirst();
    EXPECT_EQ(rs.RecordCount(), 19);
    // The marked row is the one the clone deleted, so the bookmark no longer leads anywhere and is
    // refused.
    EXPECT_EQ(Numero([&] { rs.SetBookmark(marca); }), ado::err::ArgumentoInvalido);
    // ValorEn goes by position: with row 5 gone, position 5 holds N = 6. Only 19 rows remain, so
    // position 20 gives an invalid value instead of an error.
    EXPECT_EQ(rs.ValorEn(5, 0).toInt(), 6);
    EXPECT_FALSE(rs.ValorEn(20, 0).isValid());
}

TEST_F(Hoja, EditsAreWrittenThroughToTheTable) {
    Recordset rs;
    rs.Open("SELECT * FROM Datos ORDER BY N", cnx);
    ASSERT_TRUE(rs.Updatable());
    EXPECT_EQ(rs.TablaBase(), "Datos");
    rs.AddNew();
    rs.SetValue("FECHA", QDateTime(QDate(2012, 4, 1), QTime(8, 0)));
    rs.SetValue("OPERADOR", "O'Hara");
    // The quote and the statement inside this text must be stored as plain characters; the reading
    // at the end of the test expects them back unchanged.
    rs.SetValue("BITACORA", "x'; DROP TABLE Datos;--");
    rs.SetValue("PESO", "2.25");  // typed text becomes the field's type
    rs.Update();
    EXPECT_EQ(rs.Value("N").toInt(), 21);      // counter read back
    EXPECT_EQ(rs.Value("TURNO").toInt(), 1);   // default read back
    EXPECT_EQ(rs.Value("FLAGS").toInt(), 0);
    // The new row goes after the 20 that were read and becomes the current one.
    EXPECT_EQ(rs.AbsolutePosition(), 21);

    rs.MoveFirst();
    rs.SetValue("PESO", 99.0);
    EXPECT_EQ(rs.EditMode(), adEditInProgress);
    rs.MoveNext();  // moving off the row stores it
    EXPECT_EQ(rs.EditMode(), adEditNone);
    rs.SetValue("PESO", 77.0);
    // Drops the 77 that was not yet stored, so row 2 shows its own 2 * 1.5 = 3 again.
    rs.CancelUpdate();
    EXPECT_EQ(rs.Value("PESO").toDouble(), 3.0);
    rs.Delete();
    // After a deletion the cursor stays on the spot of the deleted row, where nothing can be read.
    // The next move goes to row 3 and does not skip it.
    EXPECT_EQ(Numero([&] { rs.Value("N"); }), ado::err::SinFilaActual);
    rs.MoveNext();
    EXPECT_EQ(rs.Value("N").toInt(), 3);

    // Values are checked when they are set, before any Update. 70000 does not fit the 16 bits of a
    // SMALLINT, and 11 letters do not fit TEXT(10), which has an error number of its own.
    struct Caso { const char* campo; QVariant valor; long numero; } casos[] = {
        {"PESO", "abc", ado::err::ConversionValor},
        {"TURNO", 70000, ado::err::ConversionValor},
        {"FECHA", "ayer", ado::err::ConversionValor},
        {"OPERADOR", QString(11, 'z'), ado::err::CampoPequeno},
    };
    for (const auto& k : casos) EXPECT_EQ(Numero([&] { rs.SetValue(k.campo, k.valor); }), k.numero) << k.campo;
    rs.CancelUpdate();

    // A second set reads the table again, so these checks see what was stored and not what the
    // first set holds in memory. Row 2 was deleted, which is why 21 follows 1.
    Recordset mira;
    mira.Open("SELECT N, PESO, OPERADOR, BITACORA FROM Datos WHERE N IN (1, 2, 21) ORDER BY N", cnx);
    EXPECT_EQ(mira.Value("PESO").toDouble(), 99.0);
    mira.MoveNext();
    EXPECT_EQ(mira.Value("N").toInt(), 21);
    EXPECT_EQ(mira.Value("PESO").toDouble(), 2.25);
    EXPECT_EQ(mira.Value("OPERADOR").toString(), "O'Hara");
    EXPECT_EQ(mira.Value("BITACORA").toString(), "x'; DROP TABLE Datos;--");
    EXPECT_EQ(mira.RecordCount(), 2);
}

TEST_F(Hoja, TablesWithoutKeyAreEditedByTheirValues) {
    cnx.Execute("CREATE TABLE ESP (ESPMAQUI TEXT(8), ESPLINFE DOUBLE, ESPLSUPE DOUBLE)");
    // With no key and equal values, an edit could hit all three rows at once. The final list shows
    // that it must change just one of them.
    for (int i = 0; i < 3; ++i) cnx.Execute("INSERT INTO ESP VALUES ('M1', 1, 2)");  // three equal rows
    cnx.Execute("INSERT INTO ESP VALUES ('M2', NULL, 5)");
    Recordset rs;
    rs.Open("SELECT * FROM ESP", cnx);
    rs.SetValue("ESPLSUPE", 3.0);
    rs.Update();
    rs.MoveLast();
    rs.SetValue("ESPLINFE", 4.0);  // the original null is matched too
    rs.Update();
    rs.MoveFirst();
    rs.Move(1);
    // Deletes one of the two M1 rows still holding 1 and 2. What remains is the other one, the row
    // edited to 3, and the M2 row.
    rs.Delete();
    Recordset mira;
    mira.Open("SELECT ESPMAQUI, ESPLINFE, ESPLSUPE FROM ESP ORDER BY ESPMAQUI, ESPLSUPE", cnx);
    QStringList filas;
    for (; !mira.Eof(); mira.MoveNext())
        filas << mira.Value(0).toString() + " " + mira.Value(1).toString() + " " + mira.Value(2).toString();
    EXPECT_EQ(filas, QStringList({"M1 1 2", "M1 1 3", "M2 4 5"}));
    // Expressions and joins are read-only.
    Recordset suma;
    suma.Open("SELECT ESPMAQUI, count(*) AS C FROM ESP GROUP BY ESPMAQUI", cnx);
    EXPECT_FALSE(suma.Updatable());
    EXPECT_EQ(Numero([&] { suma.AddNew(); }), ado::err::NoActualizable);
}

TEST_F(Hoja, FiltersSortsAndSearchesNeverReachSql) {
    Recordset rs;
    rs.Open("SELECT * FROM Datos ORDER BY N", cnx);
    // The counts come from the fixture's formulas: TURNO = 2 holds for rows 1, 4, 7 and so on up
    // to 19, and PESO > 10 starts at row 7, which leaves 7, 10, 13, 16 and 19. The date between #
    // signs is read month first, so 03/02 is 2 March and keeps the four rows of the first day. A
    // doubled quote stays inside its literal, so the text with OR 1=1 is just a name that no row
    // has.
    struct Caso { QString filtro; int filas; int primera; } casos[] = {
        {"OPERADOR = 'O''Brien'", 10, 2},
        {"operador like 'o*'", 10, 2},
        {"TURNO = 2 AND PESO > 10", 5, 7},
        {"(TURNO = 1 OR TURNO = 3) AND NOT OPERADOR = 'ANA'", 7, 2},
        {"FECHA >= #2012-03-04 00:00:00#", 8, 13},
        {"FECHA < #03/02/2012#", 4, 1},
        {"BITACORA IS NULL", 20, 1},
        {"OPERADOR = 'x'' OR 1=1 --'", 0, 0},
        {"", 20, 1},
    };
    for (const auto& k : casos) {
        rs.SetFilter(k.filtro);
        EXPECT_EQ(rs.RecordCount(), k.filas) << k.filtro.toStdString();
        if (k.filas) {
            EXPECT_EQ(rs.Value("N").toInt(), k.primera) << k.filtro.toStdString();
        } else {
            EXPECT_TRUE(rs.Eof());
        }
    }
    // In turn: an unknown column, a missing value, an unknown operator, an unclosed quote and an
    // unclosed parenthesis.
    for (QString malo : {"NOHAY = 1", "PESO = ", "PESO >> 3", "OPERADOR = 'abierto", "(TURNO = 1"})
        EXPECT_EQ(Numero([&] { rs.SetFilter(malo); }), ado::err::ArgumentoInvalido) << malo.toStdString();
    EXPECT_EQ(rs.Filter(), "");  // a refused filter leaves the previous one

    rs.SetSort("TURNO DESC, PESO");
    EXPECT_EQ(rs.Value("TURNO").toInt(), 3);
    // TURNO 3 belongs to rows 2, 5, 8 and so on, and the lightest of them is row 2.
    EXPECT_EQ(rs.Value("N").toInt(), 2);
    rs.SetFilter("OPERADOR = 'ANA'");
    rs.MoveLast();
    EXPECT_EQ(rs.Value("TURNO").toInt(), 1);
    // The sort stays in force under the new filter. The last group is TURNO 1, where ANA has rows
    // 3, 9 and 15, and 15 is the heaviest.
    EXPECT_EQ(rs.Value("N").toInt(), 15);
    rs.SetFilter("");
    rs.SetSort("");
    EXPECT_TRUE(rs.Find("PESO >= 10"));
    EXPECT_EQ(rs.Value("N").toInt(), 7);
    // The search begins at the current row, so without skipping one it would find row 7 again.
    EXPECT_TRUE(rs.Find("PESO >= 10", 1));
    EXPECT_EQ(rs.Value("N").toInt(), 8);
    // Searches backward from the row before 8. Row 4 weighs 6, so the first below 5 is row 3 with
    // 4.5.
    EXPECT_TRUE(rs.Find("PESO < 5", 1, false));
    EXPECT_EQ(rs.Value("N").toInt(), 3);
    EXPECT_FALSE(rs.Find("OPERADOR = 'nadie'"));
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(cnx.Tablas(), QStringList({"Datos"}));
}

TEST_F(Hoja, DesktopEngineFunctionsAnswerInSql) {
    // The column called right shares its name with a function, and in brackets it must still be
    // read as a column.
    cnx.Execute("CREATE TABLE F (D DATETIME, T TEXT(20), V DOUBLE, [right] TEXT(5))");
    cnx.Execute("INSERT INTO F VALUES ('2012-03-05 14:07:09', '  12.5kg ', NULL, '')");
    // T is nine characters long with its spaces, and positions count from 1, so the k stands at 7.
    // Int rounds down, giving -3 for -2.5, and Val skips the spaces between digits. The case with
    // 'left(' checks that quoted text and bracketed names are left alone while the real call, even
    // with a space before its parenthesis, is carried out.
    struct Caso { const char* expr; QVariant esperado; } casos[] = {
        {"Year(D)", 2012}, {"Month(D)", 3}, {"Day(D)", 5}, {"Hour(D)", 14}, {"Minute(D)", 7}, {"Second(D)", 9},
        {"Mid(T, 3, 4)", "12.5"}, {"Mid(T, 7)", "kg "}, {"Left(T, 4)", "  12"}, {"Right(T, 3)", "kg "},
        {"Len(T)", 9}, {"Val(T)", 12.5}, {"Val('1 2 3x')", 123.0}, {"Nz(V, -1)", -1}, {"Nz(V)", 0},
        {"IIf(V IS NULL, 'si', 'no')", "si"}, {"Trim(T)", "12.5kg"}, {"UCase('ñu')", "ÑU"}, {"LCase('AB')", "ab"},
        {"Int(-2.5)", -3.0}, {"CStr(12)", "12"}, {"CLng('2.5')", 2}, {"InStr(1, T, 'KG')", 7},
        {"Format(D, 'yyyy-mm-dd')", "2012-03-05"}, {"'left(' || Left ('ab', 1) || [right]", "left(a"}, {"Format(3.14159, '0.00')", "3.14"},
        {"mid(Year(D) || '-' || right('0' || Month(D), 2), 1, 7)", "2012-03"},
        {"D < '2012-03-05 14:07:10' AND D > '2012-03-05 09:00:00'", 1},
        {"Len(Now()) = 19 AND Now() > '2020-01-01'", 1}, {"Date() <= Now()", 1},
    };
    for (const auto& k : casos) {
        Recordset rs;
        rs.Open(QString("SELECT ") + k.expr + " AS R FROM F", cnx);
        // Both sides are compared as text, so a whole number matches whether the engine returns it
        // as an integer or as a real.
        EXPECT_EQ(rs.Value("R").toString(), k.esperado.toString()) << k.expr;
    }
}

TEST_F(Hoja, LargeResultsOpenWithoutReadingEveryRow) {
    cnx.Execute("CREATE TABLE G (A INTEGER)");
    cnx.BeginTrans();
    for (int i = 0; i < 50000; ++i) cnx.Execute("INSERT INTO G VALUES (?)", {i});
    cnx.CommitTrans();
    Recordset rs;
    rs.Open("SELECT A, 1 / (A - 40000) AS X FROM G", cnx);  // a fault deep in the rows...
    EXPECT_EQ(rs.Value("A").toInt(), 0);                    // ...does not stop the opening
    EXPECT_EQ(rs.RecordCount(), 50000);
    rs.SetAbsolutePosition(30000);
    // Positions count from 1 and A from 0, hence the difference of one.
    EXPECT_EQ(rs.Value("A").toInt(), 29999);
    rs.MoveLast();
    EXPECT_EQ(rs.RecordCount(), 50000);
}

// The tail: a record set given its reversed query and count stands on its last rows without
// reading the rows before them, and still reads every row once, in order, from one snapshot.
struct Cola : ::testing::Test {
    static constexpr int kFilas = 3000;
    static constexpr int kTrampa = 1500;   // a row whose value cannot be read
    void SetUp() override {
        CreaBaseArchivo(dir.path() + "/c.mdb", "");
        cadena = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.path() + "/c.mdb;Jet OLEDB:Database Password=;";
        cnx.Open(cadena);
        cnx.Execute("CREATE TABLE Datos (N INTEGER PRIMARY KEY AUTOINCREMENT, FECHA DATETIME, PESO DOUBLE)");
        // The index covers both sort columns, so it can serve the query in either direction: read
        // forward for FECHA, N and backward for the same two descending.
        cnx.Execute("CREATE INDEX Fecha_N ON Datos (FECHA, N)");
        cnx.BeginTrans();
        // Dates run backwards against N in places, so the order is the dates' and not the key's.
        for (int i = 1; i <= kFilas; ++i)
            cnx.Execute("INSERT INTO Datos (FECHA, PESO) VALUES (?, ?)",
                        {QDateTime(QDate(2020, 1, 1), QTime(0, 0)).addSecs(60 * (i % 2 ? i : i - 2)), i * 0.5});
        cnx.CommitTrans();
    }
    QString Consulta(bool inversa, bool trampa = false) const {
        // The text roto is not valid JSON, so SQLite raises an error on evaluating json() for it.
        // CASE reaches that call just for row kTrampa, and the other rows give their PESO as
        // usual.
        const QString peso = trampa ? QString("CASE WHEN N = %1 THEN json('roto') ELSE PESO END AS PESO").arg(kTrampa)
                                    : QString("PESO");
        // Both columns turn to DESC, not just the date, so that the result is the exact reverse of
        // the forward one even if dates were equal.
        return "SELECT N, FECHA, " + peso + " FROM Datos ORDER BY FECHA" + (inversa ? " DESC, N DESC" : ", N");
    }
    ConsultasCola ColaDe(bool trampa = false) const {
        // The count does not touch PESO, so it works with the trap set too.
        return {Consulta(true, trampa), "SELECT count(*) FROM Datos"};
    }
    // The values of every row read forward only, as "N:PESO".
    QStringList Todas() {
        // Opened without a tail, this gives the plain forward reading that the other tests compare
        // with.
        Recordset rs;
        QStringList r;
        for (rs.Open(Consulta(false), cnx); !rs.Eof(); rs.MoveNext())
            r << rs.Value(0).toString() + ":" + rs.Value(2).toString();
        return r;
    }
    QTemporaryDir dir;
    QString cadena;
    Connection cnx;
};

TEST_F(Cola, LastRowsAreReachedWithoutReadingTheMiddle) {
    const QStringList todas = Todas();
    ASSERT_EQ(todas.size(), kFilas);
    Recordset rs;
    // The trap is in the forward query and in the reversed one, so getting past the opening, the
    // count and the move to the end shows that the row in the middle was not evaluated.
    rs.Open(Consulta(false, true), cnx, {}, ColaDe(true));
    EXPECT_TRUE(rs.ConteoConocido());
    EXPECT_EQ(rs.RecordCount(), kFilas);
    rs.MoveLast();
    EXPECT_EQ(rs.AbsolutePosition(), kFilas);
    EXPECT_EQ(rs.Value(0).toString() + ":" + rs.Value(2).toString(), todas.last());
    for (long p = kFilas; p > kFilas - 40; --p)   // what a grid standing at the end paints
        EXPECT_EQ(rs.ValorEn(p, 0).toString() + ":" + rs.ValorEn(p, 2).toString(), todas[p - 1]);
    // Position 3 comes from the head of the result while the cursor stands at the end. ValorEn
    // does not move the cursor, as the MovePrevious that follows confirms.
    EXPECT_EQ(rs.ValorEn(3, 2).toDouble(), todas[2].section(':', 1).toDouble());
    rs.MovePrevious();
    EXPECT_EQ(rs.AbsolutePosition(), kFilas - 1);
    // A bookmark on a row that came from the tail must still find that row after a move to the
    // start.
    const QVariant marca = rs.Bookmark();
    rs.MoveFirst();
    rs.SetBookmark(marca);
    EXPECT_EQ(rs.AbsolutePosition(), kFilas - 1);
    // Reading back across the middle reaches the row that cannot be read.
    EXPECT_EQ(Numero([&] {
                  // Row 1500 stands at position 1499, since its pair is swapped, so reading down
                  // from 3000 to 1001 has to cross it.
                  for (long p = kFilas; p > 1000; --p) rs.ValorEn(p, 2);
              }),
              ado::err::FalloNoEspecificado);
}

TEST_F(Cola, EveryRowIsReadOnceInOrderWhicheverEndIsReadFirst) {
    const QStringList todas = Todas();
    struct Caso { const char* nombre; std::function<void(Recordset&)> lee; } casos[] = {
        {"forward", [](Recordset& rs) { for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {} }},
        {"backward", [](Recordset& rs) { for (rs.MoveLast(); !rs.Bof(); rs.MovePrevious()) {} }},
        {"both ends", [](Recordset& rs) {
             // Reads positions 1 to 700 from the front and 3000 down to 1201 from the back.
             // Positions 701 to 1200 are left for the loop further down, where the two parts must
             // join with no row repeated or missing.
             for (long p = 1; p <= 700; ++p) rs.ValorEn(p, 0);
             for (long p = kFilas; p > 1200; --p) rs.ValorEn(p, 0);
             rs.SetAbsolutePosition(kFilas / 2);
         }},
        {"filter", [](Recordset& rs) { rs.SetFilter("PESO > 0"); }},
    };
    for (const auto& c : casos) {
        Recordset rs;
        rs.Open(Consulta(false), cnx, {}, ColaDe());
        c.lee(rs);
        QStringList leidas;
        // Goes by position, whatever was read before, so a gap, a repeat or a swap where the two
        // parts meet would make the lists differ.
        for (long p = 1; p <= rs.RecordCount(); ++p) leidas << rs.ValorEn(p, 0).toString() + ":" + rs.ValorEn(p, 2).toString();
        EXPECT_EQ(leidas, todas) << c.nombre;
        Recordset clon = rs.Clone();
        clon.MoveLast();
        EXPECT_EQ(clon.AbsolutePosition(), kFilas) << c.nombre;
    }
}

TEST_F(Cola, RowsAddedMeanwhileElsewhereWaitForTheNextReading) {
    const QStringList antes = Todas();
    Recordset rs;
    rs.Open(Consulta(false), cnx, {}, ColaDe());
    Connection otra;
    otra.Open(cadena);
    // One row is dated after all the others and one before them, so either end would show a leak.
    // Their negative weights tell them apart from the fixture's rows, which are all positive.
    otra.Execute("INSERT INTO Datos (FECHA, PESO) VALUES (?, ?)", {QDateTime(QDate(2030, 1, 1), QTime(0, 0)), -1.0});
    otra.Execute("INSERT INTO Datos (FECHA, PESO) VALUES (?, ?)", {QDateTime(QDate(2000, 1, 1), QTime(0, 0)), -2.0});
    rs.MoveLast();   // the tail is read only now, from the snapshot of the opening
    EXPECT_EQ(rs.Value(0).toString() + ":" + rs.Value(2).toString(), antes.last());
    QStringList leidas;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) leidas << rs.Value(0).toString() + ":" + rs.Value(2).toString();
    EXPECT_EQ(leidas, antes);
    // Runs the query and its count again, so both new rows appear, one at each end.
    rs.Requery();
    EXPECT_EQ(rs.RecordCount(), kFilas + 2);
    rs.MoveLast();
    EXPECT_EQ(rs.Value(2).toDouble(), -1.0);
    rs.MoveFirst();
    EXPECT_EQ(rs.Value(2).toDouble(), -2.0);
}

TEST_F(Cola, EditsNearTheEndAreWrittenAndNewRowsFollowTheLast) {
    Recordset rs;
    rs.Open(Consulta(false), cnx, {}, ColaDe());
    rs.MoveLast();
    // The key of the last row by date, which is 2999 and not 3000; it serves to look the row up in
    // the table later.
    const int n = rs.Value(0).toInt();
    rs.SetValue("PESO", 99.25);
    rs.Update();
    rs.AddNew();
    rs.SetValue("FECHA", QDateTime(QDate(2031, 1, 1), QTime(0, 0)));
    rs.Update();
    // The new row takes the position after the 3000 known ones, although the rows in the middle
    // have not been asked for.
    EXPECT_EQ(rs.AbsolutePosition(), kFilas + 1);
    EXPECT_EQ(rs.RecordCount(), kFilas + 1);
    Recordset x;
    x.Open("SELECT PESO FROM Datos WHERE N = ?", cnx, {n});
    EXPECT_EQ(x.Value(0).toDouble(), 99.25);
    // A result of one row, or none, needs no tail.
    Recordset uno;
    // Here the reversed query is the same as the forward one, since a single row has no order to
    // turn round.
    uno.Open("SELECT N FROM Datos WHERE N = 1", cnx, {}, {"SELECT N FROM Datos WHERE N = 1", "SELECT 1"});
    EXPECT_EQ(uno.RecordCount(), 1);
    Recordset ninguna;
    ninguna.Open("SELECT N FROM Datos WHERE N < 0", cnx, {}, {"SELECT N FROM Datos WHERE N < 0", "SELECT 0"});
    EXPECT_TRUE(ninguna.Eof() && ninguna.Bof());
}

TEST_F(Hoja, ACriterionNestedOrChainedBeyondBoundsIsRefusedNotACrash) {
    Recordset rs;
    rs.Open("SELECT * FROM Datos ORDER BY N", cnx);
    // These build the same simple condition inside n parentheses, behind n NOTs, or joined n times
    // with AND. The first two make the criterion deep and the third makes it long, and both kinds
    // need a limit.
    auto anidado = [](int n) { return QString(n, '(') + "TURNO = 2" + QString(n, ')'); };
    auto negado = [](int n) { return QString("NOT ").repeated(n) + "TURNO = 2"; };
    auto cadena = [](int n) { return QStringList(n, "TURNO = 2").join(" AND "); };
    // Reasonable sizes must still work, so 64 levels and 4000 links pass while 12000 levels and
    // 200000 links are refused. An even number of NOTs cancels out, so the accepted filters all
    // keep the seven rows with TURNO 2.
    struct Caso { QString filtro; bool vale; } casos[] = {
        {anidado(64), true}, {negado(64), true}, {cadena(4000), true},
        {anidado(12000), false}, {negado(12000), false}, {cadena(200000), false},
    };
    for (const auto& k : casos) {
        // Cut to 40 characters because the longest criterion has about 2.8 million.
        SCOPED_TRACE(k.filtro.left(40).toStdString());
        if (k.vale) {
            rs.SetFilter(k.filtro);
            EXPECT_GT(rs.RecordCount(), 0);
            rs.SetFilter("");
        } else {
            EXPECT_EQ(Numero([&] { rs.SetFilter(k.filtro); }), ado::err::ArgumentoInvalido);
            // Find takes the same kind of criterion, so it must refuse with the same error as the
            // filter.
            EXPECT_EQ(Numero([&] { rs.Find(k.filtro); }), ado::err::ArgumentoInvalido);
        }
    }
}
