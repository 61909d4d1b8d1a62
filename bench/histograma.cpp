// The histogram page of one characteristic over 1,000,000 values of a sheet: the query, the
// two passes of the computation and the page drawn on a recording output, against one plain
// read of the same rows summing them (target: within three times; the counter "veces" gives
// the ratio to the fastest plain read).
#include "analysis/histogram/HistoProc.h"
#include "bench/Banco.h"
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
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

constexpr int kValores = 1000000;
const QString kConsulta = "SELECT N,FECHA,TURNO,OPERADOR,BITACORA,C01 FROM Datos ORDER BY FECHA,N";

// A sheet of one characteristic, made once.
struct HojaHisto {
    HojaHisto() {
        ruta = dir.path() + "/P1.mdb";
        CreaModeloHoja(ruta);
        ado::Connection c;
        c.Open(Cnx());
        c.Execute("ALTER TABLE Datos ADD [C01] DOUBLE");
        const QDateTime inicio(QDate(2023, 1, 1), QTime(0, 0));
        c.BeginTrans();
        for (int i = 0; i < kValores; ++i)
            c.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, C01) VALUES (?, ?, 'ANA', 0, ?)",
                      {inicio.addSecs(qint64(i) * 60), 1 + i % 3, 10.0 + ((i * 7) % 21 - 10) * 0.01});
        c.CommitTrans();
    }
    QString Cnx() const { return ConnStr(ConexionRec{}, kJet4, ruta); }
    QTemporaryDir dir;
    QString ruta;
};

std::unique_ptr<HojaHisto>& HojaHecha() {
    static std::unique_ptr<HojaHisto> h;
    return h;
}
HojaHisto& Hoja() {
    if (!HojaHecha()) HojaHecha() = std::make_unique<HojaHisto>();
    return *HojaHecha();
}

double LecturaPlana(ado::Connection& c) {
    ado::Recordset r;
    r.Open(kConsulta, c);
    double suma = 0;
    const int i = r.IndiceCampo("C01");
    for (; !r.Eof(); r.MoveNext()) {
        const QVariant& v = r.Value(i);
        if (!v.isNull()) suma += v.toDouble();
    }
    return suma;
}

void BM_LecturaPlana(benchmark::State& st) {
    ado::Connection c;
    c.Open(Hoja().Cnx());
    for (auto _ : st) benchmark::DoNotOptimize(LecturaPlana(c));
}
BENCHMARK(BM_LecturaPlana)->Unit(benchmark::kMillisecond);

void BM_HistogramaDeHoja(benchmark::State& st) {
    ado::Connection c;
    c.Open(Hoja().Cnx());
    double plana = std::numeric_limits<double>::max();
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(LecturaPlana(c));
        plana = std::min(plana, double(t.nsecsElapsed()));
    }
    InteraccionGuion ui;
    TablaIdioma lang;
    lang.Dimensiona(1, 100, 100);
    PaletaRec paleta;
    ParamImpreRec impre;
    ColCarac col;
    col.Clave = "C01", col.Anali = "V", col.Limit = "B", col.TSubG = 5;
    col.FmtDato = "##0.000", col.FmtEstad = "##0.0000";
    GrafParmRec gp;
    ParamHisto p;
    p.Col = &col;
    p.LIE = 9.9, p.NOM = 10, p.LSE = 10.1;
    p.Gp = &gp;
    p.Tablas.ui = &ui;
    p.Tablas.Lang = &lang;
    p.Tablas.DirParam = KSTR_PLANT_TEMPLATE "/ZUL/";
    double total = 0;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        ado::Recordset r;
        r.Open(kConsulta, c);
        const ResultadoHisto res = CalculaHisto(PasoRecordset(r, "C01"), p);
        if (res.n != kValores) {
            st.SkipWithError("not every value");
            break;
        }
        std::unique_ptr<ObjSalida> o = ObjSalida::Grabadora();
        Salida s(paleta, gp, impre, lang, ui);
        s.Obj = o.get();
        DibujoHisto d;
        d.Col = &col;
        DibujaHisto(s, res, d);
        o->Termina();
        total += double(t.nsecsElapsed());
    }
    st.counters["veces"] = total / double(std::max<int64_t>(1, st.iterations())) / plana;
}
BENCHMARK(BM_HistogramaDeHoja)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return banco::CorreBancos(argc, argv, [] { HojaHecha().reset(); });
}
