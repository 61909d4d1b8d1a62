// The two data-sheet actions over the scope on real sheet files: the repair (backup,
// compaction, rebuild, renumbering or re-indexing), the period cut into a cut folder, a sheet
// another program holds, a damaged sheet, and the bounded retry of a locked step.
#include "repair/ApoyoRepair.h"

#include "core/db/Esquema.h"
#include "core/sheet/HojaDatos.h"
#include "platform/ado/Connection.h"

#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

// One sample row to write into a sheet: its number and its date. The other values follow from
// these two, so a test can recognise a row after its number has changed.
struct Fila {
    int n;
    QDateTime fecha;
};

// The plant base is built before this constructor's body, so the settings, the password file and
// the configuration database already exist when the start-up runs here.
struct Hojas : ::testing::Test, test::PlantaRepair {
    Hojas() {
        // The start-up replaces the whole context, so the scope lists below have to be filled
        // after it; a test that called it again would have to fill them again.
        EXPECT_EQ(Carga(), RepairProc::Arranque::Sigue);
        // One format, two machines and two products span four possible sheets. The tests create at
        // most two of them, M1 with P1 and M2 with P2, so a result of 2 also shows that
        // combinations without a file are not counted.
        ctx->ListaFormatos = {"F1"};
        ctx->ListaMaquinas = {"M1", "M2"};
        ctx->ListaProductos = {"P1", "P2"};
    }
    QString Hoja(const QString& rel) const { return p.Ruta("Datos/" + rel); }
    // The password has a default because nearly every sheet here carries the plant's own; the
    // password checks pass a different one.
    QString CadenaDe(const QString& ruta, const QString& clave = kClave) const {
        return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ruta + ";Jet OLEDB:Database Password=" + clave + ";";
    }
    // A sheet with a characteristic column, its rows (N as given) and as many log rows; an
    // audit table with one row when `audit`.
    void CreaHoja(const QString& rel, const std::vector<Fila>& filas, bool audit = true) {
        const QString r = Hoja(rel);
        QDir().mkpath(QFileInfo(r).path());
        // The model is built on a free path, so nothing of an earlier sheet of that name can mix
        // with the new rows.
        QFile::remove(r);
        CreaModeloHoja(r);
        ado::Connection c;
        c.Open(CadenaDe(r));
        // The new model file has no password yet and opens with the string above all the same.
        // From here on the sheet carries the plant's password, the one the tool reads from its
        // password file.
        c.PonClaveArchivo(kClave);
        c.Execute("ALTER TABLE Datos ADD COLUMN [DIAM] DOUBLE");
        c.Execute(SentenciaCreaLog(kJet4, "[Log]"));
        if (audit) {
            c.Execute("CREATE TABLE Audit (FECHA DATETIME, TURNO SMALLINT, OPERADOR VARCHAR(10), DIAM DOUBLE, N INTEGER)");
            // The number 99 lies outside the sample numbering, so a renumbering that also touched
            // this table would show. The date is older than every cut day used here, so a repair
            // keeps the row and a cut deletes it.
            c.Execute("INSERT INTO Audit (FECHA, N) VALUES (?, 99)", {QDateTime(QDate(2010, 5, 5), QTime(1, 0))});
        }
        for (const Fila& f : filas) {
            // DIAM is 1.5 times the original number and is the mark by which a row is known later:
            // the row made as 7 carries 10.5 whatever number it gets.
            c.Execute("INSERT INTO Datos (N, FECHA, TURNO, OPERADOR, DIAM) VALUES (?, ?, 1, 'ANA', ?)", {f.n, f.fecha, f.n * 1.5});
            // The log row has the date of its sample, so a cut by date must remove as many log
            // rows as samples.
            c.Execute("INSERT INTO Log (FECHA, USUARIO, ACCION) VALUES (?, 'ANA', 'x')", {f.fecha});
        }
    }
    // Each query opens a connection of its own and drops it on return. One kept open would make
    // the tool find the sheet in use.
    QStringList Filas(const QString& ruta, const QString& sql) const {
        ado::Connection c;
        c.Open(CadenaDe(ruta));
        return test::FilasTexto(c, sql);
    }
    // "N|FECHA|DIAM" of every sample row in N order.
    QStringList Muestras(const QString& ruta) const {
        return Filas(ruta, "SELECT N, FECHA, DIAM FROM Datos ORDER BY N");
    }
    // The key of Datos, then its other indexes.
    QStringList Indices(const QString& ruta) const {
        ado::Connection c;
        c.Open(CadenaDe(ruta));
        return IndicesHoja(c, "Datos");
    }
    QString Ultimo() const { return ui.Mostrados.empty() ? QString() : ui.Mostrados.back().texto; }
    // Only files of the folder itself are listed, not those of its subfolders. Hidden ones are
    // included so that a forgotten work file whose name starts with a dot would show up.
    QStringList Archivos(const QString& carpeta) const {
        return QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // d2 and d3 are the two sides of a midnight: the last second of 4 March and the first instant
    // of 5 March. With 5 March as the cut day, d2 must go and d3 must stay. d4 is a later hour of
    // that same day.
    const QDateTime d1{QDate(2011, 3, 1), QTime(8, 0)}, d2{QDate(2011, 3, 4), QTime(23, 59, 59)},
        d3{QDate(2011, 3, 5), QTime(0, 0)}, d4{QDate(2011, 3, 5), QTime(14, 30)};
};

}  // namespace

