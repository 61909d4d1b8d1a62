// The migration from a server back to Jet files: 10,000 and 100,000 server sample rows (over
// unixODBC with the SQLite driver) brought into a new sheet file, against one plain read of
// the same rows through the same kind of connection and one bound insert each into a sheet
// with the same columns, in one transaction, in the same pass (target: at most 1.5 times as
// long); the cost per row at both sizes within 1.3 times.
#include "bench/Banco.h"
#include "bench/MigraBanco.h"
#include "converter/schema/ConexionesKvert.h"
#include "converter/schema/ExportaSQLaMDB.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace kstr;

namespace {

using banco::Segundos;

QTemporaryDir& Dir() { return banco::DirMigracion(); }

// The server's configuration catalog (F1 with PESO and LOTE on P1/M1) and its data catalog
// with `n` samples, made once per size in a folder of their own; answers the folder.
QString Servidor(int n) {
    const QString dir = Dir().path() + "/srv" + QString::number(n);
    if (QFileInfo::exists(dir)) return dir;
    QDir().mkpath(dir);
    CreaBaseConfiguracion(dir + "/KSTR2012", QString());
    ado::Connection conf;
    conf.Open(ConnStrJET(dir + "/KSTR2012", QString()));
    conf.Execute("INSERT INTO CAR (CARCLAVE) VALUES ('PESO'), ('LOTE')");
    conf.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI) VALUES ('M1', 'P1', 'PESO', 'V')");
    conf.Execute("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES ('F1', 'PESO', 1, 1), ('F1', 'LOTE', 2, 2)");
    ado::CreaBaseArchivo(dir + "/KSTR2012DATA", QString());
    ado::Connection d;
    d.Open(ConnStrJET(dir + "/KSTR2012DATA", QString()));
    d.Execute("CREATE TABLE [Datos_F1_M1_P1] ([N] INTEGER PRIMARY KEY, [FECHA] DATETIME NOT NULL, [TURNO] SMALLINT NOT NULL, "
              "[OPERADOR] NVARCHAR(10) NOT NULL, [BITACORA] NVARCHAR(2000), [FLAGS] SMALLINT, [PESO] FLOAT, [LOTE] NVARCHAR(14))");
    d.BeginTrans();
    for (int i = 0; i < n; ++i)
        d.Execute("INSERT INTO [Datos_F1_M1_P1] VALUES (?, ?, 1, 'OP', NULL, 0, ?, ?)",
                  {i + 1, banco::FechaMuestra(i), banco::PesoMuestra(i), banco::LoteMuestra(i)});
    d.CommitTrans();
    return dir;
}

// The same rows read through the server connection and inserted, one bound insert each, in
// one transaction into a sheet with the same columns.
double CopiaPlana(ado::Connection& datos, const QString& destino) {
    ado::Connection c;
    banco::HojaPesoLote(destino, c);
    const auto t0 = std::chrono::steady_clock::now();
    c.BeginTrans();
    ado::Recordset rs;
    for (rs.Open("Select * from [Datos_F1_M1_P1]", datos); !rs.Eof(); rs.MoveNext())
        c.Execute("INSERT INTO [Datos] ([FECHA], [TURNO], [OPERADOR], [BITACORA], [FLAGS], [PESO], [LOTE]) VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {rs.Value(1), rs.Value(2), rs.Value(3), rs.Value(4), rs.Value(5), rs.Value(6), rs.Value(7)});
    c.CommitTrans();
    return Segundos(t0);
}

void HojaDelServidor(benchmark::State& st) {
    const int n = int(st.range(0));
    const QString srv = Servidor(n);
    // The SQLite driver serves as the server: the folder named as the server holds its catalogs.
    ado::DefineControladorOdbc(ado::Proveedor::SqlServer, "SQLite3");
    InteraccionGuion ui;
    const QString local = Dir().path() + "/local" + QString::number(n) + "/";
    QDir().mkpath(local);
    const ReporteKvert reporte(local);
    PaginaMigracion pg;
    pg.dirPrograma = local;
    pg.txtMDBRuta = local;
    pg.cboProvider = "SQLSERVER";
    pg.servidor = {srv, "kestrion", ""};
    pg.txtSQLCatalog = "KSTR2012";
    pg.txtFormato = "F1", pg.txtMaquina = "M1", pg.txtProceso = "P1";
    ProgresoGuardado progreso;
    EstadoSQLaMDB e(pg, progreso, reporte, ui);
    ado::Connection datos;
    e.cnConfSQL.Open(ConnStrSQL("SQLSERVER", pg.servidor, "KSTR2012", ui));
    datos.Open(ConnStrSQL("SQLSERVER", pg.servidor, "KSTR2012DATA", ui));
    e.CamposFormato.resize(3);
    e.CamposFormato[1].Clave = "PESO", e.CamposFormato[1].Largo = 9;
    e.CamposFormato[2].Clave = "LOTE", e.CamposFormato[2].Largo = 14;
    const QString hoja = local + "F1/M1/P1.mdb";
    double plano = 0, migra = 0;
    for (auto _ : st) {
        st.PauseTiming();
        plano += CopiaPlana(datos, local + "plano.mdb");
        banco::BorraBase(hoja);
        st.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        if (!ExportarSQLaMDB("DATOS", e)) st.SkipWithError("the sheet was not made");
        migra += Segundos(t0);
    }
    banco::CuentaMigracion(st, migra, plano, n);
}

}  // namespace

BENCHMARK(HojaDelServidor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
