// The paste of spreadsheet text into a real sheet file (a table of pasted texts against the
// cells stored or refused, the rows filled and added, the rights), and the import of the
// sheets of a folder laid out as the data folder, on two small folder fixtures.
#include "core/HojaPrueba.h"
#include "core/db/Esquema.h"
#include "reports/ImportProc.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// gtest finds PrintTo by argument-dependent lookup, so the overload has to sit in the namespace Qt
// was built with; the macros open and close it, and expand to nothing in a default build.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(" | ").toStdString() << ']'; }
QT_END_NAMESPACE

namespace kstr {
namespace {

// Pega writes through its own connection and the tests read the file back with SQL. SetUp leaves
// e.Modifica alone, so a test that must change filled cells sets it itself.
class Pegado : public ::testing::Test {
protected:
    // An 11-row sheet: A and B numbers, C a text of 5; row 10 holds A = 9.
    void SetUp() override {
        // The pastes name columns by number: 1 is the date, 3 the operator, 4 the logbook text,
        // and A, B and C are 6, 7 and 8.
        hp.Columnas({{"A", "V", 9}, {"B", "V", 9}, {"C", "L", 5}});
        QStringList s = {"ALTER TABLE Datos ADD [A] DOUBLE", "ALTER TABLE Datos ADD [B] DOUBLE",
                         "ALTER TABLE Datos ADD [C] VARCHAR(5)"};
        // Row n gets hour n + 7 padded to two digits, so row 1 is at 08:00 and row 11 at 18:00. B
        // and C stay NULL.
        for (int n = 1; n <= 11; ++n)
            s << QString("INSERT INTO Datos (N, FECHA, TURNO, OPERADOR, FLAGS, A) VALUES "
                         "(%1, '2024-05-01 %2:00:00', 'A', 'OP', 1, %3)")
                     .arg(n)
                     .arg(n + 7, 2, 10, QChar('0'))
                     .arg(n == 10 ? "9" : "NULL");
        hp.CreaHoja(s);
        // An added row must take these values. They differ from the stored ones, so a new row can
        // be told from a filled one.
        e.Ahora = QDateTime(QDate(2024, 5, 2), QTime(14, 30));
        e.Turno = "2";
        e.Usuario = "PEDRO";
    }
    // The splitting depends on the start column too: a bare line feed ends a row when pasting from
    // column 6, but stays inside the cell at column 4.
    ResultadoPegado Pega(const QString& texto, long n, int col) {
        auto c = hp.Abre();
        return PegaCeldas(*c, hp.h, CeldasPegadas(texto, col), n, col, e);
    }
    test::HojaPrueba hp;
    EntornoPegado e;
};

TEST_F(Pegado, ThreeRowsFromRowTenFillTwoAndAddOne) {
    e.Modifica = true;
    const ResultadoPegado r = Pega("1\t2\r\n3\t4\r\n5\t6\r\n", 10, 6);
    EXPECT_EQ(r.Escritas, 6);
    EXPECT_EQ(r.Rechazadas, 0);
    EXPECT_EQ(r.UltimoN, 12);
    EXPECT_EQ(r.UltimaCol, 7);
    // The tilde stands for NULL. Rows 10 and 11 keep their own shift, operator, flags and date,
    // while row 12 takes them from e; the final line break adds no row 13.
    EXPECT_EQ(hp.Filas("SELECT N, A, B, TURNO, OPERADOR, FLAGS, FECHA FROM Datos WHERE N >= 9 ORDER BY N"),
              (QStringList{"9|~|~|A|OP|1|2024-05-01 16:00", "10|1|2|A|OP|1|2024-05-01 17:00",
                           "11|3|4|A|OP|1|2024-05-01 18:00", "12|5|6|2|PEDRO|0|2024-05-02 14:30"}));
}

// Row 10 already holds A = 9, so the pasted 1 is refused and the 2 still goes into the empty B
// beside it.
TEST_F(Pegado, WithoutTheRightToChangeAFilledCellIsRefusedOthersWritten) {
    const ResultadoPegado r = Pega("1\t2\r\n3\t4\r\n5\t6\r\n", 10, 6);
    EXPECT_EQ(r.Rechazadas, 1);
    EXPECT_EQ(r.Escritas + r.Rechazadas, 6);
    EXPECT_EQ(hp.Filas("SELECT A, B FROM Datos WHERE N = 10"), QStringList{"9|2"});
}

TEST_F(Pegado, PastedTextsAreStoredOrRefused) {
    // Row 11 already has a date and an operator, so those cases change filled cells. SetUp does
    // not reset this flag, so it holds through the whole loop.
    e.Modifica = true;
    struct Caso {
        const char* nombre;
        const char* texto;
        int col;
        const char* consulta;   // of row 11
        const char* esperado;
        // An emptied or shortened cell counts as written, and a cell beyond column 8 enters
        // neither count: four cells pasted at C give 1 and 0.
        long escritas, rechazadas;
    } casos[] = {
        {"a decimal comma", "12,5", 6, "SELECT A FROM Datos WHERE N = 11", "12.5", 1, 0},
        {"a point, blanks around", " -0.25 ", 6, "SELECT A FROM Datos WHERE N = 11", "-0.25", 1, 0},
        {"a word in a number column is refused, never 0", "abc", 6, "SELECT A FROM Datos WHERE N = 11", "~", 0, 1},
        {"a number followed by a word", "12abc", 6, "SELECT A FROM Datos WHERE N = 11", "~", 0, 1},
        {"no date in the date column is refused, never now", "mañana", 1, "SELECT FECHA FROM Datos WHERE N = 11",
         "2024-05-01 18:00", 0, 1},
        {"a date", "3/05/2024 07:15", 1, "SELECT FECHA FROM Datos WHERE N = 11", "2024-05-03 07:15", 1, 0},
        {"no final line break keeps the last cell", "7\t8", 6, "SELECT A, B FROM Datos WHERE N = 11", "7|8", 2, 0},
        {"cells right of the last column are dropped, uncounted", "ab\tcdefgh\tx\ty", 8,
         "SELECT C FROM Datos WHERE N = 11", "ab", 1, 0},
        {"a text cut to its column", "cdefgh", 8, "SELECT C FROM Datos WHERE N = 11", "cdefg", 1, 0},
        {"a multi-line logbook cell keeps its line breaks", "uno\ndos\tZ", 4,
         "SELECT BITACORA, FLAGS FROM Datos WHERE N = 11", "uno\r\ndos|1", 1, 1},
        {"the operator trimmed and cut to 10", "  OPERADOR-LARGO ", 3, "SELECT OPERADOR FROM Datos WHERE N = 11",
         "OPERADOR-L", 1, 0},
        {"an empty cell empties the value", "\t5", 6, "SELECT A, B FROM Datos WHERE N = 11", "~|5", 2, 0},
    };
    for (const Caso& c : casos) {
        // gtest runs SetUp once for the whole test, so the file is rebuilt here; otherwise a case
        // would find values stored by the one before.
        QFile::remove(hp.h.RutaHoja);
        SetUp();
        const ResultadoPegado r = Pega(QString::fromUtf8(c.texto), 11, c.col);
        EXPECT_EQ(hp.Filas(c.consulta), QStringList{QString::fromUtf8(c.esperado)}) << c.nombre;
        EXPECT_EQ(r.Escritas, c.escritas) << c.nombre;
        EXPECT_EQ(r.Rechazadas, c.rechazadas) << c.nombre;
        // Row 11 is the last one, so a line break wrongly taken as a row end, as in the logbook
        // case, would show here as a twelfth row.
        EXPECT_EQ(hp.Filas("SELECT COUNT(*) FROM Datos"), QStringList{"11"}) << c.nombre;
    }
}

TEST(CeldasPegadas, LineEndsOfEitherKindEndRows) {
    // The literal is split because "\x016" would be read as one hexadecimal escape. The control
    // character must vanish, leaving "6".
    const std::vector<QStringList> a = CeldasPegadas("1\t2\n3\t4\r\n5\t\x01" "6", 6);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0], (QStringList{"1", "2"}));
    EXPECT_EQ(a[1], (QStringList{"3", "4"}));
    EXPECT_EQ(a[2], (QStringList{"5", "6"}));
    EXPECT_TRUE(CeldasPegadas("", 6).empty());
}