// A whole repair over two sheets, one with unordered rows and one empty, checked down to the
// passwords, the backups and the files left in each folder.
TEST_F(Hojas, RepairBacksUpRebuildsAndRenumbersEverySheetOfTheScope) {
    // The rows are out of date order, and 12 is written before 10 with the same date. The tie must
    // be settled by the old number, not by the order of writing: 10 becomes 4 (DIAM 15) and 12
    // becomes 5 (DIAM 18).
    CreaHoja("F1/M1/P1.mdb", {{7, d2}, {3, d1}, {9, d3}, {12, d4}, {10, d4}});
    CreaHoja("F1/M2/P2.MDB", {}, false);
    const QString h1 = Hoja("F1/M1/P1.mdb"), h2 = Hoja("F1/M2/P2.MDB");
    const QStringList antes = Muestras(h1);
    EXPECT_EQ(proc->cmdMttoHD_Click(0, {}), 2);
    EXPECT_EQ(Ultimo(), "2 " + T69(6)) << ui.Textos().join("|").toStdString();
    // A single message means that the closing count was all the user saw; any error on a sheet
    // would have added another.
    EXPECT_EQ(ui.Mostrados.size(), 1u) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(ui.nivelOcupado, 0);

    // Renumbered in date order, ties in their old order; the other columns and tables kept.
    EXPECT_EQ(Muestras(h1), (QStringList{"1|2011-03-01 08:00:00|4.5", "2|2011-03-04 23:59:59|10.5",
                                         "3|2011-03-05 00:00:00|13.5", "4|2011-03-05 14:30:00|15",
                                         "5|2011-03-05 14:30:00|18"}));
    // The repair drops no log rows: five were written with the five samples and five remain.
    EXPECT_EQ(Filas(h1, "SELECT count(*) FROM Log"), QStringList{"5"});
    EXPECT_EQ(Filas(h1, "SELECT N FROM Audit"), QStringList{"99"});
    EXPECT_EQ(Indices(h1), (QStringList{"PKey_N", "Fecha_N"}));
    // An empty sheet without an audit table stays so, with its key and index.
    EXPECT_EQ(Muestras(h2), QStringList());
    // The catalog is asked for the table by name, since a count of its rows would fail on a
    // missing table instead of giving 0.
    EXPECT_EQ(Filas(h2, "SELECT count(*) FROM sqlite_schema WHERE name='Audit'"), QStringList{"0"});
    EXPECT_EQ(Indices(h2), (QStringList{"PKey_N", "Fecha_N"}));
    // The password stays; a new row numbers on after the last.
    try {
        ado::Connection c;
        c.Open(CadenaDe(h1, "otra"));
        // Reached only when the opening did not throw. The error number is checked as well, so
        // that a failure for some other reason does not pass for a refused password.
        ADD_FAILURE() << "opened with another password";
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Numero(), ado::err::ClaveIncorrecta);
    }
    {
        ado::Connection c;
        c.Open(CadenaDe(h1));
        // N is left out on purpose: the rebuilt table must still number new rows by itself. After
        // the five renumbered samples the next one gets 6.
        c.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR) VALUES (?, 1, 'ANA')", {d4});
        EXPECT_EQ(test::PrimerValor(c, "SELECT max(N) FROM Datos").toInt(), 6);
    }
    // The backup beside each sheet holds it as it was; no work file is left.
    const QString respaldo = Hoja("F1/M1/P1_BackUp_260309_140507.MDB");
    // The backup still has the old numbers 3, 7, 9, 10 and 12, so it was taken before the
    // renumbering. Its name carries the stopped clock, 2026-03-09 14:05:07, as 260309_140507.
    EXPECT_EQ(Muestras(respaldo), antes);
    EXPECT_EQ(Archivos(Hoja("F1/M1")), (QStringList{"P1.mdb", "P1_BackUp_260309_140507.MDB"}));
    EXPECT_EQ(Archivos(Hoja("F1/M2")), (QStringList{"P2.MDB", "P2_BackUp_260309_140507.MDB"}));
    // The empty template is made by the run: no table, no password.
    ado::Connection v;
    // An arbitrary password is given and the opening must still succeed, which it would not do on
    // a file that has one, as the check on h1 above shows.
    v.Open(CadenaDe(p.Ruta("MDBVACIA.MDB"), "cualquiera"));
    EXPECT_EQ(v.Tablas(), QStringList());
}

