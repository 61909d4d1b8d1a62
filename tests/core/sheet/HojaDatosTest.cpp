// Storage of a data sheet: the structure check and repair against the format's columns, the
// renumbering in time order (also when it is killed half-way), the audit copy and the change
// log, on real sheet files.
#include "core/CatalogoHoja.h"

#include "core/sheet/ColumnaCarac.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/sheet/HojaEjemplo.h"
#include "core/sheet/MarcasBitacora.h"

#include "core/base/Reloj.h"
#include "core/db/Dialecto.h"
#include "platform/ado/Error.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <array>
#include <sys/wait.h>
#include <unistd.h>

using namespace kstr;
using test::HojaPrueba;

namespace {

// Hashes the complete contents of the file, so two equal results mean that the bytes on disk did
// not change. A test takes one before a call and one after it to prove that the sheet was neither
// repaired nor compacted.
QByteArray Huella(const QString& ruta) {
    QFile f(ruta);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// GoogleTest builds a new fixture object for each test, so the password, format columns, queued
// answers and recorded messages set in one test do not reach the next.
struct Estructura : ::testing::Test {
    HojaPrueba t;
};

}  // namespace

TEST_F(Estructura, NewCharacteristicsAddOneColumnOfTheirTypeToSamplesAndAudit) {
    // The password has to be in place before the sheet is made, because the last part of the test
    // checks that the repaired file still refuses a connection that does not carry it.
    t.c.ClaveBD = "hoja-9";
    const QString ruta = t.CreaHoja({"ALTER TABLE Datos ADD [DIAM] DOUBLE",
                                     "INSERT INTO Datos (FECHA, TURNO, OPERADOR, DIAM) VALUES ('2024-03-01 08:00:00', 1, 'ANA', 10.01)",
                                     "CREATE TABLE Audit ([FECHA] DATETIME, [TURNO] SMALLINT, [OPERADOR] TEXT(10), "
                                     "[BITACORA] MEMO, [FLAGS] SMALLINT, [DIAM] DOUBLE, [N] INTEGER)"});
    // DIAM is already in both tables, so three keys are missing, which is the 3 in the question
    // below. The type follows the entry's letter: A gives DOUBLE, while D and L give TEXT with the
    // entry's length. The key "peso" becomes the column PESO.
    t.Columnas({{"DIAM", "V", 9}, {"peso", "A", 9}, {"NOTA", "D", 30}, {"LOTE", "L", 14}});
    EXPECT_TRUE(VerifyStructOK(ruta, true, true, t.h, t.datos, t.e));
    // The check must not leave the caller's data connection open, even when it had repair work to
    // do on the file.
    EXPECT_FALSE(t.datos.IsOpen());

    ASSERT_EQ(t.ui.Mostrados.size(), 1u);   // the question, and nothing else
    const auto& q = t.ui.Mostrados[0];
    EXPECT_EQ(q.titulo, "[0.53] F1");
    EXPECT_EQ(q.texto, ruta + "\n\n[0.50]  3  [0.54]\n\n[0.52]");
    // The first six columns are the fixed ones (N to FLAGS), so mid(6) leaves the characteristics.
    // In the audit table seven columns are skipped, since DIAM and N were already there and the
    // new ones are added behind N.
    EXPECT_EQ(t.Estructura("Datos").mid(6), QStringList({"DIAM:DOUBLE", "PESO:DOUBLE", "NOTA:TEXT(30)", "LOTE:TEXT(14)"}));
    EXPECT_EQ(t.Estructura("Audit").mid(7), QStringList({"PESO:DOUBLE", "NOTA:TEXT(30)", "LOTE:TEXT(14)"}));
    // The repaired file was compacted with the database password.
    ado::Connection sin;
    EXPECT_THROW(sin.Open(ConnStr(ConexionRec{}, kJet4, ruta)), ErrorVB);
    // Filas writes a NULL as "~". The row stored before the repair keeps its values and has
    // nothing in the added column.
    EXPECT_EQ(t.Filas("SELECT OPERADOR, DIAM, PESO FROM Datos"), QStringList({"ANA|10.01|~"}));
}

TEST_F(Estructura, ASheetInLineAnswersTrueWithoutQuestionOrCompaction) {
    const QString ruta = t.CreaHoja({"ALTER TABLE Datos ADD [DIAM] DOUBLE", "ALTER TABLE Datos ADD [NOTA] TEXT(30)"});
    // Two differences that must not count as faults: the key is written in another case than the
    // column, and NOTA asks for 14 characters where the file holds 30. A column wider than the
    // format needs is left alone, so nothing is narrowed and no text is cut.
    t.Columnas({{"diam", "V", 9}, {"NOTA", "D", 14}});
    const QByteArray antes = Huella(ruta);
    EXPECT_TRUE(VerifyStructOK(ruta, true, true, t.h, t.datos, t.e));
    EXPECT_TRUE(t.ui.Mostrados.empty());
    EXPECT_EQ(Huella(ruta), antes);
}

// Both changes alter the type of an existing column, which here means rebuilding the table. The
// test therefore looks beyond the new types, at what a rebuild could lose: values, NULLs, the
// counter and the indexes.
TEST_F(Estructura, NarrowTextIsWidenedAndANumberColumnSwitchedToTextKeepsItsValues) {
    const QString ruta = t.CreaHoja(
        {"ALTER TABLE Datos ADD [NOTA] TEXT(14)", "ALTER TABLE Datos ADD [DUREZA] DOUBLE", "ALTER TABLE Datos ADD [LARGO] DOUBLE",
         "CREATE INDEX Por_Turno ON Datos (TURNO)",
         "INSERT INTO Datos (FECHA, TURNO, OPERADOR, NOTA, DUREZA, LARGO) VALUES ('2024-03-01 08:00:00', 1, 'ANA', 'abc', 10, 1.5)",
         "INSERT INTO Datos (FECHA, TURNO, OPERADOR, NOTA, DUREZA, LARGO) VALUES ('2024-03-01 09:00:00', 2, 'LUIS', NULL, 10.25, 2)"});
    // NOTA grows from 14 to 30, DUREZA goes from number to text, and LARGO already fits. The
    // question counts the first two on separate lines with 1 each and names just DUREZA, the
    // column whose kind changes.
    t.Columnas({{"NOTA", "D", 30}, {"DUREZA", "D", 14}, {"LARGO", "V", 9}});
    EXPECT_TRUE(VerifyStructOK(ruta, true, true, t.h, t.datos, t.e));
    ASSERT_EQ(t.ui.Textos().size(), 1);
    EXPECT_TRUE(t.ui.Textos()[0].contains("[0.51]     1  [0.54]\n[0.80]     1  [0.54]\nDUREZA;\n"));
    EXPECT_EQ(t.Estructura("Datos"),
              QStringList({"N:INTEGER", "FECHA:DATETIME", "TURNO:SMALLINT", "OPERADOR:TEXT(10)", "BITACORA:MEMO",
                           "FLAGS:SMALLINT", "NOTA:TEXT(30)", "DUREZA:TEXT(14)", "LARGO:DOUBLE"}));
    // typeof shows that DUREZA is really stored as text and not merely declared so. The number 10
    // must come out as "10" without a decimal part, 10.25 keeps its decimals, and the NULL in NOTA
    // stays NULL.
    EXPECT_EQ(t.Filas("SELECT N, OPERADOR, NOTA, DUREZA, LARGO, typeof(DUREZA) FROM Datos ORDER BY N"),
              QStringList({"1|ANA|abc|10|1.5|text", "2|LUIS|~|10.25|2|text"}));
    // The key, the index and the counter came through the rebuild.
    auto x = t.Abre();
    EXPECT_TRUE(x->Columnas("Datos")[0].autoIncremento);
    x->Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR) VALUES ('2024-03-02 08:00:00', 1, 'ANA')");
    // Two rows came through with N 1 and 2, so the row just inserted without a number must receive
    // 3. A counter lost in the rebuild would show here.
    EXPECT_EQ(t.Filas("SELECT max(N) FROM Datos"), QStringList({"3"}));
    EXPECT_EQ(t.Filas("SELECT name FROM sqlite_schema WHERE type='index' AND tbl_name='Datos' ORDER BY name"),
              QStringList({"Fecha_N", "Por_Turno"}));
}

