// The repair tool's start-up, its opening of databases and the three actions on the
// configuration database, on real files of a temporary plant.
#include "repair/RepairProc.h"
#include "repair/ApoyoRepair.h"

#include "platform/Disco.h"
#include "platform/ado/Error.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kstr;
using test::Bytes;
using test::Contenido;
using test::PrimerValor;

namespace {

// The start-up is left to each test, because some of them change the settings or the password file
// before it runs.
struct Remendo : ::testing::Test, test::PlantaRepair {
    // Runs button `i` and answers the texts the label showed, in order.
    QStringList Click(int i) {
        // The texts come in the order the action shows them. A completed action ends with the text
        // T69(14), so the tests read its absence from the last entry as an action that stopped.
        QStringList vistos;
        proc->cmdRepar_Click(i, [&](const QString& t) { vistos << t; });
        return vistos;
    }
    // Hidden files are included, but the pattern asks for the final name, so a work file that
    // starts with a dot is not counted as a backup.
    QStringList Respaldos() const {
        return QDir(p.Dir()).entryList({"KSTR2012_BackUp_*"}, QDir::Files | QDir::Hidden);
    }
    long long Filas(const QString& tabla) {
        return PrimerValor(Cadena(), "SELECT count(*) FROM " + tabla).toLongLong();
    }
    // The connection lives for one statement only. Were it still open when a button is pressed,
    // the action would be refused because the file is in use.
    void Ejecuta(const QString& sql) {
        ado::Connection c;
        c.Open(Cadena());
        c.Execute(sql);
    }
};

}  // namespace