TEST_F(Hojas, TheStrictLevelOnlyRebuildsTheIndexesAndALeftoverCopyGoes) {
    // The level decides between two treatments. At 2 the numbers 3, 7 and 9 stay and the indexes
    // are named N and FechaN; at 1 the rows become 1, 2 and 3 and the indexes are named PKey_N and
    // Fecha_N.
    struct Caso {
        int nivel;
        QStringList numeros, indices;
    } casos[] = {
        {2, {"3", "7", "9"}, {"N", "FechaN"}},
        {1, {"1", "2", "3"}, {"PKey_N", "Fecha_N"}},
    };
    const QString h = Hoja("F1/M1/P1.mdb");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nivel);
        // The clock stands still, so the backup of the first pass would lie here under the very
        // name the second pass wants.
        QDir(Hoja("F1/M1")).removeRecursively();
        CreaHoja("F1/M1/P1.mdb", {{7, d2}, {3, d1}, {9, d3}});
        {
            ado::Connection k;
            k.Open(CadenaDe(h));
            // An index the sheet model does not have. The exact list compared below shows that it
            // is gone at both levels.
            k.Execute("CREATE INDEX Por_Turno ON Datos (TURNO)");
            // Stands for the work table of a renumbering that broke off. Its columns do not match
            // those of Datos, so a run that took it over instead of dropping it could not hold the
            // samples in it.
            k.Execute("CREATE TABLE DatosRenum (N INTEGER, FECHA DATETIME)");
            k.Execute("INSERT INTO DatosRenum VALUES (1, NULL)");
        }
        ctx->Inst.NivelSeguridad = c.nivel;
        ui.Limpia();
        EXPECT_EQ(proc->cmdMttoHD_Click(0, {}), 1);
        EXPECT_EQ(ui.Textos(), QStringList{"1 " + T69(6)});
        // Read in date order, the numbers show the treatment directly: rising from 1 when
        // renumbered, the old ones otherwise.
        EXPECT_EQ(Filas(h, "SELECT N FROM Datos ORDER BY FECHA"), c.numeros);
        EXPECT_EQ(Indices(h), c.indices);
        EXPECT_EQ(Filas(h, "SELECT count(*) FROM sqlite_schema WHERE name = 'DatosRenum'"), QStringList{"0"});
    }
}