// ---- import from files

class ImportaCarpeta : public ::testing::Test {
protected:
    // A sheet file at `ruta` with characteristic columns `cols` and rows (N, date, value of
    // the first column).
    void Hoja(const QString& ruta, const QStringList& cols, const std::vector<std::pair<int, QString>>& filas) {
        QDir().mkpath(QFileInfo(ruta).absolutePath());
        const QString modelo = tmp.filePath("modelo.mdb");
        // The empty model is built once per test and copied for each sheet; the copy fails if the
        // target exists, so a path can be used once.
        if (!QFile::exists(modelo)) CreaModeloHoja(modelo);
        ASSERT_TRUE(QFile::copy(modelo, ruta));
        QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
        ado::Connection x;
        x.Open(Cadena(ruta));
        for (const QString& c : cols) x.Execute("ALTER TABLE Datos ADD [" + c + "] DOUBLE");
        // DIAM is N times 10, so a row can still be recognised by its value after its N has
        // changed. cols must not be empty, and its other columns stay NULL.
        for (const auto& [n, fecha] : filas)
            x.Execute("INSERT INTO Datos (N, FECHA, TURNO, OPERADOR, FLAGS, [" + cols[0] + "]) VALUES (?, ?, 'A', 'OP', 0, ?)",
                      {n, fecha, n * 10});
    }
    QString Cadena(const QString& ruta) const { return ConnStr(ConexionRec{}, kJet4, ruta); }
    QStringList Filas(const QString& ruta) {
        ado::Connection x;
        x.Open(Cadena(ruta));
        ado::Recordset rs;
        rs.Open("SELECT N, FECHA, DIAM FROM Datos ORDER BY N", x);
        QStringList r;
        for (; !rs.Eof(); rs.MoveNext())
            r << rs.Value(0).toString() + "|" + rs.Value(1).toDateTime().toString("MM-dd") + "|" + rs.Value(2).toString();
        return r;
    }
    QTemporaryDir tmp;
};

