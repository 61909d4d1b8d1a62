// The upgrade of a synthetic set of old catalog files (KTCXP.DAT of 2,000 and 20,000 records
// over 20 characteristics) into an empty 2012 database, against one plain bound insert of the
// same CXP rows into a fresh copy of the same database in the same pass (target: at most 2
// times as long), and the cost per record at both sizes (target: within 1.3 times).
#include "bench/Banco.h"
#include "bench/ConversionBanco.h"
#include "converter/legacy/CatalogoDat.h"
#include "converter/legacy/Kvert11a12.h"
#include "converter/schema/ConexionesKvert.h"
#include "core/db/Esquema.h"
#include "tests/converter/datos/ArchivosDatPrueba.h"

#include <QDir>
#include <benchmark/benchmark.h>

using namespace kstr;

namespace {

const QString kClave = banco::kClaveConversion;

// The old files of `n` records, made once.
QString Carpeta(int n) {
    const QString c = banco::DirConversion().path() + "/viejo" + QString::number(n);
    if (!QDir(c).exists()) {
        QDir().mkpath(c);
        prueba::EscribeCatalogoSintetico(c, n);
    }
    return c;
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
    // targets: "veces" at most 2; "us_por_fila" at 2,000 and 20,000 within 1.3 of each other
    banco::MideContraCopiaPlana(
        st, n, [&](const QString& destino) { InsercionPlana(carpeta, destino); },
        [&](EntradaKvert& e) {
            e.txtVerAnt = carpeta;
            return Kvert11a12(e);
        });
}

}  // namespace

BENCHMARK(Conversion)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
