// The X-R chart of 10,000 subgroups of five read from a sheet: query, computation and drawing
// on a 640 x 480 picture, against one plain read of the same rows that keeps a running mean
// and range (target: within three times; the counter "veces" gives the ratio to the fastest
// plain pass). And the computation alone on 10,000 to 1,000,000 subgroups, which must grow
// linearly.
#include "bench/PlantaBanco.h"
#include "charts/GVarDibujo.h"
#include "charts/GVarProc.h"
#include "core/output/Salida.h"
#include "core/sheet/RangoAnalisis.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace kstr;
using namespace kstr::banco;

namespace {

constexpr int kSubgrupos = 10000, kN = 5;

EntornoRango Entorno(Planta& p, SeleDataRec& s) {
    const QDateTime inicio(QDate(2023, 1, 1), QTime(0, 0));
    s.FechaIni = inicio;
    s.FechaFin = inicio.addSecs(qint64(kSubgrupos * kN) * 300);
    EntornoRango e;
    e.ui = &p.ui, e.Lang = &p.ctx.Lang, e.Cnx = &p.ctx.Cnx, e.Hoja = &p.ctx.Hoja, e.SeleData = &s;
    return e;
}

// One plain pass: the rows read once, a running mean of the subgroup means and of the ranges.
double LecturaPlana(const EntornoRango& e) {
    ado::Connection c;
    ado::Recordset r;
    if (!IniDataProcOK("C01", 1, 0, e, c, r)) return -1;
    double media = 0, rango = 0, mn = 1e300, mx = -1e300;
    long k = 0, i = 0;
    for (; !r.Eof(); r.MoveNext()) {
        const QVariant& v = r.Value(5);
        if (v.isNull()) continue;
        const double x = v.toDouble();
        mn = std::min(mn, x), mx = std::max(mx, x);
        if (++i % kN == 0) {
            ++k;
            rango += (mx - mn - rango) / double(k);
            mn = 1e300, mx = -1e300;
        }
        media += (x - media) / double(i);
    }
    return media + rango;
}

void BM_LecturaPlana(benchmark::State& st) {
    Planta& p = PlantaDe(kSubgrupos * kN);
    SeleDataRec s;
    const EntornoRango e = Entorno(p, s);
    for (auto _ : st) benchmark::DoNotOptimize(LecturaPlana(e));
}
BENCHMARK(BM_LecturaPlana)->Unit(benchmark::kMillisecond);

void BM_CartaXRDeHoja(benchmark::State& st) {
    Planta& p = PlantaDe(kSubgrupos * kN);
    KstrContexto& ctx = p.ctx;
    SeleDataRec s;
    const EntornoRango e = Entorno(p, s);
    ColCarac col = ctx.Hoja.Columnas.at(1);
    col.TSubG = kN;
    col.Etapa = "H";
    col.Limit = "B";
    GrafParmRec gp = ctx.GrafParm;
    gp.PuntosGrafica = 0;
    double plana = std::numeric_limits<double>::max();
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(LecturaPlana(e));
        plana = std::min(plana, double(t.nsecsElapsed()));
    }
    QImage imagen(640, 480, QImage::Format_RGB32);
    double total = 0;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        ado::Connection c;
        ado::Recordset r;
        if (!IniDataProcOK("C01", 1, 0, e, c, r)) {
            st.SkipWithError("no rows");
            break;
        }
        const std::vector<FilaGVar> filas = LeeFilasGVar(r, "C01");

        ParamGVar pg;
        pg.Col = &col;
        pg.Specs = &ctx.Hoja.TablaSpecs;
        pg.Gp = &gp;
        pg.FechaFin = s.FechaFin;
        gp.PuntosGrafica = 0;
        const ResultadoGVar res = CalculaGVar(filas, pg, gp);
        if (res.Tramos.empty() || res.Tramos[0].k != kSubgrupos) {
            st.SkipWithError("not 10,000 subgroups");
            break;
        }
        ObjSalida o(&imagen);
        o.EscalaPagina();
        Salida sa(ctx);
        sa.Obj = &o;
        DibujoGVar d;
        d.Filas = &filas;
        d.Col = &col;
        d.Claves = {QString(), "C01"};
        DibujaGVar(sa, res, d, gp);
        o.Termina();
        total += double(t.nsecsElapsed());
    }
    st.counters["veces"] = total / double(std::max<int64_t>(1, st.iterations())) / plana;
}
BENCHMARK(BM_CartaXRDeHoja)->Unit(benchmark::kMillisecond);

void BM_CalculoXR(benchmark::State& st) {
    const int subgrupos = int(st.range(0));
    std::vector<FilaGVar> filas(size_t(subgrupos) * kN);
    const QDateTime inicio(QDate(2023, 1, 1), QTime(0, 0));
    for (size_t i = 0; i < filas.size(); ++i) {
        filas[i].N = int32_t(i + 1);
        filas[i].FechaV = inicio;
        filas[i].Valor = 10.0 + double((i * 7) % 21) * 0.01;
    }
    ColCarac col;
    col.Clave = "C01";
    col.TSubG = kN;
    col.Etapa = "H";
    col.Limit = "B";
    GrafParmRec gp;
    gp.ReglaActiva.fill(1);
    for (auto _ : st) {
        ParamGVar p;
        p.Col = &col;
        p.Gp = &gp;
        gp.PuntosGrafica = 0;
        benchmark::DoNotOptimize(CalculaGVar(filas, p, gp).Indice);
    }
    st.SetComplexityN(subgrupos);
}
BENCHMARK(BM_CalculoXR)->Arg(10000)->Arg(100000)->Arg(1000000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return CorreBancos(argc, argv, [] { Plantas().clear(); });
}
