// The chooser's check and upgrade of an acquisition configuration database of an older
// version (no COMPUERTOS.Descr, Conex text 4, no COMCONFI.EAdic3 and EAVal3) holding 100,000
// COMCONFI rows, against the same on one of 10 rows in the same pass: opening, checking the
// columns, adding the missing ones, closing (the target: at most 1.5 times as long).
#include "bench/Banco.h"
#include "acquisition/processing/TavConfigProc.h"
#include "acquisition/station/Tav.h"
#include "platform/ado/Connection.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace kstr;

namespace {

QTemporaryDir& Dir() {
    static QTemporaryDir d;
    return d;
}

// An older database of `filas` set-up rows, made once per size.
QString Modelo(int filas) {
    const QString ruta = Dir().path() + "/modelo" + QString::number(filas) + ".mdb";
    if (QFile::exists(ruta)) return ruta;
    ado::CreaBaseArchivo(ruta, QString());
    ado::Connection c;
    c.Open(ConnStr(ConexionRec{}, kJet4, ruta));
    c.Execute("CREATE TABLE COMPUERTOS (Puert SMALLINT NOT NULL PRIMARY KEY, Conex TEXT(4), Open SMALLINT)");
    c.Execute("CREATE TABLE COMCANALES (Puert SMALLINT, Canal SMALLINT, Descr TEXT(30))");
    c.Execute("CREATE TABLE COMCONFI (Puert SMALLINT, Canal SMALLINT, Secue SMALLINT, Opera TEXT(8), Estac TEXT(4), "
              "Maqui TEXT(8), Produ TEXT(16), Forma TEXT(8), Carac TEXT(8), EAdic1 TEXT(8), EAdic2 TEXT(8), "
              "EAVal1 TEXT(14), EAVal2 TEXT(14), DTMP REAL)");
    c.BeginTrans();
    for (int p = 0; p <= 20; ++p) c.Execute("INSERT INTO COMPUERTOS VALUES (?, 'NADA', 0)", {p});
    for (int i = 0; i < filas; ++i)
        c.Execute("INSERT INTO COMCONFI VALUES (?, ?, ?, 'ADMIN', 'E1', 'M1', 'P1', 'F1', 'DIAM', 'LARGO', NULL, "
                  "'12.5', NULL, 2)",
                  {i % 21, (i / 21) % 100, i / 2100});
    c.CommitTrans();
    return ruta;
}

double Segundos(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One check and upgrade of a fresh copy of the model of `filas` rows; answers its seconds.
double Comprueba(TavContexto& ctx, int filas, benchmark::State& st) {
    const QString trabajo = Dir().path() + "/trabajo.mdb";
    for (const char* s : {"", "-wal", "-shm", "-journal"}) QFile::remove(trabajo + s);
    QFile::copy(Modelo(filas), trabajo);
    QString cadena = ConnStr(ctx.Cnx, kJet4, trabajo);
    const auto t0 = std::chrono::steady_clock::now();
    ado::Connection cnx;
    if (!OpenDBOK(ctx, cadena, cnx) || ActualizaTavConf(cnx).size() != 4) st.SkipWithError("the upgrade failed");
    cnx.Close();
    return Segundos(t0);
}

void ComprobacionTavConf(benchmark::State& st) {
    InteraccionGuion ui;
    TavContexto ctx(ui);
    ctx.EnArranque = false;
    double pequena = 0, grande = 0;
    for (auto _ : st) {
        st.PauseTiming();
        pequena += Comprueba(ctx, 10, st);
        st.ResumeTiming();
        grande += Comprueba(ctx, 100000, st);
    }
    st.counters["veces"] = grande / pequena;   // target: at most 1.5
}

}  // namespace

BENCHMARK(ComprobacionTavConf)->Unit(benchmark::kMillisecond)->Iterations(10);
int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