// DUREZA must turn from text into a number. The first row, 12.5, could be converted, but the R in
// the second cannot, so one bad value is enough to give up the repair for the complete sheet.
TEST_F(Estructura, TextThatIsNoNumberStopsTheChangeAndLeavesTheSheetAsItWas) {
    const QString ruta = t.CreaHoja({"ALTER TABLE Datos ADD [DUREZA] TEXT(14)",
                                     "INSERT INTO Datos (FECHA, TURNO, OPERADOR, DUREZA) VALUES ('2024-03-01 08:00:00', 1, 'ANA', '12.5')",
                                     "INSERT INTO Datos (FECHA, TURNO, OPERADOR, DUREZA) VALUES ('2024-03-01 09:00:00', 1, 'ANA', 'R')"});
    t.Columnas({{"DUREZA", "V", 9}, {"NUEVA", "V", 9}});
    // With false as the second argument the repair goes ahead without asking, so the single
    // message recorded is the failure and not a question.
    EXPECT_FALSE(VerifyStructOK(ruta, false, true, t.h, t.datos, t.e));
    ASSERT_EQ(t.ui.Textos().size(), 1);
    EXPECT_TRUE(t.ui.Textos()[0].startsWith("Module1. VerifyStructOK.\n\n"));
    EXPECT_TRUE(t.ui.Textos()[0].endsWith("\n\nDUREZA\n[0.83]"));
    // Nothing of the repair stayed: not the added column, not the new type.
    EXPECT_EQ(t.Estructura("Datos").mid(6), QStringList({"DUREZA:TEXT(14)"}));
    EXPECT_EQ(t.Filas("SELECT DUREZA FROM Datos ORDER BY N"), QStringList({"12.5", "R"}));
}

TEST_F(Estructura, AColumnStillMissingAfterTheRepairAnswersFalseWithTheMessage) {
    // A file without a sample table: every added column is refused by the engine.
    const QString ruta = t.CreaHoja({"DROP TABLE Datos"});
    t.Columnas({{"DIAM", "V", 9}});
    // The answer depends on the columns found after the repair, not on whether the repair was
    // attempted. A column that is still absent then gives false and is named in the message.
    EXPECT_FALSE(VerifyStructOK(ruta, false, true, t.h, t.datos, t.e));
    EXPECT_TRUE(t.ui.Mostro("VerifyStructOK. El campo DIAM debería estar"));
}

// Runs the check three times on one sheet that lacks PESO and has the extra column VIEJA: first
// with the file read-only, then with the question cancelled, then without a question. The order
// matters, because the log count at the end relies on the entry written by the second run.
TEST_F(Estructura, ReadOnlyCancelledAndExtraColumnsLeaveTheColumnsAlone) {
    const QString ruta = t.CreaHoja({"ALTER TABLE Datos ADD [VIEJA] DOUBLE", "ALTER TABLE Datos ADD [DIAM] DOUBLE"});
    t.Columnas({{"DIAM", "V", 9}, {"PESO", "V", 9}});

    // Without write permission the check stops with a message instead of asking, since no repair
    // could be stored. The permission is given back below because the next two runs have to write
    // to the file.
    QFile::setPermissions(ruta, QFile::ReadOwner);
    EXPECT_FALSE(VerifyStructOK(ruta, true, true, t.h, t.datos, t.e));
    ASSERT_EQ(t.ui.Textos().size(), 1);
    EXPECT_EQ(t.ui.Textos()[0], "Module1. VerifyStructOK.\n\n" + ruta + "\n\n[4.16]");
    QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);

    t.ui.Limpia();
    // Queues the answer the question will receive. Cancelling gives false and PESO is not added.
    t.ui.Responde(Respuesta::Cancel);
    EXPECT_FALSE(VerifyStructOK(ruta, true, true, t.h, t.datos, t.e));
    EXPECT_EQ(t.Estructura("Datos").mid(6), QStringList({"VIEJA:DOUBLE", "DIAM:DOUBLE"}));
    // Asking, the extra column was named once in the change log; it is never dropped.
    EXPECT_EQ(t.Filas("SELECT USUARIO, ACCION FROM Log"), QStringList({"ADMIN|1 [67.6] [VIEJA] "}));

    t.ui.Limpia();
    // Run without a question, the repair adds PESO behind the existing columns and answers true
    // although VIEJA is still there. An extra column is therefore no fault. It is not logged in
    // this mode either, so the count stays at the one entry from the cancelled run.
    EXPECT_TRUE(VerifyStructOK(ruta, false, true, t.h, t.datos, t.e));
    EXPECT_TRUE(t.ui.Mostrados.empty());
    EXPECT_EQ(t.Estructura("Datos").mid(6), QStringList({"VIEJA:DOUBLE", "DIAM:DOUBLE", "PESO:DOUBLE"}));
    EXPECT_EQ(t.Filas("SELECT count(*) FROM Log"), QStringList({"1"}));
}

// Here N is a plain integer, so the table can hold number 5 twice. Such a table cannot be repaired
// by adding columns and has to be renumbered.
TEST_F(Estructura, ASampleNumberThatDoesNotCountIsRebuiltAfterTheQuestion) {
    const QString ruta = t.CreaHoja(
        {"DROP TABLE Datos",
         "CREATE TABLE Datos ([N] INTEGER, [FECHA] DATETIME, [TURNO] SMALLINT, [OPERADOR] TEXT(10), [BITACORA] MEMO, "
         "[FLAGS] SMALLINT, [DIAM] DOUBLE)",
         "INSERT INTO Datos VALUES (5, '2024-03-01 10:00:00', 1, 'B', NULL, 0, 2.5)",
         "INSERT INTO Datos VALUES (5, '2024-03-01 09:00:00', 1, 'A', NULL, 0, 1.5)"});
    t.Columnas({{"DIAM", "V", 9}});
    EXPECT_TRUE(VerifyStructOK(ruta, true, true, t.h, t.datos, t.e));
    // Just the first message is pinned down, and further ones are allowed. The list must not be
    // empty, because its first element is read next.
    ASSERT_GE(t.ui.Mostrados.size(), 1u);
    EXPECT_EQ(t.ui.Mostrados[0].texto, "Field N Property ISAUTOINCREMENT = False\n[0.56] 2001-2005\n\n[0.57]");
    EXPECT_EQ(t.ui.Mostrados[0].titulo, "[0.5]");
    // The equal numbers give no order, so the dates decide: A at 09:00 becomes 1 and B at 10:00
    // becomes 2, though B was stored first.
    EXPECT_EQ(t.Filas("SELECT N, OPERADOR, DIAM FROM Datos ORDER BY N"), QStringList({"1|A|1.5", "2|B|2.5"}));
    auto x = t.Abre();
    EXPECT_TRUE(x->Columnas("Datos")[0].autoIncremento);
}

// ---- renumbering ----

namespace {

// Starts each test from a sheet with the characteristics DIAM and NOTA. The sheet path is kept
// because the kill test copies the file and the failure test builds its own connection string from
// it.
struct Renumeracion : ::testing::Test {
    void SetUp() override {
        ruta = t.CreaHoja({"ALTER TABLE Datos ADD [DIAM] DOUBLE", "ALTER TABLE Datos ADD [NOTA] TEXT(30)"});
        t.Columnas({{"DIAM", "V", 9}, {"NOTA", "D", 30}});
    }
    // Stores N explicitly instead of leaving it to the counter, so a test can choose gaps and
    // numbers that contradict the dates. The note is derived from the operator, which shows
    // whether the fields of a row stayed together after a renumbering.
    void Inserta(int n, const QString& fecha, const QString& oper, double diam) {
        auto x = t.Abre();
        x->Execute("INSERT INTO Datos (N, FECHA, TURNO, OPERADOR, FLAGS, DIAM, NOTA) VALUES (?, ?, 1, ?, 0, ?, ?)",
                   {n, fecha, oper, diam, "nota " + oper});
    }
    HojaPrueba t;
    QString ruta;
};

}  // namespace