// Both actions meet a sheet that is open elsewhere. They must leave it alone, say so once, and
// still treat the other sheet.
TEST_F(Hojas, ASheetAnotherProgramHoldsIsToldAndLeftTheRunGoesOn) {
    CreaHoja("F1/M1/P1.mdb", {{7, d2}, {3, d1}});
    CreaHoja("F1/M2/P2.MDB", {{5, d2}, {2, d1}});
    const QString h1 = Hoja("F1/M1/P1.mdb"), h2 = Hoja("F1/M2/P2.MDB");
    for (int accion : {0, 1}) {
        SCOPED_TRACE(accion);
        ui.Limpia();
        // Read before the second connection opens, so the comparison rests on the sheet as it was
        // before the action.
        const QStringList antes = Muestras(h1);
        ado::Connection otra;
        // This connection stays open during the whole action and is what makes the file count as
        // in use.
        otra.Open(CadenaDe(h1));
        if (accion == 1) {
            // The cut asks for a day and then for a confirmation. Both answers are queued before
            // the call, because the action runs to its end without returning to the test.
            ui.Escribe("2011-03-02");
            ui.Responde(Respuesta::Yes);
        }
        EXPECT_EQ(proc->cmdMttoHD_Click(accion, {}), 2);   // still counted
        otra.Close();
        EXPECT_EQ(Muestras(h1), antes);
        EXPECT_EQ(Indices(h1), (QStringList{"PKey_N", "Fecha_N"}));
        const QStringList t = ui.Textos();
        // At least the error and the closing message are there; the cut adds its question, so no
        // exact total is asked for.
        ASSERT_GE(t.size(), 2u);
        EXPECT_EQ(t.filter("Repair. cmdMttoHD_Click.").size(), 1) << t.join("|").toStdString();
        EXPECT_TRUE(t.filter("Repair. cmdMttoHD_Click.")[0].contains(QString::number(ado::err::ArchivoEnUso)));
        // The next sheet was done.
        EXPECT_EQ(Muestras(h2).value(0).left(2), "1|");
    }
    // The refusal comes without a backup being left behind for a sheet that was not repaired.
    EXPECT_FALSE(QFileInfo::exists(Hoja("F1/M1/P1_BackUp_260309_140507.MDB")));
}

TEST_F(Hojas, ADamagedSheetIsReportedAndTheRunGoesOn) {
    CreaHoja("F1/M2/P2.MDB", {{5, d2}, {2, d1}});
    const QString h1 = Hoja("F1/M1/P1.mdb");
    QDir().mkpath(QFileInfo(h1).path());
    // Three thousand equal letters under a sheet's name: the file exists and is counted, but no
    // database can be read from it.
    p.Escribe("Datos/F1/M1/P1.mdb", QByteArray(3000, 'x'));
    QFile f(h1);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray antes = f.readAll();
    f.close();
    EXPECT_EQ(proc->cmdMttoHD_Click(0, {}), 2);
    EXPECT_EQ(Ultimo(), "2 " + T69(6));
    // Two messages: the failed opening first and the usual closing count after it.
    ASSERT_EQ(ui.Mostrados.size(), 2u) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(ui.Mostrados[0].texto.startsWith("Repair. OpenDB.\n\n" + h1 + "\n"));
    EXPECT_TRUE(ui.Mostrados[0].texto.endsWith("\n\nMaybe the file has not been updated to this version."));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The unreadable file must stay byte for byte as it was, for whoever tries to recover it.
    EXPECT_EQ(f.readAll(), antes);
    EXPECT_EQ(Muestras(Hoja("F1/M2/P2.MDB")).value(0).left(2), "1|");
}

