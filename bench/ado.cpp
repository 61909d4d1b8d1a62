// The database layer against the raw SQLite C API on the same file in the same run: reading
// 100,000 rows of 10 columns into the values a program uses (numbers, texts as QString, dates
// as QDateTime), and inserting 100,000 such rows in one transaction.
#include "bench/Banco.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Fecha.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace kstr;

namespace {

constexpr int kFilas = 100000;
const char* kCrea =
    "CREATE TABLE Datos (N INTEGER PRIMARY KEY, FECHA DATETIME NOT NULL, TURNO SMALLINT NOT NULL, OPERADOR TEXT(10), "
    "FLAGS SMALLINT, DIAM DOUBLE, LARGO DOUBLE, PESO DOUBLE, ESPESOR DOUBLE, RAYAS DOUBLE)";
const char* kInserta =
    "INSERT INTO Datos (N, FECHA, TURNO, OPERADOR, FLAGS, DIAM, LARGO, PESO, ESPESOR, RAYAS) VALUES (?,?,?,?,?,?,?,?,?,?)";

QTemporaryDir& Dir() {
    static QTemporaryDir d;
    return d;
}

QString Cadena(const QString& ruta) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ruta + ";Jet OLEDB:Database Password=;";
}

QDateTime Fecha(int i) { return QDateTime(QDate(2012, 1, 1), QTime(0, 0)).addSecs(qint64(i) * 60); }

// A file holding the rows to read, made once.
const QString& ArchivoLectura() {
    static const QString ruta = [] {
        QString r = Dir().path() + "/lectura.mdb";
        ado::CreaBaseArchivo(r, "");
        ado::Connection c;
        c.Open(Cadena(r));
        c.Execute(kCrea);
        c.BeginTrans();
        for (int i = 1; i <= kFilas; ++i)
            c.Execute(kInserta, {i, Fecha(i), 1 + i % 3, i % 2 ? "ANA" : "LUIS", 0, 10.0 + i % 7 * 0.01,
                                 50.0 - i % 5 * 0.1, 30.0 + i % 11 * 0.05, 1.5, double(i % 3)});
        c.CommitTrans();
        return r;
    }();
    return ruta;
}

void LeeRecordset(benchmark::State& st) {
    ado::Connection c;
    c.Open(Cadena(ArchivoLectura()));
    for (auto _ : st) {
        ado::Recordset rs;
        rs.Open("SELECT * FROM Datos ORDER BY N", c);
        double suma = 0;
        qint64 largo = 0, segundos = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            suma += rs.Value(0).toInt();
            segundos += rs.Value(1).toDateTime().time().minute();
            suma += rs.Value(2).toInt();
            largo += rs.Value(3).toString().size();
            suma += rs.Value(4).toInt();
            for (int k = 5; k < 10; ++k) suma += rs.Value(k).toDouble();
        }
        benchmark::DoNotOptimize(suma);
        benchmark::DoNotOptimize(largo + segundos);
    }
    st.SetItemsProcessed(st.iterations() * kFilas);
}

void LeeRaw(benchmark::State& st) {
    sqlite3* db = nullptr;
    // Opened as the layer opens its files: read-write, one thread per connection.
    sqlite3_open_v2(QFile::encodeName(ArchivoLectura()).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    for (auto _ : st) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM Datos ORDER BY N", -1, &s, nullptr);
        double suma = 0;
        qint64 largo = 0, segundos = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            suma += sqlite3_column_int(s, 0);
            segundos += ado::FechaDeTexto(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), sqlite3_column_bytes(s, 1))
                            .time()
                            .minute();
            suma += sqlite3_column_int(s, 2);
            largo += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)), sqlite3_column_bytes(s, 3)).size();
            suma += sqlite3_column_int(s, 4);
            for (int k = 5; k < 10; ++k) suma += sqlite3_column_double(s, k);
        }
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(suma);
        benchmark::DoNotOptimize(largo + segundos);
    }
    sqlite3_close(db);
    st.SetItemsProcessed(st.iterations() * kFilas);
}

QString ArchivoNuevo(const char* nombre) {
    QString r = Dir().path() + "/" + nombre;
    for (const char* s : {"", "-wal", "-shm"}) QFile::remove(r + s);
    ado::CreaBaseArchivo(r, "");
    return r;
}

void InsertaCapa(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        QString r = ArchivoNuevo("capa.mdb");
        ado::Connection c;
        c.Open(Cadena(r));
        c.Execute(kCrea);
        st.ResumeTiming();
        c.BeginTrans();
        for (int i = 1; i <= kFilas; ++i)
            c.Execute(kInserta, {i, Fecha(i), 1 + i % 3, i % 2 ? "ANA" : "LUIS", 0, 10.0 + i % 7 * 0.01,
                                 50.0 - i % 5 * 0.1, 30.0 + i % 11 * 0.05, 1.5, double(i % 3)});
        c.CommitTrans();
    }
    st.SetItemsProcessed(st.iterations() * kFilas);
}

void InsertaRaw(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        QString r = ArchivoNuevo("raw.mdb");
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(r).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, kCrea, nullptr, nullptr, nullptr);
        st.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, kInserta, -1, &s, nullptr);
        for (int i = 1; i <= kFilas; ++i) {
            // The same values, written as a program holding them would: dates as text.
            QByteArray f = ado::TextoFecha(Fecha(i)).toLatin1();
            QByteArray o = QString(i % 2 ? "ANA" : "LUIS").toUtf8();
            sqlite3_bind_int(s, 1, i);
            sqlite3_bind_text(s, 2, f.constData(), int(f.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(s, 3, 1 + i % 3);
            sqlite3_bind_text(s, 4, o.constData(), int(o.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(s, 5, 0);
            sqlite3_bind_double(s, 6, 10.0 + i % 7 * 0.01);
            sqlite3_bind_double(s, 7, 50.0 - i % 5 * 0.1);
            sqlite3_bind_double(s, 8, 30.0 + i % 11 * 0.05);
            sqlite3_bind_double(s, 9, 1.5);
            sqlite3_bind_double(s, 10, double(i % 3));
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        st.PauseTiming();
        sqlite3_close(db);
        st.ResumeTiming();
    }
    st.SetItemsProcessed(st.iterations() * kFilas);
}

}  // namespace

BENCHMARK(LeeRecordset)->Unit(benchmark::kMillisecond);
BENCHMARK(LeeRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(InsertaCapa)->Unit(benchmark::kMillisecond);
BENCHMARK(InsertaRaw)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