// Each case changes one file of the settings folder and states how the start-up must end: going
// on, refusing the database kind, or terminating.
TEST_F(Remendo, StartUpByTheSettingsFolder) {
    const QString d = p.Dir();
    // The connection string up to the password. The cases add the password and the closing
    // semicolon; without a password file only the semicolon follows.
    const QString con = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + d + "KSTR2012.MDB;Jet OLEDB:Database Password=";
    struct Caso {
        const char* nombre;
        std::function<void()> prepara;
        RepairProc::Arranque esperado;
        QString cadena;    // StrCnxConf
        QString mensaje;   // the one message shown, empty: none
        // The style defaults to the critical one because a single case, the character that is
        // skipped, shows a plain message and goes on.
        int estilo = mb::Critical;
    } casos[] = {
        {"the sample plant", [] {}, RepairProc::Arranque::Sigue, con + kClave + ";", ""},
        {"no password file", [&] { QFile::remove(Zul() + "KSTRPASS.ZUL"); }, RepairProc::Arranque::Sigue, con + ";", ""},
        {"a first item that is no [IMAGE] tag", [&] { EscribeDirec(kJet4, "[OTRA]"); }, RepairProc::Arranque::Sigue,
         con + kClave + ";", ""},
        {"[SQLSERVER]", [&] { EscribeDirec(kSqlServer); }, RepairProc::Arranque::Rechaza, "", ""},
        {"[INFORMIX10]", [&] { EscribeDirec(kInformix10); }, RepairProc::Arranque::Rechaza, "", ""},
        {"[SYBASE9]", [&] { EscribeDirec(kSybase9); }, RepairProc::Arranque::Rechaza, "", ""},
        {"a company file without its byte-order mark", [&] { p.Escribe("ZUL/KTCompa.ZUL", "Planta\r\n"); },
         RepairProc::Arranque::Termina, "", Zul() + "KTCompa.ZUL should be a Unicode file"},
        {"no KTDirec.ZUL", [&] { QFile::remove(Zul() + "KTDirec.ZUL"); }, RepairProc::Arranque::Termina, "",
         Zul() + "KTDirec.ZUL"},
        // A stored character outside 33..126 is told and skipped; the start goes on.
        {"a password file with a blank", [&] { p.Escribe("ZUL/KSTRPASS.ZUL", "[ab c]\r\n"); },
         RepairProc::Arranque::Sigue, "", "El caracter [ ] no es admitido", mb::OK},
    };
    // The three files are kept as the fixture wrote them and put back before every case, so the
    // changes do not add up and a deleted file returns.
    const QByteArray compania = p.Lee("ZUL/KTCompa.ZUL"), direc = p.Lee("ZUL/KTDirec.ZUL"),
                     clave = p.Lee("ZUL/KSTRPASS.ZUL");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        p.Escribe("ZUL/KTCompa.ZUL", compania);
        p.Escribe("ZUL/KTDirec.ZUL", direc);
        p.Escribe("ZUL/KSTRPASS.ZUL", clave);
        c.prepara();
        // The start-up begins with a fresh context and an emptied message list, so everything
        // checked below belongs to this case.
        EXPECT_EQ(Carga(), c.esperado);
        // The plain style doubles as the mark of the case with the skipped character. There only
        // the start of the string is compared, and the password that results is left open.
        if (c.estilo == mb::OK) EXPECT_TRUE(ctx->Cnx.StrCnxConf.startsWith(con)) << ctx->Cnx.StrCnxConf.toStdString();
        else EXPECT_EQ(ctx->Cnx.StrCnxConf, c.cadena);
        if (c.mensaje.isEmpty()) {
            EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
        } else {
            // The count must hold before the first message is read, so a wrong count ends the test
            // here instead of indexing an empty list.
            ASSERT_EQ(ui.Mostrados.size(), 1u) << ui.Textos().join("|").toStdString();
            EXPECT_TRUE(ui.Mostrados[0].texto.contains(c.mensaje)) << ui.Mostrados[0].texto.toStdString();
            EXPECT_EQ(ui.Mostrados[0].estilo, c.estilo);
        }
        if (c.esperado == RepairProc::Arranque::Rechaza) {
            // Nothing more of the file is read: no folder, no database named or opened.
            EXPECT_EQ(ctx->Cnx.DirConf, "");
            // The refusal itself is silent; its message comes from this separate call. The names
            // of these cases are the tags written into the settings, which is why the name can be
            // compared with the text shown.
            proc->Rechazo();
            ASSERT_EQ(ui.Mostrados.size(), 1u);
            EXPECT_EQ(ui.Mostrados[0].texto, T69(24) + " " + c.nombre);
            // The mask keeps only the icon part of the message style, so the choice of buttons
            // does not matter here.
            EXPECT_EQ(ui.Mostrados[0].estilo & 0xF0, mb::Critical);
        }
    }
}

// The captions are compared with the language table itself and not with fixed words, so the test
// holds for whichever language is loaded.
TEST_F(Remendo, CaptionsComeFromTheLanguageTable) {
    ASSERT_EQ(Carga(), RepairProc::Arranque::Sigue);
    const RotulosRepair r = proc->Rotulos("3.4");
    EXPECT_EQ(r.Titulo, "Kestrion v.3.4");
    EXPECT_EQ(r.Frame1, p.Dir() + "KSTR2012.MDB");
    EXPECT_EQ(r.Frame2, T69(4) + " " + p.Dir() + "Datos/");
    // The two arrays run in parallel. The repair buttons count from 1 and the data-sheet buttons
    // from 0, as in their click methods.
    const QString esperados[] = {T69(1), T69(2), T69(3), ctx->Lang.T(4, 36), ctx->Lang.T(5, 36), ctx->Lang.T(6, 36),
                                 T69(5), T69(15)};
    const QString vistos[] = {r.cmdRepar[1], r.cmdRepar[2], r.cmdRepar[3], r.bFormato, r.bMaquina, r.bProceso,
                              r.cmdMttoHD[0], r.cmdMttoHD[1]};
    for (size_t i = 0; i < std::size(esperados); ++i) {
        // Equality alone would also hold if the table gave an empty text on both sides.
        EXPECT_FALSE(esperados[i].isEmpty()) << i;
        EXPECT_EQ(vistos[i], esperados[i]) << i;
    }
    // Other tests look for some of these texts with endsWith, which is true for an empty text. A
    // missing entry would let those tests pass without checking anything.
    for (int i : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 14, 15, 24, 25, 26}) EXPECT_FALSE(T69(i).isEmpty()) << i;
}

