// The upgrade of a synthetic set of old catalog files (KTCXP.DAT of 2,000 and 20,000 records
// over 20 characteristics) into an empty 2012 database, against one plain bound insert of the
// same CXP rows into a fresh copy of the same database in the same pass (target: at most 2
// times as long), and the cost per record at both sizes (target: within 1.3 times).
#include "bench/Banco.h"
#include "converter/legacy/CatalogoDat.h"
#include "converter/legacy/Kvert11a12.h"
#include "converter/schema/ConexionesKvert.h"
#include "core/db/Esquema.h"
#include "tests/converter/datos/ArchivosDatPrueba.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace kstr;

namespace {

const QString kClave = "TULIPERO";

QTemporaryDir& Dir() {
    static QTemporaryDir d;
    return d;
}

// The old files and the empty 2012 database of `n` records, made once.
QString Carpeta(int n) {
    const QString c = Dir().path() + "/viejo" + QString::number(n);
    if (!QDir(c).exists()) {
        QDir().mkpath(c);
        prueba::EscribeCatalogoSintetico(c, n);
    }
    const QString modelo = Dir().path() + "/modelo.mdb";
    if (!QFile::exists(modelo)) CreaBaseConfiguracion(modelo, kClave);
    return c;
}

QString Copia() {
    const QString destino = Dir().path() + "/KSTR2012.MDB";
    for (const char* s : {"", "-wal", "-shm"}) QFile::remove(destino + s);
    QFile::copy(Dir().path() + "/modelo.mdb", destino);
    return destino;
}

double Segundos(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The CXP rows of the file, every field the upgrade reads, as one plain bound insert each
// in one transaction.
void InsercionPlana(const QString& carpeta, const QString& destino) {
    InteraccionGuion ui;
    EntornoDat e;
    e.ui = &ui;
    LectorDat l(carpeta + "/KTCXP.DAT", *TablaDatDe("CXP"), e);
    ado::Connection c;
    c.Open(ConnStrJET(destino, kClave));
    c.BeginTrans();
    const QString sql =
        "INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPCRITI, CXPLSUPN, CXPMEDIA, CXPLINFN, CXPLSUPE,"
        " CXPLINFE, CXPLSUPC, CXPLINFC, CXPTSUBG, CXPNMUES, CXPCOSTO, CXPDECIM, CXPCAPTU, CXPFORMU, CXPPUERT,"
        " CXPEQUIP, CXPCANAL, CXPEQOP2, CXPEQOP3, CXPEQOP4, CXPAVI01, CXPAVI02, CXPAVI03, CXPINFOP)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    while (auto r = l.Siguiente())
        c.Execute(sql, {QString("***"), r->Texto(1, 10), r->Texto(11, 6), r->Caracter(17), r->Caracter(18),
                        r->Numero(19, 9), r->Numero(28, 9), r->Numero(37, 9), r->Numero(46, 9), r->Numero(55, 9),
                        r->Numero(64, 9), r->Numero(73, 9), r->Numero(82, 6), r->Numero(88, 3), r->Numero(91, 5),
                        r->Numero(96, 1), r->Caracter(97), r->Texto(98, 40), r->Texto(138, 1), r->Texto(139, 5),
                        r->Texto(145, 2), r->Caracter(148), r->Caracter(149), r->Caracter(150), r->Texto(151, 12),
                        r->Texto(163, 12), r->Texto(175, 12), r->Texto(187, 12)});
    c.CommitTrans();
}

void Conversion(benchmark::State& st) {
    const int n = int(st.range(0));
    const QString carpeta = Carpeta(n);
    const ReporteKvert reporte(Dir().path() + "/");
    double plano = 0, completo = 0;
    for (auto _ : st) {
        st.PauseTiming();
        InsercionPlana(carpeta, Copia());   // warms the file cache as the run will find it
        {
            const QString destino = Copia();
            const auto t0 = std::chrono::steady_clock::now();
            InsercionPlana(carpeta, destino);
            plano += Segundos(t0);
        }
        EntradaKvert11a12 e;
        InteraccionGuion ui;
        e.txtVerAnt = carpeta;
        e.txtVerAct = Copia();
        e.claveLegado = kClave;
        e.ui = &ui;
        e.reporte = &reporte;
        st.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        if (Kvert11a12(e) != FinKvert::Completa) st.SkipWithError("the upgrade did not complete");
        completo += Segundos(t0);
    }
    st.counters["veces"] = completo / plano;                              // target: at most 2
    st.counters["us_por_registro"] = completo / double(st.iterations()) / n * 1e6;   // 2,000 vs 20,000: within 1.3
}

}  // namespace

BENCHMARK(Conversion)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
