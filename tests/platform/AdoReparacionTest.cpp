// Repairs of sheets whose rows damage has numbered out of order or twice: each runs in a
// program of its own, stopped if it has not ended within a minute, and must give a file that
// passes its check and holds every row the damaged original still lets be read.
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <sqlite3.h>

using namespace kstr;
using namespace kstr::ado;

namespace {

constexpr int kLimiteMs = 60000;   // only stops a repair that hangs

// A row as text: each value with its type.
std::string Texto(sqlite3_stmt* st, int desde) {
    std::string r;
    for (int i = desde; i < sqlite3_column_count(st); ++i) {
        r += std::to_string(sqlite3_column_type(st, i)) + ":";
        const unsigned char* t = sqlite3_column_text(st, i);
        if (t) r += reinterpret_cast<const char*>(t);
        r += "|";
    }
    return r;
}

// Whether the table's own rules take the row (FECHA, TURNO and OPERADOR are never null): one
// that damage has emptied is refused by any copy of the table.
bool Admisible(sqlite3_stmt* st) {
    for (int i = 2; i <= 4; ++i)
        if (sqlite3_column_type(st, i) == SQLITE_NULL) return false;
    return true;
}

struct Lectura {
    std::map<qint64, std::set<std::string>> filas;   // each rowid with every version read
    std::vector<qint64> orden;                        // rowids in the order a whole read gave them
    qint64 secuencia = 0;
};

// What can still be read of table Datos of `ruta` (opened read-only), of the rows its rules
// take: a read of every row up to the first damage, then each number up to `hasta` (or the
// table's counter) and each a read of the numbers alone gives, looked up by itself.
Lectura Legibles(const QString& ruta, qint64 hasta = 0) {
    Lectura l;
    sqlite3* db = nullptr;
    const QByteArray r = QFile::encodeName(ruta);
    EXPECT_EQ(sqlite3_open_v2(r.constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT seq FROM sqlite_sequence WHERE name = 'Datos'", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        l.secuencia = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "SELECT rowid, * FROM Datos", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            if (Admisible(st)) l.filas[sqlite3_column_int64(st, 0)].insert(Texto(st, 1));
    sqlite3_finalize(st);
    // The numbers alone read further: the rows' contents are not looked at.
    if (sqlite3_prepare_v2(db, "SELECT rowid FROM Datos NOT INDEXED", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) l.orden.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    if (hasta == 0) hasta = l.secuencia;
    std::set<qint64> buscadas(l.orden.begin(), l.orden.end());
    for (qint64 k = 1; k <= hasta; ++k) buscadas.insert(k);
    if (sqlite3_prepare_v2(db, "SELECT rowid, * FROM Datos WHERE rowid = ?", -1, &st, nullptr) == SQLITE_OK)
        for (qint64 k : buscadas) {
            sqlite3_reset(st);
            sqlite3_bind_int64(st, 1, k);
            if (sqlite3_step(st) == SQLITE_ROW && Admisible(st)) l.filas[k].insert(Texto(st, 1));
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return l;
}

bool Integro(const QString& ruta) {
    sqlite3* db = nullptr;
    const QByteArray r = QFile::encodeName(ruta);
    sqlite3_open_v2(r.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_step(st) == SQLITE_ROW && QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

struct TablaVista {
    qint64 salvadas = -1, perdidas = -1;
};
struct Salida {
    bool termino = false;
    int error = 0;                          // the error number of a refused repair
    std::map<std::string, TablaVista> tablas;
    QString guardado, resumen;
};

// Repairs `ruta` in a program of its own; a repair still going after `limiteMs` is stopped.
Salida ReparaAparte(const QString& ruta, int limiteMs = kLimiteMs) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KSTR_REPARA_RUTA", ruta);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=ReparacionAparte.DISABLED_Repara"});
    Salida s;
    if (!p.waitForStarted()) return s;
    if (!p.waitForFinished(limiteMs)) {
        p.kill();
        p.waitForFinished();
        return s;
    }
    s.termino = p.exitStatus() == QProcess::NormalExit;
    for (const QByteArray& l : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> c = l.trimmed().split(' ');
        if (c.size() == 4 && c[0] == "#tabla") s.tablas[c[1].toStdString()] = {c[2].toLongLong(), c[3].toLongLong()};
        else if (c.size() >= 2 && c[0] == "#error") s.error = c[1].toInt();
        else if (c.size() == 2 && c[0] == "#guardado") s.guardado = QString::fromUtf8(c[1]);
        else if (l.startsWith("#resumen ")) s.resumen += QString::fromUtf8(l.mid(9)) + "\n";
    }
    return s;
}

// The rows of the repaired Datos: every one the damaged original still let be read is there,
// as it was read.
void EsperaLegibles(const Lectura& antes, const QString& reparado) {
    const Lectura despues = Legibles(reparado, 0);
    QStringList faltan, distintas;
    for (const auto& [fila, versiones] : antes.filas) {
        const auto d = despues.filas.find(fila);
        if (d == despues.filas.end()) faltan << QString::number(fila);
        else if (!versiones.count(*d->second.begin())) distintas << QString::number(fila);
    }
    EXPECT_EQ(faltan, QStringList()) << "readable rows missing from the repaired file";
    EXPECT_EQ(distintas, QStringList()) << "rows saved with other values than were read";
}

QByteArray Bytes(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Run only as the child of the tests below: repairs the file it is given and prints what it
// saved and lost, table by table.
TEST(ReparacionAparte, DISABLED_Repara) {
    const QString ruta = qEnvironmentVariable("KSTR_REPARA_RUTA");
    if (ruta.isEmpty()) GTEST_SKIP();
    try {
        const Reparacion rep = ReparaArchivo(ruta, "");
        for (const TablaRescatada& t : rep.tablas)
            std::printf("#tabla %s %lld %lld\n", t.nombre.toUtf8().constData(), static_cast<long long>(t.salvadas),
                        static_cast<long long>(t.perdidas));
        std::printf("#guardado %s\n", rep.guardado.toUtf8().constData());
        for (const QString& l : rep.Resumen().split('\n')) std::printf("#resumen %s\n", l.toUtf8().constData());
    } catch (const ErrorVB& e) {
        std::printf("#error %ld %s\n", long(e.Numero()), e.what());
    }
    std::fflush(stdout);
}

TEST(Reparacion, ASheetWithRowsNumberedOutOfOrderEndsWithEveryReadableRow) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/P1.mdb";
    ASSERT_TRUE(QFile::copy(QStringLiteral(KSTR_SOURCE_DIR) + "/tests/platform/datos/sheet-random-bytes.mdb", ruta));
    QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray danado = Bytes(ruta);
    // Read from a copy of its own: a reader leaves a log beside the file it opens.
    QTemporaryDir otra;
    ASSERT_TRUE(QFile::copy(ruta, otra.path() + "/P1.mdb"));
    const Lectura antes = Legibles(otra.path() + "/P1.mdb");
    // What makes the file hard: its rows stand out of the order of their numbers, and reading
    // them meets damage.
    ASSERT_FALSE(std::is_sorted(antes.orden.begin(), antes.orden.end()));
    ASSERT_LT(antes.filas.size(), antes.orden.size());

    const Salida s = ReparaAparte(ruta);
    ASSERT_TRUE(s.termino) << "the repair did not end";
    ASSERT_EQ(s.error, 0);
    EXPECT_TRUE(Integro(ruta));
    EXPECT_EQ(Bytes(s.guardado), danado);
    EsperaLegibles(antes, ruta);
    // The summary tells what was saved and that rows were lost; nothing is left beside the two files.
    const Lectura despues = Legibles(ruta);
    ASSERT_EQ(s.tablas.count("Datos"), 1u);
    EXPECT_EQ(s.tablas.at("Datos").salvadas, qint64(despues.orden.size()));
    EXPECT_GT(s.tablas.at("Datos").perdidas, 0);
    EXPECT_TRUE(s.resumen.contains(QString("Datos: %1 saved, ").arg(despues.orden.size()))) << s.resumen.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

namespace {

// A sheet of `filas` rows shaped like the plant's (counter, date index), its log folded in.
void HojaGenerada(const QString& ruta, int filas) {
    sqlite3* db = nullptr;
    const QByteArray r = QFile::encodeName(ruta);
    ASSERT_EQ(sqlite3_open(r.constData(), &db), SQLITE_OK);
    const char* sql =
        "CREATE TABLE [Datos] ([N] INTEGER CONSTRAINT [PKey_N] PRIMARY KEY AUTOINCREMENT, [FECHA] DATETIME NOT NULL, "
        "[TURNO] SMALLINT NOT NULL, [OPERADOR] TEXT(10) NOT NULL, [BITACORA] MEMO, [DIAM] DOUBLE, [PESO] DOUBLE);"
        "CREATE INDEX [Fecha_N] ON [Datos] ([FECHA], [N]);"
        "BEGIN;";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "INSERT INTO Datos (FECHA, TURNO, OPERADOR, BITACORA, DIAM, PESO) VALUES "
                                 "(printf('2026-01-%02d %02d:%02d:00', 1 + ?1 / 96 % 28, ?1 / 4 % 24, ?1 % 4 * 15), "
                                 "1 + ?1 % 3, 'OP' || (?1 % 7), CASE WHEN ?1 % 5 = 0 THEN 'nota ' || ?1 END, "
                                 "10 + (?1 % 13) / 100.0, 250 + ?1 % 17)",
                                 -1, &st, nullptr),
              SQLITE_OK);
    for (int k = 0; k < filas; ++k) {
        sqlite3_reset(st);
        sqlite3_bind_int(st, 1, k);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    }
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT; PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

}  // namespace

TEST(Reparacion, GeneratedDamageAlwaysEndsWithEveryReadableRowAndAWholeFile) {
    constexpr int kHojas = 50, kFilas = 1000;
    QTemporaryDir dir;
    const QString plantilla = dir.path() + "/plantilla.mdb";
    HojaGenerada(plantilla, kFilas);
    const QByteArray limpia = Bytes(plantilla);
    const int pagina = 4096;
    ASSERT_EQ(limpia.size() % pagina, 0);
    std::mt19937 azar(57);
    int desordenadas = 0, reparadas = 0;
    for (int h = 0; h < kHojas; ++h) {
        SCOPED_TRACE("sheet " + std::to_string(h));
        // Random bytes at random offsets past the first page (which holds the list of
        // tables): one to four runs of 1 to 200 bytes each.
        QByteArray b = limpia;
        const int runs = 1 + int(azar() % 4);
        for (int k = 0; k < runs; ++k) {
            const int largo = 1 + int(azar() % 200);
            const int desde = pagina + int(azar() % quint32(b.size() - pagina - largo));
            for (int i = 0; i < largo; ++i) b[desde + i] = char(azar());
        }
        const QString ruta = dir.path() + QString("/H%1.mdb").arg(h);
        {
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(b);
        }
        const QString lectura = dir.path() + QString("/lectura/H%1.mdb").arg(h);
        QDir().mkpath(QFileInfo(lectura).path());
        ASSERT_TRUE(QFile::copy(ruta, lectura));
        const Lectura antes = Legibles(lectura, kFilas + 10);
        if (!std::is_sorted(antes.orden.begin(), antes.orden.end())) ++desordenadas;
        const Salida s = ReparaAparte(ruta);
        ASSERT_TRUE(s.termino) << "the repair did not end";
        if (s.error != 0) {
            // Refused: only when nothing can be read, and the file is as it was.
            EXPECT_EQ(s.error, ado::err::ArchivoDanado);
            EXPECT_TRUE(antes.filas.empty());
            EXPECT_EQ(Bytes(ruta), b);
            continue;
        }
        ++reparadas;
        SCOPED_TRACE("counter " + std::to_string(antes.secuencia) + "\n" + s.resumen.toStdString());
        EXPECT_TRUE(Integro(ruta));
        EXPECT_EQ(Bytes(s.guardado), b);
        EsperaLegibles(antes, ruta);
        ASSERT_EQ(s.tablas.count("Datos"), 1u);
        EXPECT_LE(s.tablas.at("Datos").salvadas, kFilas);
        QFile::remove(s.guardado);
        QFile::remove(ruta);
    }
    // The table holds what it is meant to: sheets whose rows read out of order, and repairs.
    EXPECT_GE(desordenadas, 5);
    EXPECT_GE(reparadas, kHojas / 2);
}
