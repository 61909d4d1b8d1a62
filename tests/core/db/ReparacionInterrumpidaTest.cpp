// A repair killed half-way: the next start removes every work file it left, and the damaged
// original is as it was.
#include "core/db/BaseDatos.h"
#include "platform/ado/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kstr;

namespace {

QByteArray Bytes(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A large sheet with a damaged page in the middle of its rows, so that its repair takes a
// while and reads past damage.
void HojaGrandeDanada(const QString& ruta) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE Datos (N INTEGER PRIMARY KEY AUTOINCREMENT, FECHA TEXT, V DOUBLE, B TEXT);"
                           "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 300000) "
                           "INSERT INTO Datos (FECHA, V, B) SELECT printf('2026-01-01 %06d', i), i / 7.0, "
                           "printf('%.40c', char(65 + i % 26)) FROM k;"
                           "CREATE INDEX Fecha_N ON Datos (FECHA, N); PRAGMA journal_mode=DELETE;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(f.size() / 3 / 4096 * 4096));
    f.write(QByteArray(4096, '\x7f'));
}

QStringList Trabajo(const QString& carpeta) { return ado::CopiasHuerfanas(carpeta); }

}  // namespace

// Run only as the child of the test below.
TEST(ReparacionInterrumpida, DISABLED_Repara) {
    const QString ruta = qEnvironmentVariable("KSTR_REPARA_RUTA");
    if (ruta.isEmpty()) GTEST_SKIP();
    ado::ReparaArchivo(ruta, "");
}

TEST(ReparacionInterrumpida, TheNextStartRemovesTheWorkFilesOfAKilledRepairAndTheOriginalIsWhole) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/P1.mdb";
    HojaGrandeDanada(ruta);
    const QByteArray danado = Bytes(ruta);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KSTR_REPARA_RUTA", ruta);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=ReparacionInterrumpida.DISABLED_Repara"});
    ASSERT_TRUE(p.waitForStarted());
    // Killed once its fresh file stands beside the copy it reads.
    bool enCurso = false;
    for (int i = 0; i < 60000 && p.state() == QProcess::Running; ++i) {
        const QStringList t = Trabajo(dir.path());
        if (t.filter(".reparada-").size() > 0 && t.filter(".repara-").size() > 0) {
            enCurso = true;
            break;
        }
        QThread::usleep(500);
    }
    p.kill();
    p.waitForFinished();
    ASSERT_TRUE(enCurso) << "the repair ended before it could be stopped";
    ASSERT_FALSE(Trabajo(dir.path()).isEmpty());
    EXPECT_EQ(Bytes(ruta), danado);

    const CopiasQuitadas q = QuitaCopiasHuerfanas({dir.path() + "/"}, QDateTime::currentDateTime());
    EXPECT_GE(q.archivos, 2);
    EXPECT_EQ(Trabajo(dir.path()), QStringList());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"P1.mdb"});
    EXPECT_EQ(Bytes(ruta), danado);
}