TEST_F(Remendo, AnotherPasswordIsAskedOnceAndServesTheRestOfTheRun) {
    // The file now names a password the database does not have. The start-up still goes on, as the
    // next line requires, so the mismatch appears only when the database is opened.
    GrabaArchivoClave(Zul() + "KSTRPASS.ZUL", "otra-clave");
    ASSERT_EQ(Carga(), RepairProc::Arranque::Sigue);
    // The answer is queued before the call, since the opening asks for the password while it runs.
    ui.Escribe(kClave);
    auto cn = proc->OpenDB(RutaConf());
    ASSERT_TRUE(cn->IsOpen());
    // First the failed opening is told with its error number, then the password is asked for, and
    // no third message follows the right answer.
    ASSERT_EQ(ui.Mostrados.size(), 2u);
    EXPECT_TRUE(ui.Mostrados[0].texto.startsWith("Repair. OpenDB.\n\n" + RutaConf() + "\n3031.- "))
        << ui.Mostrados[0].texto.toStdString();
    EXPECT_EQ(ui.Mostrados[1].tipo, InteraccionGuion::Tipo::Entrada);
    EXPECT_EQ(ui.Mostrados[1].texto, RutaConf() + "\n" + T69(25));
    // Neither text may show the password that was typed.
    for (const auto& m : ui.Mostrados) EXPECT_FALSE(m.texto.contains(kClave));
    // The accepted answer replaces the one from the file in the context, which is why later
    // openings do not ask again.
    EXPECT_EQ(ctx->Cnx.ClaveBD, kClave);
    // The connection is released before the button is pressed, because the action needs the
    // database for itself.
    cn.reset();
    ui.Limpia();
    // Later opens and a whole action go without asking.
    EXPECT_TRUE(proc->OpenDB(RutaConf())->IsOpen());
    Click(1);
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();

    // The opening from a whole connection string asks the same way and answers.
    ui.Limpia();
    ado::Connection cn2;
    ui.Escribe(kClave);
    // This variant gets a complete string with a wrong password, replaces the password by the
    // answer and reports success as a boolean.
    EXPECT_TRUE(proc->OpenDBOK(Cadena("mal"), cn2));
    EXPECT_TRUE(cn2.IsOpen());
    ui.CancelaEntrada();
    // A cancelled question gives false here, while OpenDB throws AccionDetenida for the same
    // answer.
    EXPECT_FALSE(proc->OpenDBOK(Cadena("mal"), cn2));
    cn2.Close();

    // An empty answer stops the action; the program goes on.
    ctx->Cnx.ClaveBD = "otra-clave";
    ui.Limpia();
    ui.CancelaEntrada();
    EXPECT_THROW(proc->OpenDB(RutaConf()), AccionDetenida);
    ui.Escribe("");
    // An empty text stops the action just as a cancelled question does. The button handles the
    // stop itself: nothing is thrown to the test, and the closing text does not appear.
    const QStringList vistos = Click(2);
    EXPECT_FALSE(vistos.isEmpty());
    EXPECT_FALSE(vistos.last().endsWith(T69(14)));
}