// The order is by date, then by old number. old8 and old9 share 09:00, so 8 goes before 9 and they
// become 1 and 2. old7 at 10:00 becomes 3 despite having the lowest old number, and the next
// inserted row gets 4.
TEST_F(Renumeracion, RowsAreNumberedInDateOrderAndTheNextRowFollows) {
    Inserta(7, "2024-03-01 10:00:00", "old7", 3);
    Inserta(9, "2024-03-01 09:00:00", "old9", 2);
    Inserta(8, "2024-03-01 09:00:00", "old8", 1);
    EXPECT_TRUE(RenumeraIndexa(t.c.StrCnxDatos, t.h.HojaDatos, t.e));
    EXPECT_TRUE(t.ui.Mostrados.empty());
    // The busy state is counted by level, so 0 means that each entry was matched by an exit. The
    // failure tests check the same on their error paths.
    EXPECT_EQ(t.ui.nivelOcupado, 0);
    EXPECT_EQ(t.Filas("SELECT N, OPERADOR, DIAM, NOTA FROM Datos ORDER BY N"),
              QStringList({"1|old8|1|nota old8", "2|old9|2|nota old9", "3|old7|3|nota old7"}));
    auto x = t.Abre();
    x->Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR) VALUES ('2024-03-02 08:00:00', 1, 'new')");
    EXPECT_EQ(t.Filas("SELECT N FROM Datos WHERE OPERADOR='new'"), QStringList({"4"}));
    EXPECT_EQ(t.Estructura("Datos").mid(6), QStringList({"DIAM:DOUBLE", "NOTA:TEXT(30)"}));
    // The date index is the one index expected here. N does not appear because SQLite makes no
    // separate index for an INTEGER PRIMARY KEY.
    EXPECT_EQ(t.Filas("SELECT name FROM sqlite_schema WHERE type='index' AND tbl_name='Datos'"), QStringList({"Fecha_N"}));
}

// First counts the statements of one renumbering on a copy of the file, then runs the renumbering
// once for each of them in a child process that dies just before that statement. After each death
// the parent reads the real sheet and compares the rows with the initial ones.
TEST_F(Renumeracion, KilledBetweenAnyTwoStatementsEveryRowIsStillThere) {
    // Numbers fall from 1000 to 701 while the times jump about: row 51 lies 4947 seconds after
    // 08:00, row 52 only 44. Since 97 and 5000 have no common factor, the 300 times are distinct,
    // so the new order depends on the dates and there is a lot to move.
    for (int i = 0; i < 300; ++i)
        Inserta(1000 - i, QDateTime(QDate(2024, 3, 1), QTime(8, 0)).addSecs(i * 97 % 5000).toString(Qt::ISODate),
                "op" + QString::number(i), i * 0.5);
    // N is left out because this comparison is also used after the final complete renumbering,
    // when the numbers have changed. The operators are distinct, so ordering by them gives the
    // same sequence each time.
    const QString todas = "SELECT FECHA, OPERADOR, DIAM, NOTA FROM Datos ORDER BY OPERADOR";
    const QStringList antes = t.Filas(todas);
    ASSERT_EQ(antes.size(), 300);

    // How many statements one renumbering runs.
    int pasos = 0;
    {
        // The trial run works on copies of the environment, the connection record and the file.
        // The sheet that the children will use still has its old numbers afterwards.
        EntornoHoja e = t.e;
        const QString copia = ruta + ".ensayo.mdb";
        QFile::copy(ruta, copia);
        // The hook is called ahead of each statement, so the number of calls is the number of
        // points at which a child can be stopped.
        e.Avance = [&](const QString&) { ++pasos; };
        ConexionRec otra = t.c;
        e.Cnx = &otra;
        ASSERT_TRUE(RenumeraIndexa(ConnStr(otra, kJet4, copia), "Datos", e));
    }
    // Guards the loop below: with a count of zero it would not run once and the test would pass
    // without having killed anything.
    ASSERT_GE(pasos, 5);

    for (int k = 1; k <= pasos; ++k) {
        // A separate process is needed because the death must be real. An exception would unwind
        // the stack and give the code a chance to roll back, which a killed program does not have.
        const pid_t hijo = fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            EntornoHoja e = t.e;
            int n = 0;
            e.Avance = [&](const QString&) {
                // _exit ends the child at once, without destructors or exit handlers, so an open
                // transaction is neither committed nor rolled back by the program. Code 17 tells
                // this planned death apart from the 0 of a run that got to its end.
                if (++n == k) _exit(17);   // the process dies before statement k runs
            };
            RenumeraIndexa(t.c.StrCnxDatos, "Datos", e);
            _exit(0);
        }
        int estado = 0;
        // Waiting comes before reading: once the child is gone its file locks are released, and
        // the parent sees what the dead process really left behind.
        waitpid(hijo, &estado, 0);
        ASSERT_TRUE(WIFEXITED(estado));
        // A 0 here would mean that the renumbering ended without reaching statement k, so the
        // number of statements differed from the trial run and this step tested nothing.
        EXPECT_EQ(WEXITSTATUS(estado), 17) << "statement " << k;
        EXPECT_EQ(t.Filas(todas), antes) << "killed before statement " << k;
    }
    // The sheet is still sound: a full renumbering runs and numbers every row.
    EXPECT_TRUE(RenumeraIndexa(t.c.StrCnxDatos, "Datos", t.e));
    EXPECT_EQ(t.Filas(todas), antes);
    // Smallest 1, largest 300 and 300 rows: together with N being the key, this means a numbering
    // without gaps or repeats.
    EXPECT_EQ(t.Filas("SELECT min(N), max(N), count(*) FROM Datos"), QStringList({"1|300|300"}));
}

TEST_F(Renumeracion, AFailingStatementIsReportedWithTheMaskedStringAndChangesNothing) {
    Inserta(7, "2024-03-01 10:00:00", "old7", 3);
    Inserta(8, "2024-03-01 09:00:00", "old8", 1);
    t.c.ClaveBD = "secreta-4";
    // The connection string is built after the password is set, so it contains the password in
    // clear. That is what makes the two checks on the message meaningful: the masked form must be
    // there and the password must not.
    const QString cadena = ConnStr(t.c, kJet4, ruta);
    int n = 0;
    t.e.Avance = [&](const QString& s) {
        // Fails ahead of the fourth statement, which the message identifies as the DROP of the
        // sheet table. By then the work copy has been prepared, so this is the point where a wrong
        // order of steps would cost the original rows.
        if (++n == 4) throw ErrorVB(ado::err::FalloNoEspecificado, "Disk full", "SQLite database engine");
        EXPECT_FALSE(s.isEmpty());
    };
    EXPECT_FALSE(RenumeraIndexa(cadena, "Datos", t.e));
    ASSERT_EQ(t.ui.Textos().size(), 1);
    const QString m = t.ui.Textos()[0];
    EXPECT_TRUE(m.startsWith("Module1. RenumeraIndexa(" + MascaraClave(cadena) + ", Datos)\n\n")) << m.toStdString();
    EXPECT_FALSE(m.contains("secreta-4"));
    EXPECT_TRUE(m.contains("-2147467259.- Disk full\n\nDROP TABLE [Datos]")) << m.toStdString();
    EXPECT_EQ(t.ui.nivelOcupado, 0);
    t.e.Avance = nullptr;
    // The old numbers 7 and 8 are still there, so the work done by the first three statements has
    // not touched the sheet.
    EXPECT_EQ(t.Filas("SELECT N, OPERADOR FROM Datos ORDER BY N"), QStringList({"7|old7", "8|old8"}));
}

TEST_F(Renumeracion, ARowAddedByAnotherStationAsItStartsIsRenumberedTooAfterTheRetry) {
    Inserta(7, "2024-03-01 10:00:00", "old7", 3);
    Inserta(8, "2024-03-01 09:00:00", "old8", 1);
    bool otra = false;
    // The hook plays the other station. The flag is set before the insert so that the row is added
    // once, although the hook is called again for the later statements and for the second attempt.
    t.e.Avance = [&](const QString&) {
        if (otra) return;
        otra = true;   // another program adds a row once the renumbering has read the sheet
        Inserta(20, "2024-03-01 09:30:00", "station", 2);
    };
    EXPECT_TRUE(RenumeraIndexa(t.c.StrCnxDatos, "Datos", t.e));
    // The clash is shown as one message that offers OK and Cancel, and the run then tries again.
    // The second attempt reads the sheet afresh, so the station's row at 09:30 takes number 2
    // between old8 at 09:00 and old7 at 10:00.
    ASSERT_EQ(t.ui.Textos().size(), 1);
    EXPECT_TRUE(t.ui.Textos()[0].endsWith("\nO por favor espere 2 segundos y continue."));
    EXPECT_EQ(t.ui.Mostrados[0].estilo, mb::OKCancel | mb::Information);
    EXPECT_EQ(t.Filas("SELECT N, OPERADOR FROM Datos ORDER BY N"), QStringList({"1|old8", "2|station", "3|old7"}));
}

