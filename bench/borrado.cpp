// Deleting 10,000 rows of a sheet of 100,000 with their copy into the audit table and the
// change-log line, in one transaction, against one plain DELETE of the same rows on a fresh
// copy of the same file in the same pass (the target: at most three times as long).
#include "bench/Banco.h"
#include "bench/HojaBanco.h"
#include "core/sheet/EstadoHoja.h"
#include "core/sheet/HojaDatos.h"
#include "mainwin/DialBorrProc.h"
#include "platform/ado/Connection.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace kstr;

namespace {

constexpr long kDesde = 45001, kHasta = 55000;

QTemporaryDir& Dir() {
    static QTemporaryDir d;
    return d;
}

// The model sheet, made once, with its audit table in place as after a first deletion.
const QString& Modelo() {
    static const QString r = [] {
        const QString ruta = Dir().path() + "/modelo.mdb";
        banco::CreaHojaBanco(ruta, 3);
        ado::Connection c;
        c.Open(ConnStr(ConexionRec{}, kJet4, ruta));
        QStringList cols = {"[FECHA] DATETIME", "[TURNO] SMALLINT", "[OPERADOR] TEXT(10)", "[BITACORA] MEMO",
                            "[FLAGS] SMALLINT"};
        for (int k = 1; k <= banco::kCaracteristicasHoja; ++k)
            cols << "[" + banco::ClaveHoja(k) + "] " + (k == banco::kCaracteristicasHoja ? "TEXT(14)" : "DOUBLE");
        c.Execute("CREATE TABLE Audit (" + cols.join(", ") + ", [N] INTEGER)");
        return ruta;
    }();
    return r;
}

struct Entorno {
    Entorno() {
        c.StrCnxDatos = ConnStr(c, kJet4, Dir().path() + "/trabajo.mdb");
        e.ui = &ui;
        e.Lang = &lang;
        e.Cnx = &c;
        e.Usuario = "ADMIN";
        h.HojaDatos = "Datos", h.TablaLog = "Log", h.TablaAudit = "Audit", h.Formato = "F1";
        for (int k = 1; k <= banco::kCaracteristicasHoja; ++k) {
            ColCarac x;
            x.Clave = banco::ClaveHoja(k);
            h.Columnas.push_back(x);
        }
        h.CamposHoja = CamposHojaDe(kJet4, h);
    }
    // A fresh copy of the model, open.
    void Copia(ado::Connection& cnx) {
        const QString trabajo = Dir().path() + "/trabajo.mdb";
        for (const char* s : {"", "-wal", "-shm"}) QFile::remove(trabajo + s);
        QFile::copy(Modelo(), trabajo);
        cnx.Open(c.StrCnxDatos);
    }
    InteraccionGuion ui;
    TablaIdioma lang;
    ConexionRec c;
    EntornoHoja e;
    EstadoHoja h;
};

double Segundos(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BorraConAuditoria(benchmark::State& st) {
    Entorno x;
    const BloqueFilas b = BloqueDe(x.h, kJet4, kDesde, kHasta, QString());
    double plano = 0, auditado = 0;
    for (auto _ : st) {
        st.PauseTiming();
        {
            ado::Connection c;
            x.Copia(c);
            const auto t0 = std::chrono::steady_clock::now();
            c.Execute("DELETE FROM Datos WHERE N >= ? AND N <= ?", {qlonglong(kDesde), qlonglong(kHasta)});
            plano += Segundos(t0);
        }
        ado::Connection c;
        x.Copia(c);
        st.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        if (BorraBloque(c, x.h, b, x.e) != kHasta - kDesde + 1) st.SkipWithError("the deletion failed");
        auditado += Segundos(t0);
    }
    st.counters["veces"] = auditado / plano;   // target: at most 3
}

}  // namespace

BENCHMARK(BorraConAuditoria)->Unit(benchmark::kMillisecond)->Iterations(5);
int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