TEST_F(Remendo, RepairBacksUpAndCompactsKeepingEveryRow) {
    ASSERT_EQ(Carga(), RepairProc::Arranque::Sigue);
    // Room to compact: rows written and deleted.
    for (int i = 0; i < 200; ++i)
        Ejecuta(QString("INSERT INTO TEX (TEXCLAVE, TEXLIN01) VALUES ('T%1', '%2')").arg(i).arg(QString(150, 'x')));
    // The deleted rows leave unused pages in the file. Without them the compacted file might not
    // be smaller and the size check below would prove nothing.
    Ejecuta("DELETE FROM TEX WHERE TEXCLAVE LIKE 'T%'");
    const QStringList antes = Contenido(Cadena());
    // Taken after the deletions and right before the button, so these bytes are what the backup
    // must hold.
    const QByteArray bytes = Bytes(RutaConf());
    const qint64 tamano = bytes.size();

    const QStringList vistos = Click(1);
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    const QString d = RutaConf();
    // The texts fix the order of the steps, with the backup's first and the closing text last. The
    // hour in front of that one comes from the stopped clock.
    EXPECT_EQ(vistos, (QStringList{T69(10) + " " + d, T69(7) + " " + d, T69(8) + " " + d, T69(9) + " " + d,
                                   "14:05:07  " + T69(14)}));
    ASSERT_EQ(Respaldos(), QStringList{"KSTR2012_BackUp_260309_140507.MDB"});
    EXPECT_EQ(Bytes(p.Ruta("KSTR2012_BackUp_260309_140507.MDB")), bytes);
    EXPECT_EQ(Contenido(Cadena()), antes);
    EXPECT_LT(QFileInfo(d).size(), tamano);
    // The same password still guards it.
    EXPECT_THROW(Contenido(Cadena("")), ErrorVB);
    // No work file stays behind.
    EXPECT_EQ(QDir(p.Dir()).entryList({"*.MDB", ".*"}, QDir::Files | QDir::Hidden),
              (QStringList{"KSTR2012.MDB", "KSTR2012_BackUp_260309_140507.MDB", "KSTRWORK.MDB"}));
}