// Compares statement texts without a server, so it shows the wording and the order but not the
// execution.
TEST(RenumeraServidor, StatementsOfEachKindFollowTheSheetLayout) {
    const QStringList sql = SentenciasRenumera(kSqlServer, "[Datos_F1_M1_P1]", {"[DIAM]"}, false);
    // The copy is made empty with "where 1=0" and filled without naming N, so its identity column
    // hands out new numbers in the order of FECHA,N. The new name given to sp_rename has no
    // brackets because the procedure would take them as part of the name. The key and the index
    // are made last, on the renamed table.
    EXPECT_EQ(sql, QStringList({"Drop Table [Datos_F1_M1_P1_Renum]",
                                "Select * Into [Datos_F1_M1_P1_Renum] From [Datos_F1_M1_P1] where 1=0",
                                "Insert Into [Datos_F1_M1_P1_Renum] Select [Fecha],[Turno],[Operador],[Bitacora],[Flags],[DIAM] "
                                "From [Datos_F1_M1_P1] Order By FECHA,N",
                                "Drop Table [Datos_F1_M1_P1]", "sp_rename '[Datos_F1_M1_P1_Renum]', 'Datos_F1_M1_P1'",
                                "Alter Table [Datos_F1_M1_P1] ADD CONSTRAINT [N_Datos_F1_M1_P1] PRIMARY KEY (N)",
                                "Create Index [Fecha_N] On [Datos_F1_M1_P1](Fecha,N)"}));
    const QStringList syb = SentenciasRenumera(kSybase9, "Datos_F1_M1_P1", {"[DIAM]"}, true);
    // Here the new numbers come from the column itself: N is dropped from the copy and added again
    // as an autoincrement column. When the table has been made again from the copy, N is declared
    // autoincrement once more by the MODIFY.
    EXPECT_TRUE(syb.contains("Alter Table Datos_F1_M1_P1_Renum Drop N"));
    EXPECT_TRUE(syb.contains("Alter Table Datos_F1_M1_P1_Renum Add N INT NOT NULL DEFAULT AUTOINCREMENT"));
    EXPECT_TRUE(syb.contains("Alter Table Datos_F1_M1_P1 MODIFY [N] INT NOT NULL DEFAULT AUTOINCREMENT"));
    // The copy is dropped only after the table was made again from it.
    EXPECT_LT(syb.indexOf("Select [N],[Fecha],[Turno],[Operador],[Bitacora],[Flags],[DIAM] Into Datos_F1_M1_P1 From "
                          "Datos_F1_M1_P1_Renum"),
              syb.lastIndexOf("Drop Table Datos_F1_M1_P1_Renum"));
    // This dialect is given names without brackets and in lower case, and the suffix of the copy
    // follows as "_renum".
    const QStringList ifx = SentenciasRenumera(kInformix10, "datos_f1_m1_p1", {"DIAM"}, false);
    EXPECT_TRUE(ifx.contains("Insert Into datos_f1_m1_p1_renum Select Fecha,Turno,Operador,Bitacora,Flags,DIAM From "
                             "datos_f1_m1_p1 Order By FECHA,N"));
}

TEST(CreacionHoja, ServerStatementsAndTheModelFile) {
    // The sheet table hands out N itself, while the audit table has a plain N without key or
    // identity. It receives the numbers of the rows copied into it, and the same row may be copied
    // more than once.
    const SentenciasHoja s = SentenciasCreaHoja(kSqlServer, "[Datos_F]", "[Log_F]", "[Audit_F]");
    EXPECT_EQ(s.Datos, "CREATE TABLE [Datos_F]( N INT NOT NULL IDENTITY PRIMARY KEY CLUSTERED, FECHA DATETIME NOT NULL, "
                       "TURNO SMALLINT NOT NULL,  OPERADOR NVARCHAR(10) NOT NULL, BITACORA NTEXT NULL, FLAGS SMALLINT NULL )");
    EXPECT_EQ(s.Audit, "CREATE TABLE [Audit_F]( N INT NOT NULL, FECHA DATETIME NOT NULL, "
                       "TURNO SMALLINT NOT NULL,  OPERADOR NVARCHAR(10) NOT NULL, BITACORA NTEXT NULL, FLAGS SMALLINT NULL )");
    EXPECT_EQ(s.Log, "CREATE TABLE [Log_F]( FECHA DATETIME NOT NULL, USUARIO NVARCHAR(10) NOT NULL, ACCION NVARCHAR(250) "
                     "NOT NULL, RAZON NVARCHAR(250) )");
    EXPECT_EQ(s.Indice, "CREATE INDEX FECHA_N ON [Datos_F] ( FECHA, N )");
    const SentenciasHoja i = SentenciasCreaHoja(kInformix10, "datos_f", "log_f", "audit_f");
    // For this server the index statement is empty, so a caller has to check for an empty text
    // before executing it.
    EXPECT_TRUE(i.Indice.isEmpty());
    EXPECT_TRUE(i.Datos.contains(" FECHA DATETIME YEAR TO SECOND NOT NULL, ") && i.Datos.contains(" BITACORA LVARCHAR, FLAGS SMALLINT )"));
    EXPECT_TRUE(SentenciasCreaHoja(kSybase9, "d", "l", "a").Datos.contains(" N INT NOT NULL DEFAULT AUTOINCREMENT PRIMARY KEY CLUSTERED,"));

    QTemporaryDir dir;
    const QString modelo = dir.path() + "/MDBBASICA.MDB";
    CreaModeloHoja(modelo);
    ado::Connection c;
    c.Open(ConnStr(ConexionRec{}, kJet4, modelo));
    QStringList cols;
    // Packs two properties behind each name: "!" for a required column and "+" for one that counts
    // by itself. N is expected as "N+", so the counter is not reported as required.
    for (const auto& k : c.Columnas("Datos")) cols << k.nombre + (k.requerido ? "!" : "") + (k.autoIncremento ? "+" : "");
    EXPECT_EQ(cols, QStringList({"N+", "FECHA!", "TURNO!", "OPERADOR!", "BITACORA", "FLAGS"}));
    EXPECT_TRUE(c.Tablas().contains("Datos"));
}

TEST(UbicacionHoja, FilesAndTablesOfEachKind) {
    ConexionRec c;
    c.DirDatos = "/planta/";
    EstadoHoja h;
    // The characteristics start at index 1, and entry 0 has no key. The field list below
    // accordingly goes from FLAGS straight to [DIAM].
    h.Columnas.resize(3);
    h.Columnas[1].Clave = "DIAM";
    h.Columnas[2].Clave = "PESO";
    // One call fills both objects: the sheet state gets the path, table names and field list, and
    // the connection record gets the data source. The blanks around the keys do not reach the
    // path.
    UbicaHoja(h, c, " F1 ", "M1 ", "P123456789");
    EXPECT_EQ(h.RutaHoja, "/planta/F1/M1/P123456789.mdb");
    EXPECT_EQ(ItemCnx(c.StrCnxDatos, "Data Source"), "/planta/F1/M1/P123456789.mdb");
    EXPECT_EQ(h.HojaDatos + h.TablaLog + h.TablaAudit, "DatosLogAudit");
    EXPECT_EQ(h.CamposHoja, "N,Fecha,Turno,Operador,Bitacora,Flags,[DIAM],[PESO]");
    // The key has ten characters, two more than an old 8.3 file name can hold. The first eight,
    // P1234567, form the name and the remaining 89 follows the kind letter in the extension. The
    // short key P1 leaves nothing over, so its extension is the letter alone.
    EXPECT_EQ(ArchivoLegado(c, "F1", "M1", "P123456789", 'd'), "/planta/F1/M1/P1234567.d89");
    EXPECT_EQ(ArchivoLegado(c, "F1", "M1", "P1", 'b'), "/planta/F1/M1/P1.b");
    // With a server the same keys name tables instead of a file: they are joined by underscores
    // behind the table kind, and the path becomes a label made of server, catalogue and table.
    c.TipoCnx = kSqlServer;
    c.ServidorDSN = "SRV";
    c.Catalogo = "KSTR2012";
    UbicaHoja(h, c, "F1", "M1", "P1 ");
    EXPECT_EQ(h.HojaDatos, "[Datos_F1_M1_P1]");
    EXPECT_EQ(h.TablaAudit, "[Audit_F1_M1_P1]");
    EXPECT_EQ(h.RutaHoja, "SRV/KSTR2012DATA/[Datos_F1_M1_P1]");
}