TEST_F(ImportaCarpeta, SheetsTwoLevelsDownAreAppendedWholeOrNotAtAll) {
    const QString fuera = tmp.filePath("fuera/"), datos = tmp.filePath("datos/");
    // The local sheet has LARGO and the outside one does not, which is accepted; the reverse, OTRA
    // in the outside F2 sheet, is refused.
    Hoja(datos + "F1/M1/P1.mdb", {"DIAM", "LARGO"}, {{1, "2024-05-01 08:00:00"}, {2, "2024-05-03 08:00:00"}});
    Hoja(fuera + "F1/M1/P1.mdb", {"DIAM"}, {{1, "2024-05-02 08:00:00"}, {2, "2024-05-04 08:00:00"}});
    Hoja(datos + "F2/M1/P1.mdb", {"DIAM"}, {{1, "2024-05-01 08:00:00"}});
    Hoja(fuera + "F2/M1/P1.mdb", {"DIAM", "OTRA"}, {{1, "2024-05-02 08:00:00"}});
    Hoja(fuera + "F1/M1/P9.mdb", {"DIAM"}, {{1, "2024-05-02 08:00:00"}});
    Hoja(fuera + "F1/M1/X/P1.mdb", {"DIAM"}, {{1, "2024-05-02 08:00:00"}});
    Hoja(fuera + "F1/P1.mdb", {"DIAM"}, {{1, "2024-05-02 08:00:00"}});
    QStringList lista = HojasDeCarpeta(fuera);
    // The order in which the folder is listed is not part of the check, so it is sorted first. The
    // sheets one and three levels down must be absent.
    lista.sort();
    EXPECT_EQ(lista, (QStringList{"F1/M1/P1.mdb", "F1/M1/P9.mdb", "F2/M1/P1.mdb"}));

    const auto cadena = [this](const QString& r) { return Cadena(r); };
    ResultadoImporta r = ImportaHoja(fuera + "F1/M1/P1.mdb", datos + "F1/M1/P1.mdb", "Datos", cadena);
    EXPECT_EQ(r.Estado, ResultadoImporta::Estado::Agregada);
    EXPECT_EQ(r.Filas, 2);
    // N after the local ones, renumbered by date afterwards.
    EXPECT_EQ(Filas(datos + "F1/M1/P1.mdb"), (QStringList{"1|05-01|10", "2|05-03|20", "3|05-02|10", "4|05-04|20"}));
    // hp serves here just for its environment e; the sheet renumbered is the one in the temporary
    // folder. The row with DIAM 10 of 2 May moves from N = 3 to N = 2.
    test::HojaPrueba hp;
    ASSERT_TRUE(RenumeraIndexa(Cadena(datos + "F1/M1/P1.mdb"), "Datos", hp.e));
    EXPECT_EQ(Filas(datos + "F1/M1/P1.mdb"), (QStringList{"1|05-01|10", "2|05-02|10", "3|05-03|20", "4|05-04|20"}));

    r = ImportaHoja(fuera + "F2/M1/P1.mdb", datos + "F2/M1/P1.mdb", "Datos", cadena);
    EXPECT_EQ(r.Estado, ResultadoImporta::Estado::OtroFormato);
    EXPECT_EQ(r.Detalle, "OTRA");
    EXPECT_EQ(Filas(datos + "F2/M1/P1.mdb").size(), 1);
    r = ImportaHoja(fuera + "F1/M1/P9.mdb", datos + "F1/M1/P9.mdb", "Datos", cadena);
    EXPECT_EQ(r.Estado, ResultadoImporta::Estado::SinHojaLocal);
    EXPECT_FALSE(QFile::exists(datos + "F1/M1/P9.mdb"));
    // A damaged outside file: an error, the local sheet untouched.
    QFile::remove(fuera + "F1/M1/P1.mdb");
    {
        QFile f(fuera + "F1/M1/P1.mdb");
        f.open(QIODevice::WriteOnly);
        f.write("no es una base de datos");
    }
    r = ImportaHoja(fuera + "F1/M1/P1.mdb", datos + "F1/M1/P1.mdb", "Datos", cadena);
    EXPECT_EQ(r.Estado, ResultadoImporta::Estado::Error);
    EXPECT_EQ(Filas(datos + "F1/M1/P1.mdb").size(), 4);
}

}  // namespace
}  // namespace kstr
