// The repair tool's actions on a configuration database with 100,000 CXP rows, in the same
// run as the plain work they stand on: button 1 (backup and compaction) against one file copy
// plus one compaction of the layer, and button 3 (rebuild) against one attached
// INSERT ... SELECT of the sixteen tables into a copy of the empty template.
#include "bench/Banco.h"
#include "bench/RemendoBanco.h"
#include "core/db/Esquema.h"
#include "core/db/PlantaEjemplo.h"
#include "platform/ado/Connection.h"
#include "repair/RepairProc.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace kstr;

namespace {

constexpr int kFilasCxp = 100000;

using banco::Cadena;
using banco::Carpeta;

// The catalog to work on, made once and copied into place before each run.
const QString& Original() {
    static const QString ruta = [] {
        const QString r = Carpeta() + "original.mdb";
        CreaPlantaEjemplo(r, Carpeta() + "work.mdb", QString(), QString());
        ado::Connection c;
        c.Open(Cadena(r));
        c.BeginTrans();
        for (int i = 0; i < kFilasCxp; ++i)
            c.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPLINFE, CXPLSUPE) VALUES (?, ?, ?, 'V', 1, 2)",
                      {QString("M%1").arg(i % 100), QString("P%1").arg(i / 100), QString("C%1").arg(i)});
        c.CommitTrans();
        c.Close();
        CreaBaseConfiguracion(Carpeta() + "KSTRVACIA2012.MDB", QString());
        return r;
    }();
    return ruta;
}

QString Conf() { return Carpeta() + "KSTR2012.MDB"; }

// Puts a fresh copy of the catalog in place and removes what a run left.
void Prepara() {
    QDir d(Carpeta());
    for (const QString& n : d.entryList({"KSTR2012*", "KSTRNVA*"}, QDir::Files | QDir::Hidden)) d.remove(n);
    QFile::copy(Original(), Conf());
}

struct Herramienta {
    InteraccionGuion ui;
    ReparaContexto ctx{ui};
    RepairProc proc{ctx};
    Herramienta() {
        ctx.DirPrograma = Carpeta();
        ctx.Cnx.TipoCnx = kJet4;
        ctx.Cnx.DirConf = ctx.Cnx.DirDatos = Carpeta();
    }
    void Click(benchmark::State& st, int boton) {
        ui.Limpia();
        proc.cmdRepar_Click(boton, {});
        if (!ui.Mostrados.empty()) st.SkipWithError(ui.Mostrados[0].texto.toStdString().c_str());
    }
};

void Boton1(benchmark::State& st) {
    Herramienta h;
    for (auto _ : st) {
        st.PauseTiming();
        Prepara();
        st.ResumeTiming();
        h.Click(st, 1);
    }
}

void CopiaYCompacta(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        Prepara();
        st.ResumeTiming();
        QFile::copy(Conf(), Carpeta() + "KSTR2012_copia.MDB");
        ado::CompactaArchivo(Conf(), QString(), QString());
    }
}

void Boton3(benchmark::State& st) {
    Herramienta h;
    for (auto _ : st) {
        st.PauseTiming();
        Prepara();
        st.ResumeTiming();
        h.Click(st, 3);
    }
}

void InsertSelectAdjunto(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        Prepara();
        st.ResumeTiming();
        const QString nueva = Carpeta() + "KSTRNVA.MDB";
        QFile::copy(Carpeta() + "KSTRVACIA2012.MDB", nueva);
        sqlite3* db = nullptr;
        sqlite3_open(nueva.toUtf8().constData(), &db);
        sqlite3_exec(db, ("ATTACH DATABASE '" + Conf().toStdString() + "' AS viejo").c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const QString& t : TablasReconstruccion())
            sqlite3_exec(db, ("INSERT INTO main." + t + " SELECT * FROM viejo." + t).toStdString().c_str(), nullptr,
                         nullptr, nullptr);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) st.SkipWithError("COMMIT");
        sqlite3_close(db);
    }
}

BENCHMARK(Boton1)->Unit(benchmark::kMillisecond);
BENCHMARK(CopiaYCompacta)->Unit(benchmark::kMillisecond);
BENCHMARK(Boton3)->Unit(benchmark::kMillisecond);
BENCHMARK(InsertSelectAdjunto)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return banco::CorreBancos(argc, argv); }
