// Storage of a data sheet of 100,000 rows and 30 characteristics: the structure check of a
// sheet in line and of one needing a column's type changed, and the renumbering, against
// copying the sample table once with SQLite on the same file in the same run (the target:
// renumbering costs at most three copies). The renumbering runs on a sheet as plants have
// them (rows in time order, 3 % typed late) and on one whose rows are wholly shuffled.
#include "bench/Banco.h"
#include "bench/HojaBanco.h"
#include "core/db/Esquema.h"
#include "core/sheet/EstadoHoja.h"
#include "core/sheet/HojaDatos.h"
#include "platform/ado/Connection.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace kstr;

namespace {

constexpr int kCaracteristicas = banco::kCaracteristicasHoja;

QTemporaryDir& Dir() {
    static QTemporaryDir d;
    return d;
}

QString Clave(int k) { return banco::ClaveHoja(k); }

QString CreaHoja(const QString& nombre, int tarde) {
    const QString r = Dir().path() + "/" + nombre;
    banco::CreaHojaBanco(r, tarde);
    return r;
}

const QString& Hoja() {
    static const QString r = CreaHoja("hoja.mdb", 3);
    return r;
}
const QString& HojaRevuelta() {
    static const QString r = CreaHoja("revuelta.mdb", 100);
    return r;
}

struct Entorno {
    Entorno() {
        c.DirDatos = Dir().path() + "/";
        c.StrCnxDatos = ConnStr(c, kJet4, Hoja());
        e.ui = &ui;
        e.Lang = &lang;
        e.Cnx = &c;
        e.Usuario = "ADMIN";
        h.HojaDatos = "Datos", h.TablaLog = "Log", h.TablaAudit = "Audit", h.Formato = "F1";
        for (int k = 1; k <= kCaracteristicas; ++k) {
            ColCarac x;
            x.Clave = Clave(k);
            x.Anali = k == kCaracteristicas ? "D" : "V";
            x.Largo = 14;
            h.Columnas.push_back(x);
        }
    }
    InteraccionGuion ui;
    TablaIdioma lang;
    ConexionRec c;
    EntornoHoja e;
    EstadoHoja h;
    ado::Connection datos;
};

void VerificaEnOrden(benchmark::State& st) {
    Entorno x;
    for (auto _ : st)
        if (!VerifyStructOK(Hoja(), false, true, x.h, x.datos, x.e)) st.SkipWithError("structure check failed");
}

// Each pass switches the last characteristic between text and number kinds, so the table is
// rebuilt (and the file compacted) every time.
void VerificaCambiaTipo(benchmark::State& st) {
    Entorno x;
    bool numero = false;
    for (auto _ : st) {
        numero = !numero;
        x.h.Columnas.back().Anali = numero ? "V" : "D";
        if (!VerifyStructOK(Hoja(), false, true, x.h, x.datos, x.e)) st.SkipWithError("repair failed");
    }
}

double CopiaUnaVez(ado::Connection& c) {
    c.Execute("DROP TABLE IF EXISTS Copia");
    const auto t0 = std::chrono::steady_clock::now();
    c.BeginTrans();
    c.Execute("CREATE TABLE Copia AS SELECT * FROM Datos");
    c.CommitTrans();
    const auto t1 = std::chrono::steady_clock::now();
    c.Execute("DROP TABLE Copia");
    return std::chrono::duration<double>(t1 - t0).count();
}

void CopiaTabla(benchmark::State& st) {
    ado::Connection c;
    c.Open(ConnStr(ConexionRec{}, kJet4, Hoja()));
    for (auto _ : st) {
        st.PauseTiming();
        c.Execute("DROP TABLE IF EXISTS Copia");
        st.ResumeTiming();
        c.BeginTrans();
        c.Execute("CREATE TABLE Copia AS SELECT * FROM Datos");
        c.CommitTrans();
    }
    c.Execute("DROP TABLE IF EXISTS Copia");
}

// Each pass renumbers a fresh copy of `modelo`, after timing one copy of its table.
void RenumeraCopia(benchmark::State& st, const QString& modelo) {
    Entorno x;
    const QString trabajo = Dir().path() + "/trabajo.mdb";
    x.c.StrCnxDatos = ConnStr(x.c, kJet4, trabajo);
    double copia = 0, renumera = 0;
    for (auto _ : st) {
        st.PauseTiming();
        QFile::remove(trabajo);
        QFile::copy(modelo, trabajo);
        {
            ado::Connection c;
            c.Open(x.c.StrCnxDatos);
            copia += CopiaUnaVez(c);
        }
        st.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        if (!RenumeraIndexa(x.c.StrCnxDatos, "Datos", x.e)) st.SkipWithError("renumbering failed");
        renumera += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    st.counters["copias"] = renumera / copia;   // target: at most 3
}

void Renumera(benchmark::State& st) { RenumeraCopia(st, Hoja()); }
void RenumeraRevuelta(benchmark::State& st) { RenumeraCopia(st, HojaRevuelta()); }

}  // namespace

BENCHMARK(VerificaEnOrden)->Unit(benchmark::kMillisecond);
BENCHMARK(VerificaCambiaTipo)->Unit(benchmark::kMillisecond);
BENCHMARK(CopiaTabla)->Unit(benchmark::kMillisecond);
BENCHMARK(Renumera)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RenumeraRevuelta)->Unit(benchmark::kMillisecond)->Iterations(3);
int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
