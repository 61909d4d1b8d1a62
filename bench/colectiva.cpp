// The collective X-R chart of 16 columns over 100,000 rows (one read of the rows, sixteen
// panels) against sixteen single X-R computations of the same columns, each reading its own
// column: the collective must stay within 1.5 times (the counter "veces" gives the ratio).
#include "bench/PlantaBanco.h"
#include "charts/GVarColProc.h"
#include "charts/GVarProc.h"
#include "core/sheet/RangoAnalisis.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <limits>

using namespace kstr;
using namespace kstr::banco;

namespace {

constexpr int kFilas = 100000, kColumnas = 16, kN = 5;

EntornoRango Entorno(Planta& p, SeleDataRec& s) {
    const QDateTime inicio(QDate(2023, 1, 1), QTime(0, 0));
    s.FechaIni = inicio;
    s.FechaFin = inicio.addSecs(qint64(kFilas) * 300);
    EntornoRango e;
    e.ui = &p.ui, e.Lang = &p.ctx.Lang, e.Cnx = &p.ctx.Cnx, e.Hoja = &p.ctx.Hoja, e.SeleData = &s;
    return e;
}

std::vector<ColCarac> Columnas(KstrContexto& ctx) {
    std::vector<ColCarac> r;
    for (int k = 1; k <= kColumnas; ++k) {
        ColCarac c = ctx.Hoja.Columnas.at(size_t(k));
        c.TSubG = kN, c.Etapa = "H", c.Limit = "B", c.Anali = "V";
        r.push_back(c);
    }
    return r;
}

// Sixteen single charts: each column read and computed on its own.
double Sencillas(const EntornoRango& e, const std::vector<ColCarac>& cols, KstrContexto& ctx, GrafParmRec& gp) {
    double suma = 0;
    for (int k = 1; k <= kColumnas; ++k) {
        ado::Connection c;
        ado::Recordset r;
        if (!IniDataProcOK(Clave(k), k, 0, e, c, r)) return -1;
        const std::vector<FilaGVar> filas = LeeFilasGVar(r, Clave(k));
        ParamGVar p;
        p.Col = &cols[size_t(k - 1)];
        p.Specs = &ctx.Hoja.TablaSpecs;
        p.ColAbs = k;
        p.Gp = &gp;
        p.FechaFin = e.SeleData->FechaFin;
        suma += CalculaGVar(filas, p, gp).MediaX;
    }
    return suma;
}

// The collective chart: one read of the sixteen columns serves every panel.
double Colectiva(const EntornoRango& e, const std::vector<ColCarac>& cols, KstrContexto& ctx, const GrafParmRec& gp) {
    QStringList claves;
    for (int k = 1; k <= kColumnas; ++k) claves << Clave(k);
    ado::Connection c;
    ado::Recordset r;
    if (!IniDataProcOK(claves.join(','), 1, 0, e, c, r)) return -1;
    const TablaCol t = LeeTablaCol(r, claves);
    double suma = 0;
    for (int k = 1; k <= kColumnas; ++k) {
        ParamPanel p;
        p.Col = &cols[size_t(k - 1)];
        p.Specs = &ctx.Hoja.TablaSpecs;
        p.ColAbs = k;
        p.FechaFin = e.SeleData->FechaFin;
        const PanelXR x = CalculaPanelXR(t, t.Valores[size_t(k - 1)], p, gp);
        suma += x.Tramos.empty() ? 0 : x.Tramos.back().Media;
    }
    return suma;
}

void BM_SencillasXR16(benchmark::State& st) {
    Planta& p = PlantaDe(kFilas);
    SeleDataRec s;
    const EntornoRango e = Entorno(p, s);
    const std::vector<ColCarac> cols = Columnas(p.ctx);
    GrafParmRec gp = p.ctx.GrafParm;
    for (auto _ : st) benchmark::DoNotOptimize(Sencillas(e, cols, p.ctx, gp));
}
BENCHMARK(BM_SencillasXR16)->Unit(benchmark::kMillisecond);

void BM_ColectivaXR16(benchmark::State& st) {
    Planta& p = PlantaDe(kFilas);
    SeleDataRec s;
    const EntornoRango e = Entorno(p, s);
    const std::vector<ColCarac> cols = Columnas(p.ctx);
    GrafParmRec gp = p.ctx.GrafParm;
    double sencillas = std::numeric_limits<double>::max();
    for (int i = 0; i < 2; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(Sencillas(e, cols, p.ctx, gp));
        sencillas = std::min(sencillas, double(t.nsecsElapsed()));
    }
    double total = 0;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        const double v = Colectiva(e, cols, p.ctx, gp);
        if (v < 0) {
            st.SkipWithError("no rows");
            break;
        }
        benchmark::DoNotOptimize(v);
        total += double(t.nsecsElapsed());
    }
    st.counters["veces"] = total / double(std::max<int64_t>(1, st.iterations())) / sencillas;
}
BENCHMARK(BM_ColectivaXR16)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return CorreBancos(argc, argv, [] { Plantas().clear(); });
}
