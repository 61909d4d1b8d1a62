// The repair tool's data-sheet actions on one sheet of 10,000 to 100,000 rows, in the same run
// as the plain work they stand on: the repair (backup, compaction, rebuild, renumbering,
// second compaction) against one attached copy of the sheet's three tables into a new file
// plus one compaction of the layer, and the cut of half of the rows against one file copy
// plus one plain DELETE of those rows.
#include "bench/Banco.h"
#include "bench/RemendoBanco.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"
#include "repair/RepairProc.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace kstr;

namespace {

const QDate kCorte(2011, 3, 5);

using banco::Cadena;
using banco::Carpeta;
QString Hoja() { return Carpeta() + "Datos/F1/M1/P1.MDB"; }

// The sheet of `filas` rows (half before the cut day), made once per size.
QString Original(int filas) {
    const QString r = Carpeta() + "original" + QString::number(filas) + ".mdb";
    if (QFileInfo::exists(r)) return r;
    CreaModeloHoja(r);
    ado::Connection c;
    c.Open(Cadena(r));
    c.Execute("ALTER TABLE Datos ADD COLUMN [DIAM] DOUBLE");
    c.Execute(SentenciaCreaLog(kJet4, "[Log]"));
    c.Execute("CREATE TABLE Audit (FECHA DATETIME, TURNO SMALLINT, OPERADOR VARCHAR(10), DIAM DOUBLE, N INTEGER)");
    c.BeginTrans();
    for (int i = 0; i < filas; ++i) {
        const QDateTime f(kCorte.addDays(i % 2 ? -1 - i % 300 : i % 300), QTime(8, i % 60));
        c.Execute("INSERT INTO Datos (N, FECHA, TURNO, OPERADOR, DIAM) VALUES (?, ?, 1, 'ANA', ?)", {filas * 2 - i, f, i * 0.5});
        if (i % 10 == 0) c.Execute("INSERT INTO Log (FECHA, USUARIO, ACCION) VALUES (?, 'ANA', 'x')", {f});
    }
    c.CommitTrans();
    return r;
}

// Puts a fresh copy of the sheet in place and removes what a run left.
void Prepara(int filas) {
    QDir(Carpeta() + "Datos").removeRecursively();
    QDir().mkpath(Carpeta() + "Datos/F1/M1");
    QFile::copy(Original(filas), Hoja());
}

struct Herramienta {
    InteraccionGuion ui;
    ReparaContexto ctx{ui};
    RepairProc proc{ctx};
    Herramienta() {
        ctx.DirPrograma = Carpeta();
        ctx.Cnx.TipoCnx = kJet4;
        ctx.Cnx.DirConf = Carpeta();
        ctx.Cnx.DirDatos = Carpeta() + "Datos/";
        ctx.ListaFormatos = {"F1"};
        ctx.ListaMaquinas = {"M1"};
        ctx.ListaProductos = {"P1"};
        if (!QFileInfo::exists(ctx.RutaConf())) CreaBaseConfiguracion(ctx.RutaConf(), QString());
        ado::Connection c;
        c.Open(Cadena(ctx.RutaConf()));
        if (c.Execute("UPDATE FRM SET FRMDESC1 = 'x' WHERE FRMCLAVE = 'F1'") == 0) {
            c.Execute("INSERT INTO FRM (FRMCLAVE, FRMDESC1) VALUES ('F1', 'x')");
            c.Execute("INSERT INTO FXP (FXPFORMA, FXPPRODU) VALUES ('F1', 'P1')");
            c.Execute("INSERT INTO PXM (PXMPRODU, PXMMAQUI) VALUES ('P1', 'M1')");
        }
    }
    void Click(benchmark::State& st, int accion) {
        ui.Limpia();
        if (accion == 1) {
            ui.Escribe("2011-03-05");
            ui.Responde(Respuesta::Yes);
        }
        if (proc.cmdMttoHD_Click(accion, {}) != 1) st.SkipWithError(ui.Textos().join(" | ").toStdString().c_str());
    }
};

void Reparacion(benchmark::State& st) {
    Herramienta h;
    for (auto _ : st) {
        st.PauseTiming();
        Prepara(int(st.range(0)));
        st.ResumeTiming();
        h.Click(st, 0);
    }
    st.SetComplexityN(st.range(0));
}

void CopiaTablasYCompacta(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        Prepara(int(st.range(0)));
        st.ResumeTiming();
        const QString nueva = Carpeta() + "Datos/F1/M1/nueva.MDB";
        sqlite3* db = nullptr;
        sqlite3_open(nueva.toUtf8().constData(), &db);
        sqlite3_exec(db, ("ATTACH DATABASE '" + Hoja().toStdString() + "' AS viejo").c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const char* t : {"Datos", "Log", "Audit"})
            sqlite3_exec(db, (std::string("CREATE TABLE main.") + t + " AS SELECT * FROM viejo." + t).c_str(), nullptr,
                         nullptr, nullptr);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) st.SkipWithError("COMMIT");
        sqlite3_close(db);
        ado::CompactaArchivo(nueva, QString(), QString());
    }
    st.SetComplexityN(st.range(0));
}

void Corte(benchmark::State& st) {
    Herramienta h;
    for (auto _ : st) {
        st.PauseTiming();
        Prepara(int(st.range(0)));
        st.ResumeTiming();
        h.Click(st, 1);
    }
    st.SetComplexityN(st.range(0));
}

void CopiaYBorra(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        Prepara(int(st.range(0)));
        st.ResumeTiming();
        QFile::copy(Hoja(), Carpeta() + "Datos/copia.MDB");
        ado::Connection c;
        c.Open(Cadena(Hoja()));
        c.BeginTrans();
        for (const char* t : {"Datos", "Log", "Audit"})
            c.Execute(QString("DELETE FROM ") + t + " WHERE FECHA < ?", {QDateTime(kCorte, QTime(0, 0))});
        c.CommitTrans();
    }
    st.SetComplexityN(st.range(0));
}

BENCHMARK(Reparacion)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(CopiaTablasYCompacta)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(Corte)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(CopiaYBorra)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

int main(int argc, char** argv) { return banco::CorreBancos(argc, argv); }
