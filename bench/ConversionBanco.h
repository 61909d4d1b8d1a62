#pragma once
// What the converter's benchmarks share: a folder for the run, a fresh copy of the empty 2012
// model database, and the measure of an upgrade against a plain copy of the same rows made
// in the same pass (counters "veces", the ratio, and the microseconds per row).
#include "converter/legacy/CorridaKvert.h"
#include "core/db/Esquema.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>

namespace kstr::banco {

inline const QString kClaveConversion = "TULIPERO";

inline QTemporaryDir& DirConversion() {
    static QTemporaryDir d;
    return d;
}

// A fresh copy of the empty 2012 database (made once) under the name the runs expect.
inline QString CopiaModelo2012() {
    const QString modelo = DirConversion().path() + "/modelo.mdb";
    if (!QFile::exists(modelo)) CreaBaseConfiguracion(modelo, kClaveConversion);
    const QString destino = DirConversion().path() + "/KSTR2012.MDB";
    for (const char* s : {"", "-wal", "-shm"}) QFile::remove(destino + s);
    QFile::copy(modelo, destino);
    return destino;
}

// Each iteration: the plain copy once to warm the file cache, once timed, then the upgrade
// timed, each into a fresh copy of the model; `filas` the rows both move.
inline void MideContraCopiaPlana(benchmark::State& st, double filas,
                                 const std::function<void(const QString& destino)>& plana,
                                 const std::function<FinKvert(EntradaKvert&)>& corre) {
    const ReporteKvert reporte(DirConversion().path() + "/");
    auto segundos = [](std::chrono::steady_clock::time_point t0) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    double plano = 0, completo = 0;
    for (auto _ : st) {
        st.PauseTiming();
        plana(CopiaModelo2012());
        {
            const QString destino = CopiaModelo2012();
            const auto t0 = std::chrono::steady_clock::now();
            plana(destino);
            plano += segundos(t0);
        }
        EntradaKvert e;
        InteraccionGuion ui;
        e.txtVerAct = CopiaModelo2012();
        e.claveLegado = kClaveConversion;
        e.ui = &ui;
        e.reporte = &reporte;
        st.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        if (corre(e) != FinKvert::Completa) st.SkipWithError("the upgrade did not complete");
        completo += segundos(t0);
    }
    st.counters["veces"] = completo / plano;
    st.counters["us_por_fila"] = completo / double(st.iterations()) / filas * 1e6;
}

}  // namespace kstr::banco
