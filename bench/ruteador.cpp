// The reload of a router's channel grid (TavDirec.ZUL read, the database opened and its
// router tables checked, the joined channels read and cloned) on 500 channels, against one
// plain read of the same joined rows (a connection opened, the query read through; the
// target: at most 2 times as long).
#include "bench/Banco.h"
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "routers/TavRuteadorProc.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace kstr;

namespace {

QTemporaryDir& Dir() {
    static QTemporaryDir d;
    return d;
}

// A plant folder whose acquisition configuration database holds 500 Excel channels.
QString Planta() {
    const QString dir = Dir().path() + "/";
    const QString ruta = dir + "TavConf2012.mdb";
    if (QFile::exists(ruta)) return dir;
    QDir().mkpath(dir + "ZUL");
    GrabaArchivo(dir + "ZUL/TavDirec.ZUL", A1252(ruta + "\r\n"));
    CreaBaseAdquisicion(ruta, QString());
    ado::Connection c;
    c.Open(ConnStr(ConexionRec{}, kJet4, ruta));
    c.BeginTrans();
    for (int p = 1; p <= 500; ++p)
        c.Execute("INSERT INTO XLSCONFI VALUES (?, ?, 'C:/Planta/Lecturas.xlsx', 'Hoja1', ?, 'E1', 'M1', 'P1', 'F1', "
                  "'DIAM', 'ADMIN', ?, 0)",
                  {p, "Canal " + QString::number(p), "B" + QString::number(p), p % 11});
    c.CommitTrans();
    return dir;
}

double Segundos(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void ReiniciaCanales(benchmark::State& st) {
    InteraccionGuion ui;
    RuteadorContexto ctx(ui, TipoRuteador::Excel);
    ctx.Dir.DirPrograma = Planta();
    ctx.Dir.DirParam = ctx.Dir.DirPrograma + "ZUL/";
    ctx.EnArranque = false;
    TavRuteadorProc proc(ctx);
    const QString cadena = ConnStr(ConexionRec{}, kJet4, ctx.Dir.DirPrograma + "TavConf2012.mdb");
    double llana = 0, reinicia = 0;
    long filas = 0;
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        {
            ado::Connection c;
            c.Open(cadena);
            ado::Recordset rs;
            rs.Open(ConsultaCanales(ctx.Datos), c);
            for (; !rs.Eof(); rs.MoveNext()) benchmark::DoNotOptimize(rs.Value(0));
        }
        llana += Segundos(t0);
        t0 = std::chrono::steady_clock::now();
        if (!proc.Reinicia()) st.SkipWithError("the load failed");
        reinicia += Segundos(t0);
        filas = proc.RsConfig()->RecordCount();
    }
    if (filas != 500) st.SkipWithError("not every channel was read");
    st.counters["veces"] = reinicia / llana;   // target: at most 2
}

}  // namespace

BENCHMARK(ReiniciaCanales)->Unit(benchmark::kMillisecond)->Iterations(20);
int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
