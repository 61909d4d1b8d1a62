// The scope reports on generated plants, one sheet open at a time. The logbook report (samples
// with a logbook text and bad samples, as the unattended run lists them) over 20 sheets of 5,000
// samples, each run followed by one plain read of all those rows: target within 3 times. The
// defects report over a format of 1,000 products on 50 machines, each sheet with n and then 2n
// samples: target twice the rows within 2.2 times.
#include "bench/Banco.h"
#include "bench/PlantaF1.h"

#include "platform/ado/Recordset.h"
#include "reports/RBitacoProc.h"
#include "reports/RDefectProc.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kstr;

namespace {

QString Clave(const char* letra, int i, int ancho) { return QString(letra) + QString("%1").arg(i, ancho, 10, QChar('0')); }

// Format F1 of the sample catalog on `productos` products, product i on machine i % maquinas,
// each sheet with `filas` samples a quarter of which are outside their tolerance, one in ten
// with a logbook text.
struct Plant : banco::PlantaF1 {
    Plant(int productos, int maquinas, int filas) {
        conf.BeginTrans();
        for (int p = 0; p < productos; ++p) hojas << Liga(Clave("Q", p, 4), {Clave("B", p % maquinas, 2)});
        conf.CommitTrans();
        Filas(filas);
        e.Hoja.ui = &ui;
        e.Hoja.Lang = &lang;
        e.Hoja.Cnx = &c;
        e.Hoja.CnxConf = &conf;
        e.Hoja.Visores = &visores;
        e.Hoja.DirPrograma = raiz;
        e.DirDatos = raiz;
        e.Caption = "Banco";
        e.Ahora = QDateTime(QDate(2024, 6, 1), QTime(8, 0));
        e.Desde = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
        e.Hasta = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
        e.Alcance.Formatos = {"F1", "NOHAY"};   // two keys: exactly those
        for (int m = 0; m < maquinas; ++m) e.Alcance.Maquinas << Clave("B", m, 2);
        for (int p = 0; p < productos; ++p) e.Alcance.Productos << Clave("Q", p, 4);
        if (e.Alcance.Maquinas.size() < 2) e.Alcance.Maquinas << "NOHAY";
        if (e.Alcance.Productos.size() < 2) e.Alcance.Productos << "NOHAY";
    }
    // Every sheet made again with `filas` samples.
    void Filas(int filas) {
        for (const QString& hoja : hojas)
            Llena(hoja, filas, [](int i) { return (i % 4 == 0 ? 1 : 0) + ((i * 7) % 21 - 10) * 0.001; },
                  [](int i) { return i % 10 == 0 ? QVariant("nota") : QVariant(); });
    }
    VisoresRec visores;
    EntornoInforme e;
    QStringList hojas;
};

std::unique_ptr<Plant> bitacoras, defectos;
Plant& Bitacoras() {
    if (!bitacoras) bitacoras = std::make_unique<Plant>(20, 2, 5000);
    return *bitacoras;
}

void LecturaPlana(Plant& p) {
    for (const QString& hoja : p.hojas) {
        ado::Connection h;
        h.Open(ConnStr(p.c, kJet4, hoja));
        ado::Recordset rs;
        rs.Open("SELECT * FROM Datos WHERE FECHA >= ? AND FECHA <= ? ORDER BY FECHA, N", h, {p.e.Desde, p.e.Hasta});
        const int n = rs.FieldCount();
        for (; !rs.Eof(); rs.MoveNext())
            for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(rs.Value(i));
    }
}

// One plain read of every row, each of its values fetched: the logbook's baseline.
void BM_LecturaPlana(benchmark::State& st) {
    Plant& p = Bitacoras();
    for (auto _ : st) LecturaPlana(p);
}
BENCHMARK(BM_LecturaPlana)->Unit(benchmark::kMillisecond);

void BM_Bitacoras(benchmark::State& st) {
    Plant& p = Bitacoras();
    // The choices of an unattended run: samples with a logbook text and bad samples.
    OpcionesBitaco o;
    o.Incluir = {true, true, false, false};
    o.Lang = &p.lang;
    o.CnxConf = &p.conf;
    // Each report is followed by one plain read of the same rows (not timed by the benchmark),
    // so that both see the same load of the machine; the ratio is that of their sums.
    double informe = 0, lectura = 0;
    int hojas = 0;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        InformeBitaco inf(o);
        const ResultadoInforme r = HazInforme(p.e, inf);
        informe += t.nsecsElapsed() / 1e9;
        hojas = r.Hojas;
        p.e.RutaAnterior = r.Ruta;
        st.PauseTiming();
        t.restart();
        LecturaPlana(p);
        lectura += t.nsecsElapsed() / 1e9;
        st.ResumeTiming();
    }
    st.counters["hojas"] = hojas;
    st.counters["veces"] = informe / std::max(1e-9, lectura);
}
BENCHMARK(BM_Bitacoras)->Unit(benchmark::kMillisecond);

// The defects report at n and 2n samples a sheet.
double Defectos(int filas) {
    if (!defectos) defectos = std::make_unique<Plant>(1000, 50, filas);
    else defectos->Filas(filas);
    Plant& p = *defectos;
    OpcionesDefect o;
    o.Lang = &p.lang;
    o.CnxConf = &p.conf;
    InformeDefect inf(o);
    QElapsedTimer t;
    t.start();
    const ResultadoInforme r = HazInforme(p.e, inf);
    p.e.RutaAnterior = r.Ruta;
    return t.nsecsElapsed() / 1e9;
}

void BM_DefectosDobleFilas(benchmark::State& st) {
    double n = 0, dos = 0;
    for (auto _ : st) {
        n = Defectos(int(st.range(0)));
        dos = Defectos(int(2 * st.range(0)));
    }
    st.counters["veces"] = dos / std::max(1e-9, n);
}
BENCHMARK(BM_DefectosDobleFilas)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kstr::banco::CorreBancos(argc, argv, [] {
        bitacoras.reset();
        defectos.reset();
    });
}