TEST_F(Hojas, TheCutCopiesIntoItsFolderThenDeletesTheOldRows) {
    // The question shows the month by its short name in the system's language, so the expected
    // text takes it from the same locale.
    const QString mar = QLocale().monthName(3, QLocale::ShortFormat);
    CreaHoja("F1/M1/P1.mdb", {{7, d2}, {3, d1}, {9, d3}, {12, d4}});
    CreaHoja("F1/M2/P2.MDB", {{4, d4}, {2, d1}}, false);
    const QString h1 = Hoja("F1/M1/P1.mdb"), h2 = Hoja("F1/M2/P2.MDB");
    const QStringList antes1 = Muestras(h1), antes2 = Muestras(h2);
    // The hour typed here must not count. The cut falls at the start of the day, so the row at
    // 00:00 stays although it is earlier than 14:30, and the question names only the day.
    ui.Escribe("2011-03-05 14:30");
    ui.Responde(Respuesta::Yes);
    EXPECT_EQ(proc->cmdMttoHD_Click(1, {}), 2);
    const QString c = p.Ruta("Datos/Cut_260309_140507/");
    EXPECT_EQ(proc->CarpetaCorte(), c);
    EXPECT_TRUE(ui.Textos().contains(T69(19) + " 2011-" + mar + "-5?")) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(Ultimo(), "2 " + T69(21) + "\n\n" + T69(22) + " " + c) << ui.Textos().join("|").toStdString();
    // The cut folder: the configuration database and each sheet as it was.
    EXPECT_EQ(Archivos(c), QStringList{"KSTR2012.MDB"});
    EXPECT_EQ(test::Contenido(CadenaDe(c + "KSTR2012.MDB")), test::Contenido(Cadena()));
    // The copy's extension is written in capitals even where the sheet's own is in small letters.
    EXPECT_EQ(Muestras(c + "F1/M1/P1.MDB"), antes1);
    EXPECT_EQ(Muestras(c + "F1/M2/P2.MDB"), antes2);
    EXPECT_EQ(Filas(c + "F1/M1/P1.MDB", "SELECT count(*) FROM Log"), QStringList{"4"});
    // The sheets keep the rows of the cut day and after, renumbered.
    EXPECT_EQ(Muestras(h1), (QStringList{"1|2011-03-05 00:00:00|13.5", "2|2011-03-05 14:30:00|18"}));
    EXPECT_EQ(Filas(h1, "SELECT FECHA FROM Log ORDER BY FECHA"),
              (QStringList{"2011-03-05 00:00:00", "2011-03-05 14:30:00"}));
    EXPECT_EQ(Filas(h1, "SELECT count(*) FROM Audit"), QStringList{"0"});
    EXPECT_EQ(Muestras(h2), QStringList{"1|2011-03-05 14:30:00|6"});
    EXPECT_EQ(Indices(h1), (QStringList{"PKey_N", "Fecha_N"}));

    // No sheet in the scope: the folder with the configuration database, count 0.
    ui.Limpia();
    // One second later the next cut gets a folder name of its own, ending in 140508.
    reloj.t = reloj.t.addSecs(1);
    ctx->ListaProductos = {"P9"};
    ui.Escribe("2011-03-05");
    ui.Responde(Respuesta::Yes);
    // A scope without sheets is still a completed run and gives 0; -1 is kept for a run that was
    // refused or declined.
    EXPECT_EQ(proc->cmdMttoHD_Click(1, {}), 0);
    const QString c2 = p.Ruta("Datos/Cut_260309_140508/");
    EXPECT_EQ(Archivos(c2), QStringList{"KSTR2012.MDB"});
    EXPECT_EQ(Ultimo(), "0 " + T69(21) + "\n\n" + T69(22) + " " + c2);
}

TEST_F(Hojas, ARenumberingThatFailsUndoesTheCutOfItsSheet) {
    CreaHoja("F1/M1/P1.mdb", {{7, d2}, {3, d1}, {9, d3}});
    CreaHoja("F1/M2/P2.MDB", {{4, d4}, {2, d1}}, false);
    const QString h1 = Hoja("F1/M1/P1.mdb"), h2 = Hoja("F1/M2/P2.MDB");
    {
        // Index names are one name space in a file: the renumbered table cannot get its
        // date index back.
        ado::Connection c;
        c.Open(CadenaDe(h1));
        // The name is taken from the index on Datos and given to one on Audit. The renumbering
        // then fails late, at its CREATE INDEX, when the old rows have already been deleted, which
        // is the moment the undo has to cover.
        c.Execute("DROP INDEX [Fecha_N]");
        c.Execute("CREATE INDEX [Fecha_N] ON [Audit] ([FECHA], [N])");
    }
    // The index list is read after the change above, so it is the altered state, not the model's,
    // that has to come back.
    const QStringList antes = Muestras(h1), log = Filas(h1, "SELECT FECHA FROM Log ORDER BY FECHA"),
                      indices = Indices(h1);
    ui.Escribe("2011-03-05");
    ui.Responde(Respuesta::Yes);
    EXPECT_EQ(proc->cmdMttoHD_Click(1, {}), 2);   // still counted
    const QStringList t = ui.Textos();
    ASSERT_EQ(t.filter("Repair. RenumeraIndexa(" + h1 + ")").size(), 1) << t.join("|").toStdString();
    EXPECT_TRUE(t.filter("Repair. RenumeraIndexa(")[0].contains("CREATE INDEX [Fecha_N]"));
    // The sheet as it was: every row, its numbers, its log and audit rows, its indexes.
    EXPECT_EQ(Muestras(h1), antes);
    EXPECT_EQ(Filas(h1, "SELECT FECHA FROM Log ORDER BY FECHA"), log);
    EXPECT_EQ(Filas(h1, "SELECT count(*) FROM Audit"), QStringList{"1"});
    EXPECT_EQ(Indices(h1), indices);
    // The pattern also catches any table or index whose name merely begins like the work table's.
    EXPECT_EQ(Filas(h1, "SELECT count(*) FROM sqlite_schema WHERE name LIKE 'DatosRenum%'"), QStringList{"0"});
    // Its cut copy is whole, and the next sheet was cut and renumbered.
    EXPECT_EQ(Muestras(proc->CarpetaCorte() + "F1/M1/P1.MDB"), antes);
    EXPECT_EQ(Muestras(h2), QStringList{"1|2011-03-05 14:30:00|6"});
}

