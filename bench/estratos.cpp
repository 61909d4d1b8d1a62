// The stratified histograms over 100,000 rows of a sheet in 25 strata (one a day): the
// grouped query of the strata, then each stratum's rows read with its key bound and its panel
// computed, against 25 plain reads of the same rows by the same key summing them (target:
// within one and a half times; "veces" gives the ratio to the fastest plain reads).
#include "analysis/collective/HistoColProc.h"
#include "bench/Banco.h"
#include "core/db/Conexion.h"
#include "core/db/Dialecto.h"
#include "core/db/Esquema.h"
#include "core/sheet/HojaDatos.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <limits>
#include <memory>

using namespace kstr;

namespace {

constexpr int kFilas = 100000;
constexpr int kDias = 25;
const QDateTime kInicio(QDate(2023, 1, 2), QTime(0, 0));

struct HojaEstratos {
    HojaEstratos() {
        ruta = dir.path() + "/P1.mdb";
        CreaModeloHoja(ruta);
        ado::Connection c;
        c.Open(Cnx());
        c.Execute("ALTER TABLE Datos ADD [C01] DOUBLE");
        c.BeginTrans();
        const qint64 paso = qint64(kDias) * 86400 / kFilas;
        for (int i = 0; i < kFilas; ++i)
            c.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, C01) VALUES (?, ?, 'ANA', 0, ?)",
                      {kInicio.addSecs(qint64(i) * paso), 1 + i % 3, 10.0 + ((i * 7) % 21 - 10) * 0.01});
        c.CommitTrans();
        ColCarac col;
        col.Clave = "C01", col.Anali = "V", col.Limit = "B", col.TSubG = 5;
        col.FmtDato = "##0.000", col.FmtEstad = "##0.0000";
        h.Columnas.push_back(col);
        h.HojaDatos = "Datos";
        h.CamposHoja = CamposHojaDe(kJet4, h);
        s.FechaIni = kInicio;
        s.FechaFin = kInicio.addDays(kDias);
        gp.ColEstrato = "FECHA";
        gp.NivelAgrupaIni = 1, gp.NivelAgrupaFin = 10;
    }
    QString Cnx() const { return ConnStr(ConexionRec{}, kJet4, ruta); }
    QTemporaryDir dir;
    QString ruta;
    EstadoHoja h;
    SeleDataRec s;
    GrafParmRec gp;
};

std::unique_ptr<HojaEstratos>& HojaHecha() {
    static std::unique_ptr<HojaEstratos> h;
    return h;
}
HojaEstratos& Hoja() {
    if (!HojaHecha()) HojaHecha() = std::make_unique<HojaEstratos>();
    return *HojaHecha();
}

QStringList Dias() {
    QStringList d;
    for (int i = 0; i < kDias; ++i) d << kInicio.addDays(i).toString("yyyy-MM-dd");
    return d;
}

double LecturasPlanas(ado::Connection& c) {
    const QString sql = "SELECT N,FECHA,TURNO,OPERADOR,BITACORA,C01 FROM Datos WHERE (FECHA >= ?) AND (FECHA <= ?) AND (" +
                        ExprAgrupa(kJet4, Hoja().gp) + " = ?) ORDER BY FECHA,N";
    double suma = 0;
    for (const QString& dia : Dias()) {
        ado::Recordset r;
        r.Open(sql, c, {Hoja().s.FechaIni, Hoja().s.FechaFin, dia});
        const int i = r.IndiceCampo("C01");
        for (; !r.Eof(); r.MoveNext()) {
            const QVariant& v = r.Value(i);
            if (!v.isNull()) suma += v.toDouble();
        }
    }
    return suma;
}

void BM_LecturasPlanas(benchmark::State& st) {
    ado::Connection c;
    c.Open(Hoja().Cnx());
    for (auto _ : st) benchmark::DoNotOptimize(LecturasPlanas(c));
}
BENCHMARK(BM_LecturasPlanas)->Unit(benchmark::kMillisecond);

void BM_Estratos(benchmark::State& st) {
    HojaEstratos& hoja = Hoja();
    ado::Connection c;
    c.Open(hoja.Cnx());
    double plana = std::numeric_limits<double>::max();
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(LecturasPlanas(c));
        plana = std::min(plana, double(t.nsecsElapsed()));
    }
    InteraccionGuion ui;
    TablaIdioma lang;
    lang.Dimensiona(1, 100, 100);
    EntornoDat tablas;
    tablas.ui = &ui;
    tablas.Lang = &lang;
    tablas.DirParam = KSTR_PLANT_TEMPLATE "/ZUL/";
    const ColCarac& col = hoja.h.Columnas[1];
    double total = 0;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        const std::vector<Estrato> estratos = LeeEstratos(c, kJet4, hoja.h, hoja.s, hoja.gp, 1, kFilas);
        long n = 0;
        for (const Estrato& e : estratos) {
            const ConsultaAnalisis q = ConsultaEstrato("C01", hoja.h, kJet4, hoja.s, hoja.gp, e.Valor);
            ado::Recordset r;
            r.Open(q.Sql, c, q.Params);
            const Panel p = CalculaPanel(PasoRecordset(r, "C01"), col, 9.9, 10, 10.1, hoja.gp, tablas);
            n += p.R.n;
        }
        if (estratos.size() != size_t(kDias) || n != kFilas) {
            st.SkipWithError("not every stratum");
            break;
        }
        total += double(t.nsecsElapsed());
    }
    st.counters["veces"] = total / double(std::max<int64_t>(1, st.iterations())) / plana;
}
BENCHMARK(BM_Estratos)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return banco::CorreBancos(argc, argv, [] { HojaHecha().reset(); });
}
