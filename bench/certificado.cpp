// A text certificate whose repeat line holds 6 codes over 100,000 records of a sheet file,
// against one plain read of the same fields of those rows in the same run. Targets: within 3
// times the plain read, and linear (twice the records within 2.2 times).
#include "bench/Banco.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "reports/CertiProc.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kstr;

namespace {

QTemporaryDir& Dir() {
    static QTemporaryDir d;
    return d;
}

QString Cadena(const QString& ruta) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ruta + ";Jet OLEDB:Database Password=;";
}

// A sheet file of `filas` rows, made once per size.
QString Archivo(int filas) {
    const QString r = Dir().path() + QString("/hoja%1.mdb").arg(filas);
    if (QFile::exists(r)) return r;
    ado::CreaBaseArchivo(r, "");
    ado::Connection c;
    c.Open(Cadena(r));
    c.Execute("CREATE TABLE HOJA (N INTEGER PRIMARY KEY, FECHA DATETIME NOT NULL, TURNO SMALLINT, OPERADOR TEXT(10), "
              "DIAM DOUBLE, LARGO DOUBLE)");
    c.BeginTrans();
    const QDateTime t0(QDate(2024, 1, 1), QTime(0, 0));
    for (int i = 1; i <= filas; ++i)
        c.Execute("INSERT INTO HOJA VALUES (?, ?, ?, ?, ?, ?)",
                  {i, t0.addSecs(qint64(i) * 60), 1 + i % 3, i % 2 ? "ANA" : "LUIS", 10.0 + i % 7 * 0.01, 50.0 - i % 5 * 0.1});
    c.CommitTrans();
    return r;
}

EstadoHoja Hoja() {
    EstadoHoja h;
    for (const char* k : {"DIAM", "LARGO"}) {
        ColCarac c;
        c.Clave = k, c.Anali = "V", c.Ancho = 1, c.FmtDato = "##0.000";
        h.Columnas.push_back(c);
    }
    return h;
}

void BM_LecturaSimple(benchmark::State& st) {
    ado::Connection c;
    c.Open(Cadena(Archivo(int(st.range(0)))));
    for (auto _ : st) {
        ado::Recordset rs;
        rs.Open("SELECT * FROM HOJA ORDER BY N", c);
        double s = 0;
        for (; !rs.Eof(); rs.MoveNext())
            s += rs.Value(0).toDouble() + rs.Value(4).toDouble() + rs.Value(5).toDouble() +
                 double(rs.Value(1).toDateTime().time().second() + rs.Value(3).toString().size());
        benchmark::DoNotOptimize(s);
    }
    st.counters["filas"] = double(st.range(0));
}

void BM_Certificado(benchmark::State& st) {
    ado::Connection c;
    c.Open(Cadena(Archivo(int(st.range(0)))));
    const EstadoHoja h = Hoja();
    const QStringList plantilla{"0", "Certificado @CP", "[REPEAT", "@-4  @-3       @-2     @00   @01      @02"};
    for (auto _ : st) {
        ado::Recordset rs;
        rs.Open("SELECT * FROM HOJA ORDER BY N", c);
        cert::FuenteCert f;
        f.Columnas.resize(3);
        for (int k = 1; k <= 2; ++k) f.Columnas[size_t(k)].Col = h.Columnas[size_t(k)];
        cert::RegistrosRecordset regs(rs, h);
        f.Registros = &regs;
        const cert::ResultadoCert r = cert::CertiProc(plantilla, f);
        if (r.Lineas.size() != st.range(0) + 1) st.SkipWithError("wrong number of lines");
        benchmark::DoNotOptimize(r.Lineas.size());
    }
    st.counters["filas"] = double(st.range(0));
}

BENCHMARK(BM_LecturaSimple)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Certificado)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return banco::CorreBancos(argc, argv); }