// Each way of not starting an action gives -1 and its own message, and must leave the folders as
// they were.
TEST_F(Hojas, GuardsAndAnsweredNoTouchNothing) {
    CreaHoja("F1/M1/P1.mdb", {{7, d2}});
    const QStringList antes = Archivos(Hoja("F1/M1")), datos = Archivos(p.Ruta("Datos"));
    ctx->ListaProductos.clear();
    EXPECT_EQ(proc->cmdMttoHD_Click(0, {}), -1);
    EXPECT_EQ(ui.Textos(), QStringList{ctx->Lang.T(5, 26)});
    // The list is filled again so that the next refusals come from the answers and not from the
    // empty scope.
    ctx->ListaProductos = {"P1"};
    // A text that is no date and an empty answer are refused alike, and the message repeats what
    // was typed in front of its explanation.
    for (const char* escrito : {"hola", ""}) {
        ui.Limpia();
        ui.Escribe(escrito);
        EXPECT_EQ(proc->cmdMttoHD_Click(1, {}), -1);
        EXPECT_EQ(Ultimo(), QString(escrito) + " " + T69(18));
    }
    ui.Limpia();
    ui.Escribe("2011-03-05");
    ui.Responde(Respuesta::No);
    EXPECT_EQ(proc->cmdMttoHD_Click(1, {}), -1);
    EXPECT_EQ(Ultimo(), T69(20));
    EXPECT_EQ(Archivos(Hoja("F1/M1")), antes);
    // Folders are listed too: a cut folder made before the confirmation would appear beside F1.
    EXPECT_EQ(QDir(p.Ruta("Datos")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"F1"});
    EXPECT_EQ(Muestras(Hoja("F1/M1/P1.mdb")).value(0).left(2), "7|");
}

TEST_F(Hojas, ALockedStepIsOfferedAgainAFewTimesAndCanBeGivenUp) {
    // With two refusals the step runs three times and two messages appear. Cancel ends it after
    // the first run. When the lock never goes away the step runs kReintentos times, and its last
    // error goes to the caller.
    struct Caso {
        const char* nombre;
        int fallos;                     // times the step is refused as locked
        std::vector<Respuesta> respuestas;
        int pasos;                      // times the step ran
        bool llega;                     // the error reaches the caller
    } casos[] = {
        {"runs at once", 0, {}, 1, false},
        {"two refusals, OK twice", 2, {Respuesta::OK, Respuesta::OK}, 3, false},
        {"Cancel", 3, {Respuesta::Cancel}, 1, true},
        {"bounded", 100, std::vector<Respuesta>(RepairProc::kReintentos, Respuesta::OK), RepairProc::kReintentos, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui.Limpia();
        for (Respuesta r : c.respuestas) ui.Responde(r);
        int pasos = 0;
        bool llego = false;
        try {
            proc->Reintenta("Repair. RenumeraIndexa(x)", [&] {
                // The step counts its own runs and fails for as long as the count is within
                // `fallos`; with 2 it fails on runs 1 and 2 and succeeds on run 3.
                if (++pasos <= c.fallos) throw ErrorVB(ado::err::Bloqueado, "locked", "SQLite database engine");
            });
        } catch (const ErrorVB& e) {
            llego = e.Numero() == ado::err::Bloqueado;
        }
        EXPECT_EQ(pasos, c.pasos);
        EXPECT_EQ(llego, c.llega);
        // The last permitted failure is not offered again, so there is one message fewer than
        // there are runs. The Cancel case is set apart below because the user ends it at the first
        // message.
        const int mensajes = std::min(c.fallos, RepairProc::kReintentos - 1);
        EXPECT_EQ(int(ui.Mostrados.size()), c.nombre == std::string("Cancel") ? 1 : mensajes);
        if (!ui.Mostrados.empty()) {
            EXPECT_TRUE(ui.Mostrados[0].texto.endsWith("\nO por favor espere 2 segundos y continue."));
        }
    }
}
