// The Brevia profile's label write: a new label's three rows into a sheet of 100,000 rows,
// against a plain SELECT of the same label condition on the same sheet (the target: the write
// within 2 times the SELECT).
#include "acquisition/station/Brevia.h"
#include "acquisition/station/VatLee.h"
#include "bench/Banco.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kstr;

namespace {

constexpr int kFilas = 100000;

class Mudo : public Reproductor {
public:
    void Cierra() override {}
    void Abre(const QString&) override {}
    void Toca() override {}
};

QString Tarima(int i) { return QString("L2 %1 0311").arg(i, 6, 10, QChar('0')); }

struct Planta {
    Planta() : ctx(ui) {
        raiz = dir.path() + "/";
        ctx.Dir.DirPrograma = raiz;
        ctx.Cnx.TipoCnx = kJet4;
        ctx.Cnx.DirConf = ctx.Cnx.DirDatos = raiz;
        ctx.Turnos.Filas = {{"1", 2400, "24:00"}};
        ctx.EnArranque = false;
        QDir().mkpath(raiz + "F1/M1");
        hoja = raiz + "F1/M1/P1.MDB";
        CreaModeloHoja(hoja);
        ado::Connection h;
        h.Open(ConnStr(ConexionRec{}, kJet4, hoja));
        for (const char* c : {"[DIAM] DOUBLE", "[TARIMA] TEXT(14)", "[CODIGO] TEXT(30)", "[CADUC] TEXT(14)"})
            h.Execute(QString("ALTER TABLE Datos ADD ") + c);
        h.BeginTrans();
        const QDateTime t0(QDate(2025, 1, 1), QTime(0, 0));
        // Labels of three rows each.
        for (int i = 0; i < kFilas; ++i)
            h.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR, DIAM, TARIMA, CODIGO, CADUC) VALUES "
                      "(?, 1, 'ANA', ?, ?, 'SAP100', '031126')",
                      {t0.addSecs(i * 60), 10.0 + i % 7, Tarima(i / 3)});
        h.CommitTrans();
        brevia.PasoMaquina = {{"M1", "F1", 3}};
    }
    CondicionEtiqueta Condicion(const QString& tarima) const {
        return {{{"TARIMA", tarima}, {"CODIGO", "SAP100"}, {"CADUC", "031126"}}};
    }

    QTemporaryDir dir;
    QString raiz, hoja;
    InteraccionGuion ui;
    TavContexto ctx;
    std::array<PuertoSerie*, MAXPUERTO + 1> comm{};
    std::array<ClienteTcp*, MAXPUERTO + 1> socket{};
    VatLee lee{ctx, comm, socket};
    Mudo mudo;
    Brevia brevia{ctx, lee, mudo};
};

Planta& LaPlanta() {
    static Planta p;
    return p;
}

void BM_EscrituraEtiqueta(benchmark::State& st) {
    Planta& p = LaPlanta();
    long cuenta = 0;
    static int n = 0;   // every label new, across the runs
    for (auto _ : st) {
        // A label not yet in the sheet: its rows are looked for, then three are added.
        EscrituraBrevia w{"F1", "M1", "P1", {}, {}, "ANA", "DIAM", "12.5", {"TARIMA", "CODIGO", "CADUC"}, {}, 60};
        w.ValorA = {"N" + QString::number(n++), "SAP100", "031126"};
        QString bitaco;
        int code = 0;
        p.brevia.GrabaKSTRBrevia(w, bitaco, p.Condicion(w.ValorA[0]), code, cuenta);
        if (code != 0) st.SkipWithError(qPrintable(p.ui.Textos().join(" | ")));
    }
    st.counters["filas"] = double(cuenta);
}

void BM_SelectEtiqueta(benchmark::State& st) {
    Planta& p = LaPlanta();
    int n = 0;
    for (auto _ : st) {
        ado::Connection c;
        c.Open(ConnStr(ConexionRec{}, kJet4, p.hoja));
        ado::Recordset rs;
        rs.Open("SELECT N, BITACORA, [DIAM] FROM [Datos] WHERE [TARIMA] = ? AND [CODIGO] = ? AND [CADUC] = ? "
                "ORDER BY N DESC",
                c, {"S" + QString::number(n++), "SAP100", "031126"});
        long filas = 0;
        for (; !rs.Eof(); rs.MoveNext()) ++filas;
        benchmark::DoNotOptimize(filas);
    }
}

BENCHMARK(BM_SelectEtiqueta)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EscrituraEtiqueta)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return banco::CorreBancos(argc, argv, [] {});
}
