// The upgrade of a 2008 database (kept as a file of the embedded engine) with 5,000 and 50,000
// CXP and as many ESP rows into an empty 2012 database, against one plain bound copy of the
// same CXP and ESP rows into a fresh copy of the same database in the same pass (target: at
// most 2 times as long), and the cost per row at both sizes (target: within 1.3 times).
#include "bench/Banco.h"
#include "bench/ConversionBanco.h"
#include "converter/legacy/FuenteLegado.h"
#include "converter/legacy/KvertMdb.h"
#include "converter/schema/ConexionesKvert.h"
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"

#include <QFile>
#include <benchmark/benchmark.h>

using namespace kstr;

namespace {

const QString kClave = banco::kClaveConversion;

// The old database of `n` CXP and ESP rows, made once (every table of the catalog, 20
// characteristics over n / 20 products).
QString Vieja(int n) {
    const QString ruta = banco::DirConversion().path() + "/KSTR2008_" + QString::number(n) + ".MDB";
    if (QFile::exists(ruta)) return ruta;
    ado::CreaBaseArchivo(ruta, kClave);
    ado::Connection c;
    c.Open(ConnStrJET(ruta, kClave));
    for (const auto& t : EsquemaConfiguracion()) c.Execute(SentenciaCreacion(kJet4, t));
    c.BeginTrans();
    c.Execute("INSERT INTO USU (USUCLAVE, USUCONTR) VALUES ('JUAN', '')");
    for (int i = 0; i < n; ++i) {
        const QString p = "P" + QString::number(i / 20), k = "C" + QString::number(i % 20);
        c.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPLINFE, CXPLSUPE) VALUES ('M1', ?, ?, ?, ?)",
                  {p, k, double(i % 3), 4.0});
        c.Execute("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLSUPE) VALUES ('M1', ?, ?,"
                  " '2007-01-01 00:00:00', 1, 2)",
                  {p, k});
    }
    c.CommitTrans();
    return ruta;
}

// The CXP and ESP rows of the old database as one plain bound insert each, every column, in
// one transaction.
void CopiaPlana(const QString& vieja, const QString& destino) {
    auto f = AbreFuenteLegado(vieja, kClave);
    ado::Connection c;
    c.Open(ConnStrJET(destino, kClave));
    c.BeginTrans();
    for (const QString t : {"CXP", "ESP"}) {
        QStringList cols, marcas;
        for (const auto& x : f->Columnas(t)) {
            cols << x.nombre;
            marcas << "?";
        }
        const QString sql = "INSERT INTO [" + t + "] ([" + cols.join("], [") + "]) VALUES (" + marcas.join(", ") + ")";
        f->Filas(t, [&](const QVariantList& v) { c.Execute(sql, v); });
    }
    c.CommitTrans();
}

void Conversion2008(benchmark::State& st) {
    const int n = int(st.range(0));
    const QString vieja = Vieja(n);
    // targets: "veces" at most 2; "us_por_fila" at 5,000 and 50,000 within 1.3 of each other
    banco::MideContraCopiaPlana(
        st, 2.0 * n, [&](const QString& destino) { CopiaPlana(vieja, destino); },
        [&](EntradaKvert& e) {
            e.txtVerAnt = vieja;
            e.VersionAnterior = 2008;
            return Kvert01_08a12(e);
        });
}

}  // namespace

BENCHMARK(Conversion2008)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(2);
int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
