// The p chart by day of 100,000 samples read from a sheet: query, grouping, computation and
// drawing on a 640 x 480 picture, against one plain grouped count of the same rows (the rows
// read once, defectives and units summed per day; target: within two times; the counter
// "veces" gives the ratio to the fastest plain pass). And the computation alone on 100,000
// to 1,000,000 rows, which must grow linearly.
#include "bench/PlantaBanco.h"
#include "charts/GAtrDibujo.h"
#include "charts/GAtrProc.h"
#include "core/base/Rutinas.h"
#include "core/output/Salida.h"
#include "core/stats/Divide.h"
#include "core/sheet/RangoAnalisis.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <limits>

using namespace kstr;
using namespace kstr::banco;

namespace {

constexpr int kFilas = 100000;

EntornoRango Entorno(Planta& p, SeleDataRec& s) {
    const QDateTime inicio(QDate(2023, 1, 1), QTime(0, 0));
    s.FechaIni = inicio;
    s.FechaFin = inicio.addSecs(qint64(kFilas) * 300);
    EntornoRango e;
    e.ui = &p.ui, e.Lang = &p.ctx.Lang, e.Cnx = &p.ctx.Cnx, e.Hoja = &p.ctx.Hoja, e.SeleData = &s;
    return e;
}

// One plain pass: the rows read once, the defectives (C01) and units (C02) summed per day.
double CuentaPlana(const EntornoRango& e) {
    ado::Connection c;
    ado::Recordset r;
    if (!IniDataProcOK("C01,C02", 1, 0, e, c, r)) return -1;
    const int iF = r.IndiceCampo("FECHA"), iD = r.IndiceCampo("C01"), iM = r.IndiceCampo("C02");
    double total = 0, d = 0, m = 0;
    qint64 dia = -1;
    long grupos = 0;
    for (; !r.Eof(); r.MoveNext()) {
        const QVariant& v = r.Value(iD);
        if (v.isNull()) continue;
        const QVariant& f = r.Value(iF);
        const qint64 k = (f.typeId() == QMetaType::QDateTime ? f.toDateTime() : FechaDeTexto(f.toString())).date().toJulianDay();
        if (k != dia) {
            if (grupos++) total += Divide(d, m);
            d = m = 0;
            dia = k;
        }
        d += v.toDouble();
        m += r.Value(iM).toDouble();
    }
    return total + Divide(d, m) + double(grupos);
}

void BM_CuentaPlana(benchmark::State& st) {
    Planta& p = PlantaDe(kFilas);
    SeleDataRec s;
    const EntornoRango e = Entorno(p, s);
    for (auto _ : st) benchmark::DoNotOptimize(CuentaPlana(e));
}
BENCHMARK(BM_CuentaPlana)->Unit(benchmark::kMillisecond);

void BM_CartaPPorDia(benchmark::State& st) {
    Planta& p = PlantaDe(kFilas);
    KstrContexto& ctx = p.ctx;
    SeleDataRec s;
    const EntornoRango e = Entorno(p, s);
    ColCarac col = ctx.Hoja.Columnas.at(1);
    col.Anali = "A";
    col.Etapa = "H";
    col.Limit = "S";
    GrafParmRec gp = ctx.GrafParm;
    gp.AgrupaAtr = "D";
    gp.ReglaActiva.fill(1);
    double plana = std::numeric_limits<double>::max();
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(CuentaPlana(e));
        plana = std::min(plana, double(t.nsecsElapsed()));
    }
    QImage imagen(640, 480, QImage::Format_RGB32);
    double total = 0;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        ado::Connection c;
        ado::Recordset r;
        if (!IniDataProcOK("C01,C02", 1, 0, e, c, r)) {
            st.SkipWithError("no rows");
            break;
        }
        const std::vector<FilaPeriodo> filas = LeeFilasPeriodo(r, "C01", "C02", gp.AgrupaAtr, false);
        ParamAtr pa;
        pa.Tipo = TipoAtr::P;
        pa.Col = &col;
        pa.Specs = &ctx.Hoja.TablaSpecs;
        pa.ColAbs = 1;
        pa.ColTamano = 2;
        gp.PuntosGrafica = 0;
        const ResultadoAtr res = CalculaAtr(filas, pa, gp);
        if (res.g < 340) {
            st.SkipWithError("not a year of days");
            break;
        }
        ObjSalida o(&imagen);
        o.EscalaPagina();
        Salida sa(ctx);
        sa.Obj = &o;
        DibujoAtr d;
        d.Filas = &filas;
        d.Col = &col;
        d.Claves = {QString(), "C01", "C02"};
        DibujaAtr(sa, res, d, gp);
        o.Termina();
        total += double(t.nsecsElapsed());
    }
    st.counters["veces"] = total / double(std::max<int64_t>(1, st.iterations())) / plana;
}
BENCHMARK(BM_CartaPPorDia)->Unit(benchmark::kMillisecond);

void BM_CalculoP(benchmark::State& st) {
    const int n = int(st.range(0));
    std::vector<FilaPeriodo> filas(static_cast<size_t>(n));
    const QDateTime inicio(QDate(2023, 1, 1), QTime(0, 0));
    for (int i = 0; i < n; ++i) {
        FilaPeriodo& f = filas[size_t(i)];
        f.N = i + 1;
        f.Fecha = inicio.addSecs(qint64(i) * 300);
        f.Numero = double(i % 3);
        f.Valor = *f.Numero;
        f.Tamano = 50.0;
        f.ConValor = true;
        f.Llave = QString::number(i / 288);
    }
    ColCarac col;
    col.Clave = "C01";
    col.Anali = "A";
    col.Etapa = "H";
    GrafParmRec gp;
    gp.ReglaActiva.fill(1);
    for (auto _ : st) {
        ParamAtr p;
        p.Col = &col;
        gp.PuntosGrafica = 0;
        benchmark::DoNotOptimize(CalculaAtr(filas, p, gp).LineaCentral);
    }
    st.SetComplexityN(n);
}
BENCHMARK(BM_CalculoP)->Arg(100000)->Arg(1000000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return CorreBancos(argc, argv, [] { Plantas().clear(); });
}