TEST(UbicacionHoja, AKeyThatCannotNameAFileIsRefusedOnTheEmbeddedEngine) {
    ConexionRec c;
    c.DirDatos = "/planta/";
    EstadoHoja h;
    // Sets a good location first, so that the loop can show that a refused key leaves this one
    // standing.
    UbicaHoja(h, c, "F1", "M1", "P1");
    const QString antes = c.StrCnxDatos;
    // Each case spoils one key: a parent folder, a slash path inside a key, the same with a
    // backslash, a key that is blank after trimming, and a leading slash. They cover all three key
    // positions.
    const std::array<std::array<QString, 3>, 5> casos = {{{"..", "M1", "P1"},
                                                          {"F1", "M1/../../etc", "P1"},
                                                          {"F1", "M1", "..\\P1"},
                                                          {"F1", " ", "P1"},
                                                          {"F1", "M1", "/P1"}}};
    for (const auto& k : casos) {
        try {
            UbicaHoja(h, c, k[0], k[1], k[2]);
            ADD_FAILURE() << "accepted " << k[0].toStdString() << "|" << k[1].toStdString() << "|" << k[2].toStdString();
        } catch (const ErrorVB& e) {
            EXPECT_EQ(e.Numero(), err::NombreArchivoIncorrecto);
        }
        // Both the path and the connection string must still be those of P1. A half-applied
        // location would let the caller go on with the state of one sheet and the connection of
        // another.
        EXPECT_EQ(h.RutaHoja, "/planta/F1/M1/P1.mdb");
        EXPECT_EQ(c.StrCnxDatos, antes);
    }
    // Blanks around a key and inner dots are names as usual.
    UbicaHoja(h, c, " F1 ", "M.1", "P1.2");
    EXPECT_EQ(h.RutaHoja, "/planta/F1/M.1/P1.2.mdb");
}

// ---- audit copy and change log ----

namespace {

// Three rows are inserted without a number, so the counter gives them N 1 to 3 for A, B and C. The
// data connection stays open during the test, because the audit and log functions work on the
// connection the caller hands them.
struct Registros : ::testing::Test {
    void SetUp() override {
        ruta = t.CreaHoja({"ALTER TABLE Datos ADD [DIAM] DOUBLE", "ALTER TABLE Datos ADD [NOTA] TEXT(30)",
                           "INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, DIAM, NOTA) VALUES ('2024-03-01 08:00:00', 1, 'A', 0, 1.5, 'x')",
                           "INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, DIAM, NOTA) VALUES ('2024-03-01 09:00:00', 2, 'B', 4, 2.5, 'y')",
                           "INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, DIAM, NOTA) VALUES ('2024-03-01 10:00:00', 3, 'C', 0, 3.5, 'z')"});
        t.Columnas({{"DIAM", "V", 9}, {"NOTA", "D", 30}});
        t.datos.Open(t.c.StrCnxDatos);
    }
    HojaPrueba t;
    QString ruta;
};

// A clock that stands still, so the time written to the log can be compared as text. Its pause
// returns at once.
class RelojFijo : public Reloj {
public:
    double SegundosDelDia() const override { return 0; }
    QDateTime Ahora() const override { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); }
    void Pausa(double, bool) override {}
};

}  // namespace

TEST_F(Registros, AuditIsCreatedFromTheDeletedRowsWithNLastThenFilledByName) {
    // The third argument is the SQL text that follows FROM, with its condition, and the list
    // supplies the values for the placeholders. The first call finds no audit table and makes it
    // from the sheet's columns.
    ASSERT_TRUE(GrabaAudit(t.datos, t.h, "Datos WHERE N IN (?, ?)", {1, 3}, t.e));
    QStringList esperada = {"FECHA:DATETIME", "TURNO:SMALLINT", "OPERADOR:TEXT(10)", "BITACORA:MEMO",
                            "FLAGS:SMALLINT", "DIAM:DOUBLE", "NOTA:TEXT(30)", "N:INTEGER"};
    EXPECT_EQ(t.Estructura("Audit"), esperada);
    // N is first in the sheet but last in the audit table, so a copy by position would shift each
    // value by one column. Row 1 is copied a second time on purpose and must appear twice: the
    // audit table does not insist on unique numbers.
    ASSERT_TRUE(GrabaAudit(t.datos, t.h, "Datos WHERE N = ?", {1}, t.e));
    EXPECT_EQ(t.Filas("SELECT N, FECHA, OPERADOR, DIAM, NOTA FROM Audit ORDER BY N, rowid"),
              QStringList({"1|2024-03-01 08:00|A|1.5|x", "1|2024-03-01 08:00|A|1.5|x", "3|2024-03-01 10:00|C|3.5|z"}));
    EXPECT_TRUE(t.ui.Mostrados.empty());
}

TEST_F(Registros, AFailingAuditCopyIsReportedAndCopiesNothing) {
    ASSERT_TRUE(GrabaAudit(t.datos, t.h, "Datos WHERE N = ?", {2}, t.e));
    // A column of the sheet the audit table lacks.
    t.Columnas({{"DIAM", "V", 9}, {"NOTA", "D", 30}, {"PESO", "V", 9}});
    t.datos.Execute("ALTER TABLE Datos ADD [PESO] DOUBLE");
    EXPECT_FALSE(GrabaAudit(t.datos, t.h, "Datos WHERE N IN (1, 3)", {}, t.e));
    ASSERT_EQ(t.ui.Textos().size(), 1);
    EXPECT_TRUE(t.ui.Textos()[0].startsWith("Module1. GrabaAudit.\n\n"));
    EXPECT_EQ(t.Filas("SELECT N FROM Audit"), QStringList({"2"}));
    // Inside the caller's transaction the copy takes part in it.
    t.datos.BeginTrans();
    // The format goes back to the columns the audit table has, so the copy succeeds this time. It
    // must neither commit nor close the caller's transaction, which is why the rollback can still
    // remove the row.
    t.Columnas({{"DIAM", "V", 9}, {"NOTA", "D", 30}});
    EXPECT_TRUE(GrabaAudit(t.datos, t.h, "Datos WHERE N = 1", {}, t.e));
    EXPECT_TRUE(t.datos.EnTransaccion());
    t.datos.RollbackTrans();
    EXPECT_EQ(t.Filas("SELECT N FROM Audit"), QStringList({"2"}));
}

TEST_F(Registros, TheChangeLogKeepsTheUserTheTimeAndTheFirst250CharactersLiterally) {
    RelojFijo reloj;
    t.e.Dat.RelojPropio = &reloj;
    // The text holds both kinds of quotes and a piece of SQL, which must arrive in the row as
    // plain characters. The 300 letters at the end push it past the 250 that the column takes, and
    // the log keeps the first 250.
    const QString accion = "Cambio de 'DIAM' \"1,5\" -> 2'); DROP TABLE Datos; --" + QString(300, 'x');
    EXPECT_TRUE(GrabaLog(t.datos, t.h, accion, t.e));
    EXPECT_TRUE(GrabaLog(t.datos, t.h, "otra", t.e));
    EXPECT_EQ(t.Estructura("Log"), QStringList({"FECHA:DATETIME", "USUARIO:TEXT(10)", "ACCION:TEXT(250)", "RAZON:TEXT(250)"}));
    const QStringList f = t.Filas("SELECT FECHA, USUARIO, ACCION, RAZON FROM Log ORDER BY rowid");
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0], "2024-05-06 07:08|ADMIN|" + accion.left(250) + "|~");
    // The three sheet rows are still there, so the DROP TABLE inside the text was stored and not
    // executed.
    EXPECT_EQ(t.Filas("SELECT count(*) FROM Datos"), QStringList({"3"}));
    // With the connection closed the entry cannot be written. The failure is reported with the
    // text that was lost, the answer is false, and the busy level is back at 0.
    t.datos.Close();
    EXPECT_FALSE(GrabaLog(t.datos, t.h, "sin conexión", t.e));
    ASSERT_EQ(t.ui.Textos().size(), 1);
    EXPECT_TRUE(t.ui.Textos()[0].startsWith("Module1. GrabaLog(sin conexión)\n\n"));
    EXPECT_EQ(t.ui.nivelOcupado, 0);
}

// Runs the steps of opening a sheet in their order: keys, specifications, each characteristic,
// location, structure check. The order is needed because the location builds its field list from
// the keys, and the check compares the file with the loaded columns.
TEST(HojaDeEjemplo, TheSamplePlantsSheetOpensWithoutAnyWarning) {
    test::CatalogoHoja t;
    ASSERT_TRUE(CreaHojaEjemplo(t.c.DirDatos, QString(), QDate(2024, 6, 12)));
    t.Claves({"DIAM", "LARGO", "PESO", "RAYAS"});
    LeeTablaSpecs(t.h, "M1", "P1", true, t.e);
    for (int k = 1; k <= 4; ++k) {
        CargaCarac(t.h, k, "P1", "M1", t.e);
        EXPECT_EQ(t.h.Columnas[size_t(k)].Origen, "**");
    }
    EXPECT_EQ(t.h.Columnas[1].LimSupE, 10.05);
    EXPECT_EQ(t.h.Columnas[1].LimSupN, 10.012);
    EXPECT_EQ(t.h.Columnas[4].Anali, "A");
    UbicaHoja(t.h, t.c, "F1", "M1", "P1");
    // Questions are allowed here, so the empty message list below means that the sample sheet fits
    // its own format and there was nothing to ask about.
    EXPECT_TRUE(VerifyStructOK(t.h.RutaHoja, true, true, t.h, t.datos, t.e));
    EXPECT_TRUE(t.ui.Mostrados.empty());
}

