// Rows held by a record set after fetching: every value comes back as the engine gave it, the
// same when read twice, after more rows were fetched, backwards, through clones and bookmarks,
// and fresh after edits by a clone or a requery.
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kstr;
using namespace kstr::ado;

namespace {

constexpr int kFilas = 1300;  // several pages of held rows

// Column V (declared INTEGER) holds whatever the row stores, as SQLite allows; D (DATETIME)
// dates as text, as day serials, undated text and nulls; X long texts and empty ones.
QVariant V(int i) {
    switch (i % 5) {
    case 0: return i;
    case 1: return i + 0.25;
    case 2: return QString("t%1").arg(i);
    case 3: return QVariant();
    default: return qlonglong(i) * 10000000000LL;
    }
}
QVariant D(int i) {
    switch (i % 4) {
    case 0: return QDateTime(QDate(2012, 1, 1).addDays(i % 300), QTime(8 + i % 10, i % 60, 7));
    case 1: return 40909.5 + i;  // a day serial: noon of a day in 2012 onwards
    case 2: return QString("sin fecha %1").arg(i);
    default: return QVariant();
    }
}
QString X(int i) {
    if (i % 3 == 2) return QString();
    return QString("año %1 ").arg(i).repeated(i % 3 == 0 ? 400 : 1);
}
QByteArray B(int i) { return i % 2 ? QByteArray("\0\1\2", 3) + QByteArray::number(i) : QByteArray(); }

struct Filas : ::testing::Test {
    void SetUp() override {
        CreaBaseArchivo(dir.path() + "/f.mdb", "");
        cnx.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.path() + "/f.mdb;Jet OLEDB:Database Password=;");
        cnx.Execute("CREATE TABLE T (N INTEGER PRIMARY KEY, V INTEGER, D DATETIME, X MEMO, B LONGBINARY)");
        cnx.BeginTrans();
        for (int i = 0; i < kFilas; ++i) cnx.Execute("INSERT INTO T VALUES (?, ?, ?, ?, ?)", {i, V(i), D(i), X(i), B(i)});
        cnx.CommitTrans();
    }
    // Checks every column of the current row against row `i`, each read twice.
    void Compara(const Recordset& rs, int i) {
        SCOPED_TRACE(i);
        const QVariant& v = rs.Value(1);
        switch (i % 5) {
        case 0: EXPECT_EQ(v.typeId(), QMetaType::Int); break;
        case 1: EXPECT_EQ(v.typeId(), QMetaType::Double); break;
        case 2: EXPECT_EQ(v.typeId(), QMetaType::QString); break;
        case 3: EXPECT_FALSE(v.isValid()); break;
        default: EXPECT_EQ(v.typeId(), QMetaType::LongLong);
        }
        EXPECT_EQ(v, V(i));
        const QVariant& d = rs.Value(2);
        switch (i % 4) {
        case 0: EXPECT_EQ(d.toDateTime(), D(i).toDateTime()); break;
        case 1:
            EXPECT_EQ(d.toDateTime(), QDateTime(QDate(1899, 12, 30).addDays(40909 + i), QTime(12, 0)));
            break;
        case 2: EXPECT_EQ(d, D(i)); break;
        default: EXPECT_FALSE(d.isValid());
        }
        EXPECT_EQ(rs.Value(0).toInt(), i);
        EXPECT_EQ(rs.Value(3).toString(), X(i));
        EXPECT_EQ(rs.Value(4).toByteArray(), B(i));
        // The first values read still hold after the others were read, and a second read gives
        // the same value from the same place.
        EXPECT_EQ(v, V(i));
        EXPECT_EQ(&rs.Value(1), &v);
        EXPECT_EQ(rs.Value("V"), V(i));
        EXPECT_EQ(rs.Value(2), d);
    }
    QTemporaryDir dir;
    Connection cnx;
};

}  // namespace

