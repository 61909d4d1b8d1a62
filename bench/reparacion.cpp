// The repair of damaged sheets: one of 1,000 rows and one of 100,000 rows, each with 200
// random bytes written into it at a fixed seed (rows then stand out of the order of their
// numbers). Each run repairs a fresh copy of the damaged file.
#include "bench/Banco.h"
#include "platform/ado/Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>
#include <sqlite3.h>

using namespace kstr;

namespace {

QTemporaryDir& Dir() {
    static QTemporaryDir d;
    return d;
}

// The bytes of a sheet of `filas` rows with 200 random bytes in five runs past its first page.
QByteArray Danada(int filas) {
    const QString r = Dir().path() + QString("/limpia%1.mdb").arg(filas);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(r).constData(), &db);
    const QByteArray sql =
        QString("CREATE TABLE Datos (N INTEGER PRIMARY KEY AUTOINCREMENT, FECHA DATETIME NOT NULL, "
                "TURNO SMALLINT NOT NULL, OPERADOR TEXT(10) NOT NULL, DIAM DOUBLE, PESO DOUBLE);"
                "CREATE INDEX Fecha_N ON Datos (FECHA, N);"
                "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                "INSERT INTO Datos (FECHA, TURNO, OPERADOR, DIAM, PESO) SELECT "
                "datetime('2026-01-01', '+' || (i * 15) || ' minutes'), 1 + i % 3, 'OP' || (i % 7), "
                "10 + (i % 13) / 100.0, 250 + i % 17 FROM k; PRAGMA journal_mode=DELETE;")
            .arg(filas)
            .toUtf8();
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QFile f(r);
    f.open(QIODevice::ReadOnly);
    QByteArray b = f.readAll();
    std::mt19937 azar(2012);
    for (int k = 0; k < 5; ++k) {
        const int desde = 4096 + int(azar() % quint32(b.size() - 4096 - 40));
        for (int i = 0; i < 40; ++i) b[desde + i] = char(azar());
    }
    return b;
}

void Repara(benchmark::State& st) {
    const QByteArray danada = Danada(int(st.range(0)));
    const QString ruta = Dir().path() + "/H.mdb";
    for (auto _ : st) {
        st.PauseTiming();
        for (const QString& n : QDir(Dir().path()).entryList({"H.mdb*"}, QDir::Files)) QFile::remove(Dir().path() + "/" + n);
        {
            QFile f(ruta);
            f.open(QIODevice::WriteOnly);
            f.write(danada);
        }
        st.ResumeTiming();
        try {
            benchmark::DoNotOptimize(ado::ReparaArchivo(ruta, ""));
        } catch (const std::exception&) {
            st.SkipWithError("the damaged file was refused");
            break;
        }
    }
}

}  // namespace

BENCHMARK(Repara)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