// ---- point marks in the log text ----

TEST(Marcas, AMarkIsToggledAsAWholeWord) {
    const std::tuple<QVariant, QVariant> casos[] = {
        {QVariant(), "*A1"},
        {"", "*A1"},
        {"  nota  ", "nota *A1"},
        {"*A10", "*A10 *A1"},
        {"*A10 *A1", "*A10"},
        {"*A1", QVariant()},
        {"*A1 nota", "nota"},
        {"nota *A1 @A1 x *A1", "nota @A1 x *A1"},
        {"x*A1", "x*A1 *A1"},
    };
    for (const auto& [antes, despues] : casos) {
        const QVariant r = AlternaMarca(antes, "*A1");
        // NULL and an empty text both turn into an empty string, so the comparison of the strings
        // alone would not notice one in place of the other.
        EXPECT_EQ(r.isNull() || !r.isValid(), despues.isNull() || !despues.isValid()) << antes.toString().toStdString();
        EXPECT_EQ(r.toString(), despues.toString()) << antes.toString().toStdString();
    }
    EXPECT_FALSE(TieneMarca("*A10 $A1 ADMIN", "*A1"));
    EXPECT_TRUE(TieneMarca("@A1 ok *A1", "*A1"));
}

// The mark is written through the open recordset and read back by a separate query without closing
// it. Number 9 fits none of the three rows and changes nothing. Giving the same mark to row 2
// again removes it and leaves NULL.
TEST_F(Registros, TheMarkOfAPointIsStoredInItsRowAtOnce) {
    ado::Recordset rs;
    rs.Open("SELECT " + t.h.CamposHoja + " FROM Datos ORDER BY Fecha,N", t.datos);
    BitaGrabaML(rs, 2, "*DIAM");
    BitaGrabaML(rs, 9, "*DIAM");
    EXPECT_EQ(t.Filas("SELECT N, BITACORA FROM Datos ORDER BY N"), QStringList({"1|~", "2|*DIAM", "3|~"}));
    BitaGrabaML(rs, 2, "*DIAM");
    EXPECT_EQ(t.Filas("SELECT N, BITACORA FROM Datos ORDER BY N"), QStringList({"1|~", "2|~", "3|~"}));
}

// ---- renumbering options ----

namespace {

// One way of calling the renumbering together with what the table, its indexes, the work tables
// and the log must look like afterwards. The name labels the failure output.
struct CasoRenumera {
    const char* nombre;
    OpcionesRenumera o;
    QStringList numeros;     // N of the rows ordered by OPERADOR (a, b, c, d)
    QStringList columnas;    // the table's columns in order
    QStringList indices;     // key, then the other indexes
    QStringList tablas;      // work tables still in the file
    QStringList log;         // change-log actions written
};

// Sets the five options in which the cases differ. The start moment, the place and the report
// callback keep their defaults, and a test that needs them sets them on the result.
OpcionesRenumera Opciones(bool renumera, const QString& copia, OpcionesRenumera::Indices ind, bool fijas,
                          const QString& registro) {
    OpcionesRenumera o;
    o.renumera = renumera, o.copia = copia, o.indices = ind, o.fijasPrimero = fijas, o.registro = registro;
    return o;
}

// The two possible column orders for the disordered sheet: with the fixed columns moved to the
// front, or with DIAM still in second place as the table was created.
const QStringList kFijasPrimero = {"N", "FECHA", "TURNO", "OPERADOR", "BITACORA", "FLAGS", "DIAM", "NOTA"};
const QStringList kComoEstaban = {"N", "DIAM", "FECHA", "TURNO", "OPERADOR", "BITACORA", "FLAGS", "NOTA"};

// A sheet whose characteristic DIAM stands before the fixed columns, with an extra index and
// the work tables of earlier stopped runs.
QString HojaDesordenada(HojaPrueba& t) {
    return t.CreaHoja({"DROP TABLE Datos",
                       "CREATE TABLE Datos ([N] INTEGER PRIMARY KEY AUTOINCREMENT, [DIAM] DOUBLE, [FECHA] DATETIME NOT NULL, "
                       "[TURNO] SMALLINT NOT NULL, [OPERADOR] TEXT(10) NOT NULL, [BITACORA] MEMO, [FLAGS] SMALLINT, "
                       "[NOTA] TEXT(30))",
                       "CREATE INDEX Por_Turno ON Datos (TURNO)", "CREATE TABLE DatosRenum2 (x INTEGER)",
                       "CREATE TABLE DatosRenum (x INTEGER)", SentenciaCreaLog(kJet4, "[Log]")});
}

}  // namespace

TEST(RenumeraOpciones, EachProgramsWayGivesItsNumbersColumnsIndexesAndLog) {
    using I = OpcionesRenumera::Indices;
    // In date order, with equal dates settled by N, the rows are a (3), d (5), b (7) and c (9).
    // Renumbered they become 1 to 4, which read by operator gives 1, 3, 4, 2. Re-indexing keeps 3,
    // 7, 9, 5. A run removes the work table whose name it uses and leaves the other. The default
    // way is the one that keeps Por_Turno.
    const std::vector<CasoRenumera> casos = {
        {"main program", OpcionesRenumera{}, {"1", "3", "4", "2"}, kFijasPrimero, {"PKey_N", "Fecha_N", "Por_Turno"},
         {"DatosRenum", "DatosRenum2"}, {}},
        {"converter", Opciones(true, "[DatosRenum2]", I::PKeyFecha, true, ""), {"1", "3", "4", "2"}, kFijasPrimero,
         {"PKey_N", "Fecha_N"}, {"DatosRenum"}, {}},
        {"repair renumbering", Opciones(true, "DatosRenum", I::PKeyFecha, true, "Renumerada"), {"1", "3", "4", "2"},
         kFijasPrimero, {"PKey_N", "Fecha_N"}, {"DatosRenum2"}, {"Renumerada"}},
        {"repair re-index", Opciones(false, "DatosRenum", I::NFechaN, false, ""), {"3", "7", "9", "5"}, kComoEstaban,
         {"N", "FechaN"}, {"DatosRenum2"}, {}},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nombre);
        HojaPrueba t;
        HojaDesordenada(t);
        {
            auto x = t.Abre();
            // N 7, 3, 9 for d2, d1, d3, and N 5 on d2 again: the tie keeps the old N order.
            const QString q = "INSERT INTO Datos (N, FECHA, TURNO, OPERADOR, DIAM, NOTA) VALUES (?, ?, 1, ?, ?, ?)";
            x->Execute(q, {7, "2024-03-02 08:00:00", "b", 2.0, "nb"});
            x->Execute(q, {3, "2024-03-01 08:00:00", "a", 1.0, "na"});
            x->Execute(q, {9, "2024-03-03 08:00:00", "c", 3.0, "nc"});
            x->Execute(q, {5, "2024-03-02 08:00:00", "d", 4.0, "nd"});
        }
        const QStringList logAntes = t.Filas("SELECT ACCION FROM Log");
        ASSERT_TRUE(RenumeraIndexa(t.c.StrCnxDatos, "[Datos]", t.e, k.o));
        EXPECT_TRUE(t.ui.Mostrados.empty());
        EXPECT_EQ(t.Filas("SELECT N FROM Datos ORDER BY OPERADOR"), k.numeros);
        // This line is the same for the four cases, because the old numbers already follow the
        // date order. It shows that the values moved together with their row.
        EXPECT_EQ(t.Filas("SELECT OPERADOR, DIAM, NOTA FROM Datos ORDER BY N").join(","),
                  "a|1|na,d|4|nd,b|2|nb,c|3|nc");
        QStringList cols;
        for (const QString& c : t.Estructura("Datos")) cols << c.section(':', 0, 0);
        EXPECT_EQ(cols, k.columnas);
        auto x = t.Abre();
        EXPECT_EQ(IndicesHoja(*x, "Datos"), k.indices);
        EXPECT_TRUE(x->Columnas("Datos")[0].autoIncremento);
        QStringList trabajo;
        for (const QString& n : x->Tablas())
            if (n.startsWith("Datos") && n != "Datos") trabajo << n;
        EXPECT_EQ(trabajo, k.tablas);
        // Skips the entries that were in the log before the call, so what remains is what this run
        // wrote.
        EXPECT_EQ(t.Filas("SELECT ACCION FROM Log").mid(logAntes.size()), k.log);
        // The next row counts on from the highest number.
        x->Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR) VALUES ('2024-03-04 08:00:00', 1, 'e')");
        // After a renumbering the highest number is 4 and the next row gets 5. Re-indexing keeps 9
        // as the highest, so there the next is 10.
        EXPECT_EQ(t.Filas("SELECT N FROM Datos WHERE OPERADOR='e'"), QStringList({k.o.renumera ? "5" : "10"}));
    }
}

