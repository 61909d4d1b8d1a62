// Recalculating the calculated columns of a range of rows on a sheet file: the rows of the
// range and no others, one transaction with one change-log line, nothing written when nothing
// changes, everything rolled back on a failure, and expressions the database could not run.
#include "core/HojaPrueba.h"

#include "core/sheet/Recalculo.h"
#include "platform/ErrorVB.h"

using namespace kstr;

namespace {

struct Recalculo : ::testing::Test {
    void SetUp() override {
        t.Columnas({{"A", "V", 9}, {"B", "V", 9}, {"S", "V", 9}, {"Q", "V", 9}, {"K", "V", 9}, {"E", "V", 9}});
        const char* formulas[] = {"", "", "", "SUM(@A,@B)", "@A/@B", "INC(1)", "@A^2+7\\2"};
        for (int i = 1; i <= 6; ++i) {
            ColCarac& c = t.h.Columnas[size_t(i)];
            c.Decim = 2, c.FmtDato = "###0.00", c.LimInfC = -9999999, c.LimSupC = 9999999;
            c.Formu = formulas[i];
            c.Captura = c.Formu.isEmpty() ? "M" : "C";
        }
        QStringList filas;
        for (int n = 1; n <= 20; ++n)
            filas << QString("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, A, B) VALUES ('2024-05-%1 08:00:00', 1, 'ANA', "
                             "0, %2, %3)")
                         .arg(n, 2, 10, QChar('0'))
                         .arg(n)
                         .arg(n % 4);
        QStringList sql{"ALTER TABLE Datos ADD A DOUBLE", "ALTER TABLE Datos ADD B DOUBLE", "ALTER TABLE Datos ADD S DOUBLE",
                        "ALTER TABLE Datos ADD Q DOUBLE", "ALTER TABLE Datos ADD K DOUBLE", "ALTER TABLE Datos ADD E DOUBLE"};
        t.CreaHoja(sql + filas);
        CompilaFormulas(t.h, t.ui, t.lang);
        ASSERT_TRUE(t.ui.Textos().isEmpty());
        datos.Open(t.c.StrCnxDatos);
    }
    ResultadoRecalculo Corre(long ini, long fin, std::vector<int> cols = {3, 4, 5, 6}) {
        return RecalculaRango(datos, t.h, cols, ini, fin, OpcionesFormula{}, t.e);
    }
    QStringList Log() { return t.Filas("SELECT ACCION FROM Log"); }

    test::HojaPrueba t;
    ado::Connection datos;
};

}  // namespace

TEST_F(Recalculo, TheRowsOfTheRangeAreStoredAsTypingThemWouldAndLoggedOnce) {
    const ResultadoRecalculo r = Corre(5, 9);
    EXPECT_EQ(r.filas, 5);
    EXPECT_EQ(t.Filas("SELECT N, S, Q, K, E FROM Datos WHERE N BETWEEN 4 AND 10 ORDER BY N"),
              QStringList({"4|~|~|~|~", "5|6|5|1|28", "6|8|3|2|39", "7|10|2.33|3|52", "8|8|~|4|67", "9|10|9|5|84",
                           "10|~|~|~|~"}))
        << "Q of a row dividing by zero stays empty; E is worked out by the suite, never by the database";
    EXPECT_EQ(r.celdas, 19);
    EXPECT_EQ(r.primeraFecha, QDateTime(QDate(2024, 5, 5), QTime(8, 0)));
    EXPECT_EQ(Log(), QStringList{AccionRecalculo(t.lang, t.h, {3, 4, 5, 6}, 5, 9, 19)});
    EXPECT_EQ(Log()[0], "[53.0] N=5-9 S Q K E: 19");

    // The same run again changes nothing and writes no second line.
    EXPECT_EQ(Corre(5, 9).celdas, 0);
    EXPECT_EQ(Log().size(), 1);
    // Only the current column; the counter goes on from the values just stored.
    EXPECT_EQ(Corre(10, 11, {5}).celdas, 2);
    EXPECT_EQ(t.Filas("SELECT K FROM Datos WHERE N IN (10, 11) ORDER BY N"), QStringList({"6", "7"}));
    EXPECT_EQ(Log().size(), 2);
    EXPECT_TRUE(t.ui.Textos().isEmpty()) << t.ui.Textos().join("|").toStdString();
}

TEST_F(Recalculo, AFailureRollsTheWholeRunBack) {
    Corre(1, 3);
    const QStringList antes = t.Filas("SELECT * FROM Datos ORDER BY N");
    auto x = t.Abre();
    x->Execute("CREATE TRIGGER NoDiez BEFORE UPDATE ON Datos WHEN NEW.N = 10 BEGIN SELECT RAISE(ABORT, 'no'); END");
    x->Execute("UPDATE Datos SET A = 100 WHERE N <= 3");
    x.reset();
    EXPECT_THROW(Corre(1, 20), ErrorVB);
    EXPECT_FALSE(datos.EnTransaccion());
    EXPECT_EQ(t.Filas("SELECT S FROM Datos WHERE N <= 3 ORDER BY N"), QStringList({"2", "4", "6"}))
        << "rows before the failing one keep their old values";
    EXPECT_EQ(Log().size(), 1);
}

TEST_F(Recalculo, AnErrorOfAFormulaIsToldOncePerRun) {
    t.h.Columnas[6].Formu = "@A+\"x\"";
    CompilaFormulas(t.h, t.ui, t.lang);
    const ResultadoRecalculo r = Corre(1, 20, {6});
    ASSERT_EQ(r.errores.size(), 1);
    EXPECT_TRUE(r.errores[0].startsWith("Module1. Eval(1+\"x\")")) << r.errores[0].toStdString();
    EXPECT_EQ(t.Filas("SELECT count(*) FROM Datos WHERE E IS NOT NULL"), QStringList{"0"});
    EXPECT_FALSE(t.Abre()->ExisteTabla("Log")) << "no change, no change-log line";
}
