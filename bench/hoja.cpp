// Storage of a data sheet of 100,000 rows and 30 characteristics: the structure check of a
// sheet in line and of one needing a column's type changed, and the renumbering, against
// copying the sample table once with SQLite on the same file in the same run (the target:
// renumbering costs at most three copies). The renumbering runs on a sheet as plants have
// them (rows in time order, 3 % typed late) and on one whose rows are wholly shuffled.
#include "core/db/Esquema.h"
#include "core/sheet/EstadoHoja.h"
#include "core/sheet/HojaDatos.h"
#include "platform/ado/Connection.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>

using namespace kstr;

namespace {

constexpr int kFilas = 100000;
constexpr int kCaracteristicas = 30;

QTemporaryDir& Dir() {
    static QTemporaryDir d;
    return d;
}

QString Clave(int k) { return QString("C%1").arg(k, 2, 10, QChar('0')); }

// A sheet file, made once: rows in time order but for `tarde` percent typed late (dated
// anywhere in the year), or all of them shuffled with 100.
QString CreaHoja(const QString& nombre, int tarde) {
    const QString r = Dir().path() + "/" + nombre;
    CreaModeloHoja(r);
    ado::Connection c;
    c.Open(ConnStr(ConexionRec{}, kJet4, r));
    QStringList cols, marcas;
    for (int k = 1; k <= kCaracteristicas; ++k) {
        c.Execute("ALTER TABLE Datos ADD [" + Clave(k) + "] " + (k == kCaracteristicas ? "TEXT(14)" : "DOUBLE"));
        cols << "[" + Clave(k) + "]", marcas << "?";
    }
    const QString sql = "INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, " + cols.join(", ") +
                        ") VALUES (?, ?, ?, 0, " + marcas.join(", ") + ")";
    std::mt19937 azar(7);
    std::uniform_int_distribution<int> minutos(0, 60 * 24 * 365), cien(0, 99);
    std::normal_distribution<double> valor(10.0, 0.05);
    const QDateTime inicio(QDate(2023, 1, 1), QTime(0, 0));
    c.BeginTrans();
    for (int i = 0; i < kFilas; ++i) {
        const qint64 minuto = cien(azar) < tarde ? minutos(azar) : qint64(i) * 60 * 24 * 365 / kFilas;
        QVariantList v{inicio.addSecs(minuto * 60), 1 + i % 3, "ANA"};
        for (int k = 1; k < kCaracteristicas; ++k) v << valor(azar);
        v << QString::number(i % 97);
        c.Execute(sql, v);
    }
    c.CommitTrans();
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
BENCHMARK_MAIN();