TEST(RenumeraOpciones, AnEmptyTableGetsBothIndexesInEveryWay) {
    using I = OpcionesRenumera::Indices;
    for (const auto& o : {OpcionesRenumera{}, Opciones(true, "DatosRenum2", I::PKeyFecha, true, ""),
                          Opciones(false, "DatosRenum", I::NFechaN, false, "")}) {
        HojaPrueba t;
        HojaDesordenada(t);
        ASSERT_TRUE(RenumeraIndexa(t.c.StrCnxDatos, "Datos", t.e, o));
        auto x = t.Abre();
        const QStringList ind = IndicesHoja(*x, "Datos");
        // Compares the first two names, the key and the date index, because the default way also
        // keeps Por_Turno behind them.
        EXPECT_EQ(ind.mid(0, 2), o.indices == I::NFechaN ? QStringList({"N", "FechaN"}) : QStringList({"PKey_N", "Fecha_N"}));
        EXPECT_EQ(t.Filas("SELECT count(*) FROM Datos"), QStringList({"0"}));
    }
}

// With a report callback the failure goes there instead of into a message box. The callback
// receives the caller's own place text unchanged, the error, and the statement that was about to
// run when the hook threw.
TEST(RenumeraOpciones, AFailureGoesToTheCallersReportWithItsPlaceAndNoBox) {
    HojaPrueba t;
    t.CreaHoja();
    OpcionesRenumera o;
    o.lugar = "Repair. RenumeraIndexa(/x.mdb)";
    QString lugar, sentencia;
    long numero = 0;
    o.informe = [&](const QString& l, const ErrorVB& x, const QString& s) { lugar = l, numero = x.Numero(), sentencia = s; };
    int n = 0;
    t.e.Avance = [&](const QString&) {
        if (++n == 2) throw ErrorVB(ado::err::FalloNoEspecificado, "Disk full", "SQLite database engine");
    };
    EXPECT_FALSE(RenumeraIndexa(t.c.StrCnxDatos, "Datos", t.e, o));
    EXPECT_TRUE(t.ui.Mostrados.empty());
    EXPECT_EQ(lugar, o.lugar);
    EXPECT_EQ(numero, ado::err::FalloNoEspecificado);
    EXPECT_TRUE(sentencia.startsWith("CREATE TABLE [Datos_Renum]")) << sentencia.toStdString();
    EXPECT_EQ(t.ui.nivelOcupado, 0);
}

// Uses the form that takes an open connection. It must work inside the transaction the caller has
// begun and leave the decision to commit or roll back to the caller.
TEST(RenumeraOpciones, OnTheCallersConnectionItBecomesPartOfItsTransaction) {
    using I = OpcionesRenumera::Indices;
    const QString q = "INSERT INTO Datos (N, FECHA, TURNO, OPERADOR) VALUES (?, ?, 1, ?)";
    for (const bool confirma : {true, false}) {
        SCOPED_TRACE(confirma ? "committed" : "rolled back");
        HojaPrueba t;
        t.CreaHoja();
        auto x = t.Abre();
        x->Execute(q, {7, "2024-03-02 08:00:00", "b"});
        x->Execute(q, {3, "2024-03-01 08:00:00", "a"});
        const QStringList indices = IndicesHoja(*x, "Datos");
        x->BeginTransEscritura();
        // This deletion is not yet committed when the renumbering runs on the same connection. The
        // renumbering must see it, so b alone is left and becomes 1. After a rollback both rows
        // are back with 3 and 7, as are the former indexes.
        x->Execute("DELETE FROM Datos WHERE OPERADOR = 'a'");
        ASSERT_TRUE(RenumeraIndexa(*x, "Datos", t.e, Opciones(true, "DatosRenum", I::PKeyFecha, true, "")));
        ASSERT_TRUE(x->EnTransaccion());
        if (confirma) x->CommitTrans();
        else x->RollbackTrans();
        EXPECT_EQ(t.Filas("SELECT N, OPERADOR FROM Datos ORDER BY N"),
                  confirma ? QStringList({"1|b"}) : QStringList({"3|a", "7|b"}));
        EXPECT_EQ(IndicesHoja(*x, "Datos"), confirma ? QStringList({"PKey_N", "Fecha_N"}) : indices);
    }
    // A failure half-way is reported; after the caller's rollback the table is as it was.
    HojaPrueba t;
    t.CreaHoja();
    auto x = t.Abre();
    x->Execute(q, {7, "2024-03-02 08:00:00", "b"});
    // Index names are one name space in a file: the date index cannot be made again.
    x->Execute("CREATE TABLE Otra (FECHA DATETIME, N INTEGER)");
    // Frees the name on the sheet first, because the next statement gives it to an index on
    // another table. The renumbering then fails when it tries to create its own date index.
    x->Execute("DROP INDEX IF EXISTS Fecha_N");
    x->Execute("CREATE INDEX Fecha_N ON Otra (FECHA, N)");
    const QStringList antes = t.Filas("SELECT * FROM Datos"), indices = IndicesHoja(*x, "Datos");
    OpcionesRenumera o = Opciones(true, "", I::PKeyFecha, true, "");
    QString sentencia;
    o.informe = [&](const QString&, const ErrorVB&, const QString& s) { sentencia = s; };
    x->BeginTransEscritura();
    // The failure is reported, but the transaction is left for the caller to end. The rollback
    // must bring back rows and indexes alike, and the connection must remain usable.
    EXPECT_FALSE(RenumeraIndexa(*x, "Datos", t.e, o));
    EXPECT_TRUE(sentencia.startsWith("CREATE INDEX [Fecha_N]")) << sentencia.toStdString();
    x->RollbackTrans();
    EXPECT_EQ(t.Filas("SELECT * FROM Datos"), antes);
    EXPECT_EQ(IndicesHoja(*x, "Datos"), indices);
    EXPECT_TRUE(x->IsOpen());
}

TEST(RenumeraOpciones, FromAMomentOnlyTheRowsOfThatMomentAndLaterStay) {
    using I = OpcionesRenumera::Indices;
    const QDateTime corte(QDate(2011, 3, 5), QTime(0, 0));
    for (const bool renumera : {true, false}) {
        SCOPED_TRACE(renumera ? "renumbered" : "re-indexed");
        HojaPrueba t;
        t.CreaHoja();
        {
            auto x = t.Abre();
            const QString q = "INSERT INTO Datos (N, FECHA, TURNO, OPERADOR) VALUES (?, ?, 1, ?)";
            // The three rows lie 60 seconds after the cut, one second before it and exactly on it.
            // The row on the cut stays and the one before it goes. Those kept become 1 and 2 when
            // renumbered, and remain 7 and 9 when re-indexed.
            x->Execute(q, {9, corte.addSecs(60), "c"});
            x->Execute(q, {4, corte.addSecs(-1), "a"});
            x->Execute(q, {7, corte, "b"});
        }
        OpcionesRenumera o = Opciones(renumera, "DatosRenum", renumera ? I::PKeyFecha : I::NFechaN, true, "");
        o.desde = corte;
        ASSERT_TRUE(RenumeraIndexa(t.c.StrCnxDatos, "Datos", t.e, o));
        EXPECT_EQ(t.Filas("SELECT N, OPERADOR FROM Datos ORDER BY FECHA"),
                  renumera ? QStringList({"1|b", "2|c"}) : QStringList({"7|b", "9|c"}));
    }
}

