#pragma once
// What the server-migration benchmarks share: a folder for the run, the removal of a database
// file with its journals, the samples both directions move (a date, a number PESO and a text
// LOTE per row), a local sheet with those two columns, and the counters of a run measured
// against a plain copy of the same rows ("veces", the ratio; "us_por_fila").
#include "converter/schema/ConexionesKvert.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace kstr::banco {

inline QTemporaryDir& DirMigracion() {
    static QTemporaryDir d;
    return d;
}

inline double Segundos(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The database file `ruta` and its journals removed; absent ones are no error.
inline void BorraBase(const QString& ruta) {
    for (const char* s : {"", "-wal", "-shm", "-journal"}) QFile::remove(ruta + s);
}

// Sample `i` of the benchmarks' sheets.
inline QDateTime FechaMuestra(int i) { return QDateTime(QDate(2012, 1 + i % 12, 1 + i % 28), QTime(10, 30)); }
inline double PesoMuestra(int i) { return i * 0.5; }
inline QString LoteMuestra(int i) { return "L" + QString::number(i % 97); }

// A fresh sheet `destino` (any older one removed) with the columns PESO and LOTE, open in `c`.
inline void HojaPesoLote(const QString& destino, ado::Connection& c) {
    BorraBase(destino);
    CreaModeloHoja(destino);
    c.Open(ConnStrJET(destino, QString()));
    c.Execute("ALTER TABLE Datos ADD [PESO] DOUBLE");
    c.Execute("ALTER TABLE Datos ADD [LOTE] TEXT(14)");
}

// The run's seconds against the plain copy's, over all iterations of `filas` rows each:
// target at most 1.5 times, and the cost per row within 1.3 times between the sizes.
inline void CuentaMigracion(benchmark::State& st, double migra, double plano, int filas) {
    st.counters["veces"] = migra / plano;
    st.counters["us_por_fila"] = 1e6 * migra / double(st.iterations()) / filas;
}

}  // namespace kstr::banco
