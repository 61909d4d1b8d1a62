// The analysis query of a chart's slice and the reading of its rows: the last 1,000 samples
// of a sheet of 1,000,000 rows against the same range on one of 10,000 (the target: at most
// twice as long, since the range is found through the date index, not by reading the rows
// before it).
#include "bench/PlantaBanco.h"
#include "core/sheet/RangoAnalisis.h"

#include <benchmark/benchmark.h>

using namespace kstr;
using namespace kstr::banco;

namespace {

void BM_RangoAlFinal(benchmark::State& st) {
    const int filas = int(st.range(0));
    Planta& p = PlantaDe(filas);
    KstrContexto& ctx = p.ctx;
    // The plant's samples are five minutes apart from 1 January 2023.
    const QDateTime inicio(QDate(2023, 1, 1), QTime(0, 0));
    SeleDataRec s;
    s.FechaIni = inicio.addSecs(qint64(filas - 1000) * 300);
    s.FechaFin = inicio.addSecs(qint64(filas - 1) * 300);
    EntornoRango e;
    e.ui = &p.ui, e.Lang = &ctx.Lang, e.Cnx = &ctx.Cnx, e.Hoja = &ctx.Hoja, e.SeleData = &s;
    for (auto _ : st) {
        ado::Connection c;
        ado::Recordset r;
        if (!IniDataProcOK("C01", 1, 0, e, c, r)) {
            st.SkipWithError(qPrintable("no rows: " + p.ui.Textos().join(" | ")));
            break;
        }
        long n = 0;
        double suma = 0;
        for (; !r.Eof(); r.MoveNext(), ++n) suma += r.Value(5).toDouble();
        benchmark::DoNotOptimize(suma);
        if (n != 1000) st.SkipWithError("not 1,000 rows");
    }
    st.counters["filas"] = double(filas);
}
BENCHMARK(BM_RangoAlFinal)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return CorreBancos(argc, argv, [] { Plantas().clear(); });
}
