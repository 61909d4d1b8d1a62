// Recalculating 100,000 rows of a sheet with five calculated columns (a horizontal sum, a
// vertical average, a condition, a counter and a plain expression) against one plain pass
// that reads the same rows and writes one value into each. The target: the recalculation
// costs at most five plain passes (the counter "veces" of the recalculation).
#include "bench/Banco.h"
#include "core/db/Esquema.h"
#include "core/sheet/Formulas.h"
#include "core/sheet/HojaDatos.h"
#include "core/sheet/Recalculo.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kstr;

namespace {

constexpr int kFilas = 100000;

struct Banco {
    Banco() {
        ruta = dir.path() + "/P1.mdb";
        CreaModeloHoja(ruta);
        cnx.Open(ConnStr(ConexionRec{}, kJet4, ruta));
        const std::pair<const char*, const char*> cols[] = {{"A", ""},           {"B", ""},       {"S", "SUM(@A,@B)"},
                                                            {"P", "AVGV(@A,5)"}, {"I", "IIF(@A>10,1,0)"},
                                                            {"K", "INC(1)"},     {"E", "@A*2+@B/4"}};
        for (const auto& [clave, formula] : cols) {
            cnx.Execute(QString("ALTER TABLE Datos ADD [%1] DOUBLE").arg(clave));
            ColCarac c;
            c.Clave = clave, c.Anali = "V", c.Formu = formula, c.Captura = c.Formu.isEmpty() ? "M" : "C";
            c.Decim = 3, c.FmtDato = "##0.000", c.LimInfC = -9999999, c.LimSupC = 9999999;
            h.Columnas.push_back(c);
        }
        h.HojaDatos = "Datos";
        h.CamposHoja = CamposHojaDe(kJet4, h);
        CompilaFormulas(h, ui, lang);
        cnx.BeginTrans();
        const QDateTime inicio(QDate(2024, 1, 1), QTime(0, 0));
        for (int i = 1; i <= kFilas; ++i)
            cnx.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, A, B) VALUES (?, 1, 'ANA', 0, ?, ?)",
                        {inicio.addSecs(60 * i), double(i % 23), double(i % 7)});
        cnx.CommitTrans();
        e.ui = &ui, e.Lang = &lang, e.Cnx = &c, e.Usuario = "ANA";
    }
    // Reads every row and writes one value into each, in one transaction.
    void PasadaSimple(int vuelta) {
        cnx.BeginTrans();
        ado::Recordset rs;
        rs.Open("SELECT " + h.CamposHoja + " FROM Datos ORDER BY FECHA, N", cnx);
        rs.MoveLast();
        rs.MoveFirst();
        for (; !rs.Eof(); rs.MoveNext()) {
            const double x = rs.Value(6).toDouble() + vuelta;
            cnx.Execute("UPDATE Datos SET [S]=? WHERE N=?", {x, rs.Value(0)});
        }
        rs.Close();
        cnx.CommitTrans();
    }

    QTemporaryDir dir;
    QString ruta;
    ado::Connection cnx;
    EstadoHoja h;
    InteraccionGuion ui;
    TablaIdioma lang;
    ConexionRec c;
    EntornoHoja e;
};

Banco& Hoja() {
    static Banco b;
    return b;
}

void BM_PasadaSimple(benchmark::State& state) {
    Banco& b = Hoja();
    int vuelta = 0;
    for (auto _ : state) b.PasadaSimple(++vuelta);
}

void BM_Recalculo(benchmark::State& state) {
    Banco& b = Hoja();
    const std::vector<int> columnas{3, 4, 5, 6, 7};
    // The fastest of three plain passes on the same rows, measured before the runs for the ratio.
    double simple = 1e9;
    for (int k = 0; k < 3; ++k) {
        QElapsedTimer reloj;
        reloj.start();
        b.PasadaSimple(1000 + k);
        simple = std::min(simple, reloj.nsecsElapsed() / 1e9);
    }
    double segundos = 0;
    long vueltas = 0;
    for (auto _ : state) {
        // New typed values, so that every calculated value changes.
        state.PauseTiming();
        b.cnx.Execute("UPDATE Datos SET A = A + 1");
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const ResultadoRecalculo r = RecalculaRango(b.cnx, b.h, columnas, 1, kFilas, OpcionesFormula{}, b.e);
        segundos += t.nsecsElapsed() / 1e9;
        ++vueltas;
        benchmark::DoNotOptimize(r.celdas);
        if (r.filas != kFilas) state.SkipWithError("not every row was recalculated");
    }
    state.counters["veces"] = segundos / double(vueltas) / simple;
}

}  // namespace

BENCHMARK(BM_PasadaSimple)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Recalculo)->Unit(benchmark::kMillisecond)->Iterations(3);
int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