// Rows a cut leaves out are wiped from the file with the old table, however the renumbering
// treats the pages of rows it keeps; the caller's connection keeps its own setting.
TEST(RenumeraOpciones, RowsACutLeavesOutAreGoneFromTheFileAndTheCallersSettingStays) {
    using I = OpcionesRenumera::Indices;
    const QDateTime corte(QDate(2011, 3, 5), QTime(0, 0));
    for (const bool cortada : {true, false}) {
        SCOPED_TRACE(cortada ? "cut" : "every row kept");
        HojaPrueba t;
        const QString ruta = t.CreaHoja();
        auto x = t.Abre();
        // With this setting SQLite overwrites deleted content with zeros. The caller turns it on
        // for its own connection, and the value must read 1 again after the renumbering, whatever
        // was done in between.
        x->Execute("PRAGMA secure_delete=ON");
        const QString q = "INSERT INTO Datos (N, FECHA, TURNO, OPERADOR, BITACORA) VALUES (?, ?, 1, 'op', ?)";
        for (int i = 0; i < 200; ++i) {
            // Each pass adds one row before the cut and one on or after it, so the two kinds are
            // mixed in the file. The distinct texts make it possible to look for either kind in
            // the raw bytes.
            x->Execute(q, {1000 - i, corte.addSecs(-3600 - i), "antes del corte " + QString::number(i)});
            x->Execute(q, {2000 - i, corte.addSecs(i), "desde el corte " + QString::number(i)});
        }
        OpcionesRenumera o = Opciones(true, "DatosRenum", I::PKeyFecha, true, "");
        if (cortada) o.desde = corte;
        ASSERT_TRUE(RenumeraIndexa(*x, "Datos", t.e, o));
        ado::Recordset rs;
        rs.Open("PRAGMA secure_delete", *x);
        EXPECT_EQ(rs.Value(0).toInt(), 1);
        rs.Close();
        // The connection is closed before the bytes are read, so that the search looks at what is
        // on disk and not at a state still held by the connection.
        x->Close();
        EXPECT_EQ(t.Filas("SELECT count(*), min(N), max(N) FROM Datos"),
                  QStringList({cortada ? "200|1|200" : "400|1|400"}));
        QByteArray bytes;
        // In write-ahead mode SQLite keeps changed pages in a second file ending in -wal, so old
        // text could survive there too. If that file does not exist it is passed over.
        for (const char* s : {"", "-wal"}) {
            QFile f(ruta + s);
            if (f.open(QIODevice::ReadOnly)) bytes += f.readAll();
        }
        // Finding a kept row proves that the texts are readable in the raw bytes. Without this
        // check, the absence of the older rows would prove nothing.
        EXPECT_TRUE(bytes.contains("desde el corte 199"));
        EXPECT_EQ(bytes.contains("antes del corte"), !cortada);
    }
}

// ---- the structure check without questions, its failures reported ----

namespace {

// Sets up the check to run without questions or compaction, with failures collected in the
// caller's list. The callback holds a reference to that list, so it must outlive the options. The
// place and the non-numeric text turn up again at the start and end of the report.
OpcionesEstructura SinPreguntas(QStringList& informes) {
    OpcionesEstructura o;
    o.pregunta = false;
    o.compacta = false;
    o.lugar = "Conver. VerifyStructOK.";
    o.noNumerico = "Field has non-numeric data";
    o.informe = [&informes](const QString& t) { informes << t; };
    return o;
}

}  // namespace

TEST(EstructuraSinPreguntas, EachColumnAndEntryGivesItsStatementOrNothing) {
    // A missing column is added to both tables in capitals, while an existing one keeps its own
    // spelling. A change of type or width touches the sheet table alone: TEXT(14) with 30 required
    // becomes TEXT(30) there and stays TEXT(14) in the audit table. A smaller length changes
    // nothing, and neither does a lower-case v on a text column.
    struct Caso {
        const char* antes;      // declared type of K in Datos and Audit; empty: no column
        const char* anali;
        int largo;
        QStringList datos;      // "K:TYPE" of Datos afterwards
        QStringList audit;
        bool cambia;            // some statement ran
    } casos[] = {
        {"", "V", 9, {"PESO:DOUBLE"}, {"PESO:DOUBLE"}, true},
        {"", "L", 14, {"PESO:TEXT(14)"}, {"PESO:TEXT(14)"}, true},
        {"", "D", 30, {"PESO:TEXT(30)"}, {"PESO:TEXT(30)"}, true},
        {"", "A", 30, {"PESO:DOUBLE"}, {"PESO:DOUBLE"}, true},
        {"TEXT(14)", "D", 9, {"peso:TEXT(14)"}, {"peso:TEXT(14)"}, false},
        {"TEXT(14)", "D", 30, {"peso:TEXT(30)"}, {"peso:TEXT(14)"}, true},
        {"TEXT(14)", "v", 14, {"peso:TEXT(14)"}, {"peso:TEXT(14)"}, false},
        {"DOUBLE", "V", 9, {"peso:DOUBLE"}, {"peso:DOUBLE"}, false},
        {"DOUBLE", "L", 14, {"peso:TEXT(14)"}, {"peso:DOUBLE"}, true},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(std::string(k.antes) + " " + k.anali + " " + std::to_string(k.largo));
        HojaPrueba t;
        QStringList extra = {"CREATE TABLE Audit ([FECHA] DATETIME, [TURNO] SMALLINT, [OPERADOR] TEXT(10), "
                             "[BITACORA] MEMO, [FLAGS] SMALLINT, [N] INTEGER)"};
        if (*k.antes)
            extra << QString("ALTER TABLE Datos ADD [peso] ") + k.antes << QString("ALTER TABLE Audit ADD [peso] ") + k.antes;
        const QString ruta = t.CreaHoja(extra);
        t.Columnas({{"peso", k.anali, k.largo}});
        QStringList informes, sentencias;
        // Collects the statements as they are about to run. An empty list is the proof that a
        // column already in line caused no work.
        t.e.Avance = [&](const QString& s) { sentencias << s; };
        EXPECT_TRUE(VerifyStructOK(ruta, t.h, t.datos, t.e, SinPreguntas(informes)));
        EXPECT_TRUE(t.ui.Mostrados.empty());
        EXPECT_TRUE(informes.isEmpty());
        EXPECT_EQ(t.Estructura("Datos").mid(6), k.datos);
        // The name may be in either case, depending on whether the column was added or already
        // there, so the filter ignores case.
        EXPECT_EQ(t.Estructura("Audit").filter(QRegularExpression("^PESO:", QRegularExpression::CaseInsensitiveOption)),
                  k.audit);
        EXPECT_EQ(!sentencias.isEmpty(), k.cambia) << sentencias.join("\n").toStdString();
        if (!*k.antes) {
            EXPECT_EQ(sentencias.mid(0, 2),
                      QStringList({"ALTER TABLE Datos ADD [PESO] " + TipoCampo(kJet4, k.anali, k.largo),
                                   "ALTER TABLE Audit ADD [PESO] " + TipoCampo(kJet4, k.anali, k.largo)}));
        }
        // A second call changes nothing.
        sentencias.clear();
        EXPECT_TRUE(VerifyStructOK(ruta, t.h, t.datos, t.e, SinPreguntas(informes)));
        EXPECT_TRUE(sentencias.isEmpty());
    }
}

TEST(EstructuraSinPreguntas, LettersInAColumnThatMustBecomeANumberLeaveTheTableAsItWas) {
    HojaPrueba t;
    const QString ruta = t.CreaHoja({"ALTER TABLE Datos ADD [LOTE] TEXT(14)",
                                     "INSERT INTO Datos (FECHA, TURNO, OPERADOR, LOTE) VALUES ('2024-03-01 08:00:00', 1, 'A', 'abc')"});
    // NUEVA stands first and could be added without trouble, yet it must be absent afterwards: a
    // failure on the second column also undoes the first. The key "lote" finds the column LOTE,
    // and the report names it in capitals.
    t.Columnas({{"NUEVA", "V", 9}, {"lote", "V", 9}});
    QStringList informes;
    EXPECT_FALSE(VerifyStructOK(ruta, t.h, t.datos, t.e, SinPreguntas(informes)));
    EXPECT_TRUE(t.ui.Mostrados.empty());
    ASSERT_EQ(informes.size(), 1);
    EXPECT_TRUE(informes[0].startsWith("Conver. VerifyStructOK.\n\n"));
    EXPECT_TRUE(informes[0].endsWith("\n\nLOTE\nField has non-numeric data")) << informes[0].toStdString();
    EXPECT_EQ(t.Estructura("Datos").mid(6), QStringList({"LOTE:TEXT(14)"}));
    EXPECT_EQ(t.Filas("SELECT LOTE FROM Datos"), QStringList({"abc"}));
}