TEST_F(Filas, ValuesComeBackForwardsBackwardsAndThroughClones) {
    Recordset rs;
    rs.Open("SELECT N, V, D, X, B FROM T ORDER BY N", cnx);
    QVariant marca;
    for (int i = 0; i < kFilas; ++i, rs.MoveNext()) {
        Compara(rs, i);
        if (i == 700) marca = rs.Bookmark();
    }
    EXPECT_TRUE(rs.Eof());
    for (int i = kFilas - 1; i >= 0; --i) {
        rs.MovePrevious();
        Compara(rs, i);
    }
    Recordset otro = rs.Clone();
    otro.SetBookmark(marca);
    Compara(otro, 700);
    for (long p : {1L, 513L, 1024L, 1300L}) {
        rs.SetAbsolutePosition(p);
        Compara(rs, int(p - 1));
        EXPECT_EQ(rs.ValorEn(p, 3).toString(), X(int(p - 1)));
        EXPECT_EQ(rs.Fields("D").OriginalValue(), rs.Value("D"));
    }
    rs.SetFilter("V IS NULL");
    EXPECT_EQ(rs.RecordCount(), kFilas / 5);
    EXPECT_EQ(rs.Value("N").toInt(), 3);
    rs.SetFilter("");
    rs.SetSort("N DESC");
    Compara(rs, kFilas - 1);
}

TEST_F(Filas, AClonesAndARequerysChangesShowOnTheRowAlreadyRead) {
    Recordset rs;
    rs.Open("SELECT N, V, D, X, B FROM T WHERE N < 600 ORDER BY N", cnx);
    EXPECT_EQ(rs.Value("X").toString(), X(0));
    cnx.Execute("UPDATE T SET X = 'cambiado', V = NULL WHERE N = 0");
    rs.Requery();
    EXPECT_EQ(rs.Value("X").toString(), "cambiado");
    EXPECT_FALSE(rs.Value("V").isValid());

    rs.Move(2);
    EXPECT_EQ(rs.Value("X").toString(), X(2));
    // A clone opened before all rows were fetched shares the rows fetched after it.
    Recordset otro = rs.Clone();
    rs.MoveLast();
    Compara(rs, 599);
    otro.Move(2);
    otro.SetValue("X", "nuevo");
    otro.SetValue("V", 7);
    otro.Update();
    rs.SetAbsolutePosition(3);
    EXPECT_EQ(rs.Value("X").toString(), "nuevo");
    otro.SetValue("X", "otra vez");
    otro.Update();
    EXPECT_EQ(rs.Value("X").toString(), "otra vez");
    EXPECT_EQ(rs.Value("V"), QVariant(7));

    cnx.Execute("UPDATE T SET X = 'de nuevo' WHERE N = 2");
    rs.Requery();
    rs.Move(2);
    EXPECT_EQ(rs.Value("X").toString(), "de nuevo");
    EXPECT_EQ(otro.Value("X").toString(), "otra vez");  // the clone keeps the old rows

    rs.AddNew();
    rs.SetValue("N", 5000);
    rs.SetValue("X", "al final");
    rs.Update();
    EXPECT_EQ(rs.Value("N").toInt(), 5000);
    EXPECT_EQ(rs.Value("X").toString(), "al final");
    EXPECT_FALSE(rs.Value("D").isValid());
    rs.MovePrevious();
    Compara(rs, 599);
}

TEST_F(Filas, FieldNamesAreFoundCaseAsideHoweverSpelt) {
    Recordset rs;
    rs.Open("SELECT 1 AS n, 2 AS N, 3 AS V, 4 AS \"[W]\" FROM T WHERE N = 0", cnx);
    struct Caso { const char* nombre; int indice; } casos[] = {
        {"n", 0}, {"N", 0}, {"V", 2}, {"v", 2}, {" V ", 2}, {"[V]", 2}, {"[W]", -1}, {"W", -1}, {"X", -1},
    };
    for (int vez = 0; vez < 2; ++vez)
        for (const auto& k : casos) {
            EXPECT_EQ(rs.IndiceCampo(k.nombre), k.indice) << k.nombre;
            if (k.indice >= 0) {
                EXPECT_EQ(rs.Value(k.nombre).toInt(), k.indice + 1) << k.nombre;
            }
        }
}