// Three backups within one second must get three names: the plain one, then the endings _2 and _3.
TEST_F(Remendo, NoBackupIsWrittenOver) {
    ASSERT_EQ(Carga(), RepairProc::Arranque::Sigue);
    const QString primero = proc->Respaldo();
    // The added row makes the database differ from the first backup. If the second had been
    // written over the first, both would hold the same bytes.
    Ejecuta("INSERT INTO TEX (TEXCLAVE) VALUES ('NUEVO')");
    // Within the same second.
    const QString segundo = proc->Respaldo();
    const QString tercero = proc->Respaldo();
    EXPECT_EQ(primero, p.Ruta("KSTR2012_BackUp_260309_140507.MDB"));
    EXPECT_EQ(segundo, p.Ruta("KSTR2012_BackUp_260309_140507_2.MDB"));
    EXPECT_EQ(tercero, p.Ruta("KSTR2012_BackUp_260309_140507_3.MDB"));
    EXPECT_NE(Bytes(primero), Bytes(segundo));
    EXPECT_EQ(Bytes(segundo), Bytes(RutaConf()));
    EXPECT_EQ(Respaldos().size(), 3);
    EXPECT_EQ(QDir(p.Dir()).entryList({".KSTR2012*"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(Remendo, CleanUpDeletesOneOrphanOfEveryPairAndNothingElse) {
    ASSERT_EQ(Carga(), RepairProc::Arranque::Sigue);
    // One orphan per pair: a copy of a row of the child table whose key names no master row.
    std::map<QString, long long> antes;
    for (const QString& t : TablasReconstruccion()) antes[t] = Filas(t);
    for (const ParHuerfano& par : ParesHuerfanos()) {
        // The key is given as table and column, for example EXU.EXUUSUAR; the part after the dot
        // is the bare column name, EXUUSUAR.
        const QString col = par.ClaveAxB.section('.', 1);
        // An orphan is made from an existing row, so every child table needs at least one.
        ASSERT_GT(Filas(par.TablaAxB), 0) << par.TablaAxB.toStdString();
        // The row goes through a helper table so that only the one key column changes. Its other
        // keys still name existing rows, and the row can be deleted only on account of this pair.
        Ejecuta("CREATE TABLE COPIA AS SELECT * FROM " + par.TablaAxB + " LIMIT 1");
        Ejecuta("UPDATE COPIA SET " + col + " = 'HUERFANO'");
        Ejecuta("INSERT INTO " + par.TablaAxB + " SELECT * FROM COPIA");
        // The helper's name is needed again for the next pair.
        Ejecuta("DROP TABLE COPIA");
    }
    // Rows of the tables that are not cleaned, whose keys name nothing.
    Ejecuta("INSERT INTO TEX (TEXCLAVE) VALUES ('SUELTO')");
    Ejecuta("INSERT INTO INS (INSCLAVE) VALUES ('SUELTO')");
    Ejecuta("INSERT INTO AXC (AXCTABLA, AXCCLAVE) VALUES ('ZZ', 'SUELTO')");

    QStringList vistos = Click(2);
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    for (const ParHuerfano& par : ParesHuerfanos()) {
        const QString col = par.ClaveAxB.section('.', 1);
        EXPECT_EQ(PrimerValor(Cadena(), "SELECT count(*) FROM " + par.TablaAxB + " WHERE " + col + " = 'HUERFANO'").toInt(), 0)
            << par.ClaveAxB.toStdString();
    }
    // Each table is back at its first count, except the three that are not cleaned, which keep
    // their extra row. A clean-up that also took a valid row would come out one short.
    for (const QString& t : TablasReconstruccion())
        EXPECT_EQ(Filas(t), antes[t] + (t == "TEX" || t == "INS" || t == "AXC" ? 1 : 0)) << t.toStdString();

    // Again, with nothing to clean: every child column passes in order, nothing goes.
    const QStringList limpio = Contenido(Cadena());
    vistos = Click(2);
    QStringList columnas;
    for (const ParHuerfano& par : ParesHuerfanos()) columnas << par.ClaveAxB;
    // Four texts come before the clean-up, then one for each of the sixteen pairs, then the
    // closing text. That is why the columns are read from position 4.
    ASSERT_EQ(vistos.size(), 4 + 16 + 1);
    EXPECT_EQ(vistos.mid(4, 16), columnas);
    EXPECT_EQ(columnas.first(), "EXU.EXUUSUAR");
    EXPECT_EQ(columnas.last(), "ESP.ESPCARAC");
    EXPECT_TRUE(vistos.last().endsWith("  " + T69(14)));
    // On a database without orphans the action changes no row.
    EXPECT_EQ(Contenido(Cadena()), limpio);
}

// The key '***' stands for any machine or product. Rows that use it must survive the clean-up even
// when the master tables have no such entry.
TEST_F(Remendo, TheGenericKeyCountsAsPresent) {
    ASSERT_EQ(Carga(), RepairProc::Arranque::Sigue);
    // Counts the rows of the three tables that carry the generic key as machine, as product or as
    // both; a row with both counts once.
    auto genericas = [&] {
        return PrimerValor(Cadena(), "SELECT count(*) FROM CXP WHERE CXPMAQUI = '***' OR CXPPRODU = '***'").toInt() +
               PrimerValor(Cadena(), "SELECT count(*) FROM PXM WHERE PXMMAQUI = '***' OR PXMPRODU = '***'").toInt() +
               PrimerValor(Cadena(), "SELECT count(*) FROM ESP WHERE ESPMAQUI = '***' OR ESPPRODU = '***'").toInt();
    };
    // Rows of the generic machine and product in the three tables.
    Ejecuta("CREATE TABLE COPIA AS SELECT * FROM ESP LIMIT 1");
    Ejecuta("UPDATE COPIA SET ESPMAQUI = '***', ESPPRODU = '***'");
    Ejecuta("INSERT INTO ESP SELECT * FROM COPIA");
    Ejecuta("DROP TABLE COPIA");
    Ejecuta("CREATE TABLE COPIA AS SELECT * FROM PXM LIMIT 1");
    Ejecuta("UPDATE COPIA SET PXMMAQUI = '***', PXMPRODU = '***'");
    Ejecuta("INSERT INTO PXM SELECT * FROM COPIA");
    Ejecuta("DROP TABLE COPIA");
    // Counted after the rows were added and before the master entries go, so any loss comes from
    // the clean-up.
    const int n = genericas();
    // No generic row was added to CXP, because the sample is expected to have one; this check
    // makes sure that the table really takes part in the test.
    ASSERT_GE(PrimerValor(Cadena(), "SELECT count(*) FROM CXP WHERE CXPMAQUI = '***' OR CXPPRODU = '***'").toInt(), 1);
    // Without these deletions the key would be found in the master tables and its special
    // treatment would never be put to the test.
    Ejecuta("DELETE FROM MAQ WHERE MAQCLAVE = '***'");
    Ejecuta("DELETE FROM PRO WHERE PROCLAVE = '***'");
    Click(2);
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(genericas(), n);
}

// The rebuild fills a new file table by table and puts it in the place of the old one, so the
// rows, the password, the backup and the remaining files are all checked.
TEST_F(Remendo, RebuildCopiesEveryRowIntoTheCurrentStructure) {
    ASSERT_EQ(Carga(), RepairProc::Arranque::Sigue);
    // An index of the current structure that the old file lost comes back with the rebuild.
    const QStringList antes = Contenido(Cadena());
    const QByteArray bytes = Bytes(RutaConf());
    // The template must be absent beforehand; otherwise its presence after the run would not show
    // that the run made it.
    ASSERT_FALSE(QFileInfo::exists(p.Ruta("KSTRVACIA2012.MDB")));

    const QStringList vistos = Click(3);
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    const QString d = RutaConf();
    // The expected texts are built from the same table list the rebuild follows, so a table left
    // out or taken in another order breaks the comparison. An empty text comes just before the
    // closing one.
    QStringList esperados{T69(10) + " " + d};
    for (const QString& t : TablasReconstruccion()) esperados << T69(11) + " " + t;
    esperados << T69(8) + " " + d << T69(9) + " " + d << "" << "14:05:07  " + T69(14);
    EXPECT_EQ(vistos, esperados);
    EXPECT_EQ(Contenido(Cadena()), antes);
    EXPECT_THROW(Contenido(Cadena("")), ErrorVB);
    EXPECT_EQ(Bytes(p.Ruta("KSTR2012_BackUp_260309_140507.MDB")), bytes);
    // The template was made, empty, by the schema code; the work file took D's place.
    EXPECT_EQ(PrimerValor("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + p.Ruta("KSTRVACIA2012.MDB") + ";",
                          "SELECT count(*) FROM CXP").toInt(), 0);
    EXPECT_FALSE(QFileInfo::exists(p.Ruta("KSTRNVA.MDB")));
}

TEST_F(Remendo, ARebuildThatFailsLeavesTheDatabaseAsItWas) {
    ASSERT_EQ(Carga(), RepairProc::Arranque::Sigue);
    // The current structure does not know this column, so copying the rows of CXP must fail in the
    // middle of the rebuild.
    Ejecuta("ALTER TABLE CXP ADD COLUMN CXPVIEJA TEXT");
    Ejecuta("UPDATE CXP SET CXPVIEJA = 'v'");
    const QStringList antes = Contenido(Cadena());

    const QStringList vistos = Click(3);
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    const QString m = ui.Mostrados[0].texto;
    EXPECT_TRUE(m.startsWith("Repair. cmdRepar_Click.\n\n")) << m.toStdString();
    // The message has to name both the column and the statement, which is what someone needs to
    // find the cause; the password must not appear in it.
    EXPECT_TRUE(m.contains("CXPVIEJA")) << m.toStdString();
    EXPECT_TRUE(m.contains("Insert into CXP")) << m.toStdString();
    EXPECT_FALSE(m.contains(kClave));
    EXPECT_EQ(vistos.last(), T69(11) + " CXP");   // the step that failed
    EXPECT_EQ(Contenido(Cadena()), antes);
    // After a failure the work file stays where it is. The database was not replaced, because that
    // step comes after the last table.
    ASSERT_TRUE(QFileInfo::exists(p.Ruta("KSTRNVA.MDB")));
    // Nothing of the copy stays in the work file: one transaction.
    EXPECT_EQ(PrimerValor("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + p.Ruta("KSTRNVA.MDB") +
                              ";Jet OLEDB:Database Password=" + kClave + ";",
                          "SELECT count(*) FROM CAR").toInt(), 0);

    // Once the column is gone the next rebuild writes over the work file and succeeds.
    Ejecuta("ALTER TABLE CXP DROP COLUMN CXPVIEJA");
    const QStringList limpio = Contenido(Cadena());
    ui.Limpia();
    // With the clock a second further on, the next backup gets a plain name of its own instead of
    // the ending _2.
    reloj.t = reloj.t.addSecs(1);
    EXPECT_TRUE(Click(3).last().endsWith(T69(14)));
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(Contenido(Cadena()), limpio);
    // The work file is gone because this time it became the database.
    EXPECT_FALSE(QFileInfo::exists(p.Ruta("KSTRNVA.MDB")));
}

// All three buttons are tried while another connection holds the file. Each must refuse with a
// single message and leave both the rows and the other connection usable.
TEST_F(Remendo, ADatabaseInUseIsRefusedAndLeftAsItWas) {
    ASSERT_EQ(Carga(), RepairProc::Arranque::Sigue);
    const QStringList antes = Contenido(Cadena());
    ado::Connection otra;
    otra.Open(Cadena());
    for (int boton : {1, 2, 3}) {
        SCOPED_TRACE(boton);
        ui.Limpia();
        const QStringList vistos = Click(boton);
        ASSERT_EQ(ui.Mostrados.size(), 1u) << ui.Textos().join("|").toStdString();
        EXPECT_TRUE(ui.Mostrados[0].texto.contains(QString::number(ado::err::ArchivoEnUso) + ".- "))
            << ui.Mostrados[0].texto.toStdString();
        // The list is not empty even then, since a first text appears before the file is found to
        // be in use.
        EXPECT_FALSE(vistos.last().endsWith(T69(14)));
        EXPECT_EQ(Contenido(Cadena()), antes);
        // The other program goes on with the same file.
        EXPECT_EQ(PrimerValor(otra, "SELECT count(*) FROM CXP").toLongLong(), Filas("CXP"));
    }
    otra.Close();
    ui.Limpia();
    // With the other connection closed the same button completes, so the refusals came from it
    // alone.
    EXPECT_TRUE(Click(1).last().endsWith(T69(14)));
}

TEST_F(Remendo, ADamagedDatabaseIsRepairedByTheLayerAndItsOriginalKept) {
    ASSERT_EQ(Carga(), RepairProc::Arranque::Sigue);
    const QStringList antes = Contenido(Cadena());
    int pagina = 0, tamano = 0;
    {
        ado::Connection c;
        c.Open(Cadena());
        // The page is the first one of an index that SQLite made by itself for CXP. An index can
        // be made again from the rows of its table, so damage there loses no data and a full
        // repair is possible.
        pagina = PrimerValor(c, "SELECT min(pageno) FROM dbstat WHERE name LIKE 'sqlite_autoindex_CXP%'").toInt();
        tamano = PrimerValor(c, "PRAGMA page_size").toInt();
    }
    // Page 1 starts with the file header; wiping it would destroy the database as a whole instead
    // of one index.
    ASSERT_GT(pagina, 1);
    {
        QFile f(RutaConf());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Pages count from 1, so page 3 of a file with 4096-byte pages begins at byte 8192.
        ASSERT_TRUE(f.seek(qint64(pagina - 1) * tamano));
        ASSERT_EQ(f.write(QByteArray(tamano, '\0')), tamano);
    }
    // Read after the damage, because the file set aside has to match the damaged state and not the
    // earlier one.
    const QByteArray danado = Bytes(RutaConf());

    const QStringList vistos = Click(1);
    EXPECT_TRUE(vistos.last().endsWith(T69(14))) << ui.Textos().join("|").toStdString();
    const QStringList guardados = QDir(p.Dir()).entryList({"KSTR2012.MDB.*.danado"}, QDir::Files);
    ASSERT_EQ(guardados.size(), 1);
    // Kept as the compaction found it: its pages as they were (the header's journal mode
    // apart, which the compaction set before it met the damage).
    EXPECT_EQ(Bytes(p.Ruta(guardados[0])).mid(100), danado.mid(100));
    // The user is told of the repair and of where the damaged original was put.
    EXPECT_TRUE(ui.Mostro(T69(26))) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(ui.Mostro(p.Ruta(guardados[0])));
    EXPECT_EQ(Contenido(Cadena()), antes);
    // The rows alone could be right with a broken index; this check has SQLite compare the indexes
    // with their tables as well.
    EXPECT_EQ(PrimerValor(Cadena(), "PRAGMA integrity_check").toString(), "ok");
}

TEST_F(Remendo, AMissingDatabaseIsToldAndTheProgramGoesOn) {
    ASSERT_EQ(Carga(), RepairProc::Arranque::Sigue);
    // The file goes after the start-up, so it is the button that meets the missing database.
    QFile::remove(RutaConf());
    const QStringList vistos = Click(1);
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_TRUE(ui.Mostrados[0].texto.startsWith("Repair. cmdRepar_Click.")) << ui.Mostrados[0].texto.toStdString();
    // The backup is the first step and already fails, so its text is the only one shown.
    EXPECT_EQ(vistos, QStringList{T69(10) + " " + RutaConf()});
    // The busy state must also end on the way out through an error.
    EXPECT_EQ(ui.nivelOcupado, 0);
}

TEST_F(Remendo, AFullDiskStopsEachButtonWithTheDatabaseAsItWas) {
    ASSERT_EQ(Carga(), RepairProc::Arranque::Sigue);
    const QStringList antes = Contenido(Cadena());
    const qint64 tamano = QFileInfo(RutaConf()).size();
    // The backup fails half-way, then (with room for it) the compaction or the rebuild.
    for (qint64 limite : {tamano / 2, tamano + tamano / 2}) {
        for (int boton : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "button " << boton << ", room for " << limite << " bytes");
            ui.Limpia();
            // The limit is set just before the button and taken off right after it, so the checks
            // and the next pass run without it.
            disco::LimitaEscritura(limite);
            const QStringList vistos = Click(boton);
            disco::LimitaEscritura(-1);
            ASSERT_EQ(ui.Mostrados.size(), 1u) << ui.Textos().join("|").toStdString();
            EXPECT_TRUE(ui.Mostrados[0].texto.contains(".- ")) << ui.Mostrados[0].texto.toStdString();
            EXPECT_FALSE(vistos.last().endsWith(T69(14)));
            EXPECT_EQ(Contenido(Cadena()), antes);
            // No hidden work file stays; a backup is whole or not there.
            EXPECT_EQ(QDir(p.Dir()).entryList({".KSTR2012*"}, QDir::Files | QDir::Hidden), QStringList());
            // Backups of earlier passes are still in the folder, and each must have the full size;
            // a shorter one would be a broken copy under a final name.
            for (const QString& r : Respaldos()) EXPECT_EQ(QFileInfo(p.Ruta(r)).size(), tamano) << r.toStdString();
            // Each pass gets its own second, so a backup that completed in one pass never shares
            // its name with the next.
            reloj.t = reloj.t.addSecs(1);
        }
    }
}
