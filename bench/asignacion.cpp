// The configurator's bulk assignment of every product to a machine, run for 100 machines on a
// catalog of 1,000 products (100,000 link rows), against one plain INSERT ... SELECT of the
// same rows on the same catalog. Target: within 2 times.
#include "bench/Banco.h"
#include "catalog/KTCProc.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kstr;

namespace {

constexpr int kProductos = 1000, kMaquinas = 100;

// A catalog with the machines and products, made once.
ado::Connection& Catalogo() {
    static QTemporaryDir dir;
    static ado::Connection c;
    if (!c.IsOpen()) {
        const QString ruta = dir.path() + "/KSTR2012.MDB";
        CreaBaseConfiguracion(ruta, QString());
        c.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ruta + ";Jet OLEDB:Database Password=;");
        c.BeginTrans();
        for (int i = 0; i < kProductos; ++i)
            c.Execute("INSERT INTO PRO (PROCLAVE) VALUES (?)", {QString("P%1").arg(i, 4, 10, QChar('0'))});
        for (int i = 0; i < kMaquinas; ++i)
            c.Execute("INSERT INTO MAQ (MAQCLAVE) VALUES (?)", {QString("M%1").arg(i, 3, 10, QChar('0'))});
        c.CommitTrans();
    }
    return c;
}

void Vacia(benchmark::State& st, ado::Connection& c) {
    st.PauseTiming();
    c.Execute("DELETE FROM PXM");
    st.ResumeTiming();
}

void AsignaTodosLosProductos(benchmark::State& st) {
    ado::Connection& c = Catalogo();
    const LargosClaveRec l;
    for (auto _ : st) {
        Vacia(st, c);
        long long filas = 0;
        for (int i = 0; i < kMaquinas; ++i) filas += ktc::AsignaProductos(c, QString("M%1").arg(i, 3, 10, QChar('0')), l);
        if (filas != kProductos * kMaquinas) st.SkipWithError("wrong row count");
    }
    st.SetItemsProcessed(st.iterations() * kProductos * kMaquinas);
}

void InsertSelectPlano(benchmark::State& st) {
    ado::Connection& c = Catalogo();
    for (auto _ : st) {
        Vacia(st, c);
        if (c.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU) SELECT MAQCLAVE, PROCLAVE FROM MAQ, PRO") !=
            kProductos * kMaquinas)
            st.SkipWithError("wrong row count");
    }
    st.SetItemsProcessed(st.iterations() * kProductos * kMaquinas);
}

}  // namespace

BENCHMARK(AsignaTodosLosProductos)->Unit(benchmark::kMillisecond);
BENCHMARK(InsertSelectPlano)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
