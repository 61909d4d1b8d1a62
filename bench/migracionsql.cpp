// Page "MDB <--> SQL": one sheet of 10,000 and 100,000 samples migrated to a server over ODBC
// (the SQLite driver standing in for it) against one plain bound copy of the same rows through
// the same kind of connection into a table of the same definition and index, in one
// transaction, in the same pass (target: at most 1.5 times as long); the cost
// per row at both sizes within 1.3 times.
#include "bench/Banco.h"
#include "bench/MigraBanco.h"
#include "converter/schema/ConexionesKvert.h"
#include "converter/schema/MigraMDBaSQL.h"
#include "platform/ado/Connection.h"
#include "platform/ado/DialectoServidor.h"
#include "platform/ado/Recordset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace kstr;

namespace {

const QString kClave = "BANCO";

using banco::Segundos;

QTemporaryDir& Dir() { return banco::DirMigracion(); }
QString Servidor() { return Dir().path() + "/servidor"; }

QString Cadena(const QString& catalogo) {
    return "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=" + Servidor() +
           ";User ID=kestrion;Password=pw;Initial Catalog=" + catalogo + ";";
}

// An empty catalog file on the stand-in server.
void CatalogoVacio(const QString& catalogo) {
    const QString r = Servidor() + "/" + catalogo;
    banco::BorraBase(r);
    QFile f(r);
    f.open(QIODevice::WriteOnly);
}

// The sheet F<n>/M1/P1.mdb of `n` samples with a number and a text column, made once.
QString Hoja(int n) {
    const QString f = "F" + QString::number(n);
    const QString ruta = Dir().path() + "/" + f + "/M1/P1.mdb";
    if (QFile::exists(ruta)) return f;
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    ado::CreaBaseArchivo(ruta, kClave);
    ado::Connection c;
    c.Open(ConnStrJET(ruta, kClave));
    c.Execute("CREATE TABLE [Datos] ([N] INTEGER PRIMARY KEY AUTOINCREMENT, [FECHA] DATETIME NOT NULL, [TURNO] SMALLINT "
              "NOT NULL, [OPERADOR] TEXT(10) NOT NULL, [BITACORA] MEMO, [FLAGS] SMALLINT, [PESO] DOUBLE, [LOTE] TEXT(14))");
    c.BeginTrans();
    for (int i = 0; i < n; ++i)
        c.Execute("INSERT INTO [Datos] ([FECHA], [TURNO], [OPERADOR], [BITACORA], [FLAGS], [PESO], [LOTE]) VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {banco::FechaMuestra(i), 1 + i % 3, "OP", QVariant(), 0, banco::PesoMuestra(i), banco::LoteMuestra(i)});
    c.CommitTrans();
    return f;
}

// The same rows read from the sheet and inserted one bound statement each.
double CopiaPlana(const QString& formato) {
    CatalogoVacio("PLANO");
    ado::Connection jet, srv;
    jet.Open(ConnStrJET(Dir().path() + "/" + formato + "/M1/P1.mdb", kClave));
    srv.Open(Cadena("PLANO"));
    srv.Execute("CREATE TABLE [Datos_P] ([N] INT IDENTITY PRIMARY KEY CLUSTERED, [FECHA] DATETIME NOT NULL, [TURNO] "
                "SMALLINT NOT NULL, [OPERADOR] NVARCHAR(10) NOT NULL, [BITACORA] NVARCHAR(2000), [FLAGS] SMALLINT, [PESO] "
                "FLOAT, [LOTE] NVARCHAR(14))");
    srv.Execute("CREATE INDEX FECHA_N ON [Datos_P] ([FECHA], [N])");
    const auto t0 = std::chrono::steady_clock::now();
    ado::Recordset rs;
    rs.Open("Select * from [Datos] order by Fecha,N", jet);
    srv.BeginTrans();
    for (; !rs.Eof(); rs.MoveNext()) {
        QVariantList v;
        for (int i = 1; i < rs.FieldCount(); ++i) v << rs.Value(i);
        srv.Execute("INSERT INTO [Datos_P] ([FECHA],[TURNO],[OPERADOR],[BITACORA],[FLAGS],[PESO],[LOTE]) Values (?,?,?,?,?,?,?)", v);
    }
    srv.CommitTrans();
    return Segundos(t0);
}

void Migra(benchmark::State& st) {
    const int n = int(st.range(0));
    QDir().mkpath(Servidor());
    ado::DefineControladorOdbc(ado::Proveedor::SqlServer, "SQLite3");
    const QString formato = Hoja(n);
    InteraccionGuion ui;
    const ReporteKvert reporte(Dir().path() + "/");
    ProgresoGuardado progreso;
    PaginaMigracion p;
    p.dirPrograma = Dir().path() + "/";
    p.txtMDBRuta = Dir().path() + "/";
    p.txtMDBPass = kClave;
    p.cboProvider = kProveedorSqlServer;
    p.servidor = {Servidor(), "kestrion", "pw"};
    p.txtSQLCatalog = "KSTR2012";
    p.txtFecha = "yyyymmdd hh:mm:ss";
    p.FiltroFechas = FiltroFechasMDB(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
    p.txtFormato = formato, p.txtMaquina = "M1", p.txtProceso = "P1";
    double plano = 0, migra = 0;
    for (auto _ : st) {
        st.PauseTiming();
        plano += CopiaPlana(formato);
        CatalogoVacio("KSTR2012DATA");
        CorridaMDBaSQL r;
        st.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        ExportarMDBaSQL("DATOS", QDateTime(QDate(2000, 1, 1), QTime(0, 0)), {}, p, r, progreso, reporte, ui);
        migra += Segundos(t0);
        if (progreso.registros != QString::number(n)) st.SkipWithError("migration incomplete");
    }
    banco::CuentaMigracion(st, migra, plano, n);
    ado::DefineControladorOdbc(ado::Proveedor::SqlServer, "");
}

}  // namespace

BENCHMARK(Migra)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
