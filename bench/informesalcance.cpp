// The scope reports on generated plants, one sheet open at a time. The logbook report (samples
// with a logbook text and bad samples, as the unattended run lists them) over 20 sheets of 5,000 samples, against one plain read of all those rows in
// the same run: target within 3 times. The defects report over a format of 1,000 products on 50
// machines, each sheet with n and then 2n samples: target twice the rows within 2.2 times.
#include "bench/Banco.h"

#include "core/db/ClaveUsuario.h"
#include "core/db/Esquema.h"
#include "core/db/PlantaEjemplo.h"
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "reports/RBitacoProc.h"
#include "reports/RDefectProc.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kstr;

namespace {

const QStringList kColumnas{"DIAM", "LARGO", "PESO", "RAYAS"};

QString Clave(const char* letra, int i, int ancho) { return QString(letra) + QString("%1").arg(i, ancho, 10, QChar('0')); }

// Format F1 of the sample catalog on `productos` products, product i on machine i % maquinas,
// each sheet with `filas` samples a quarter of which are outside their tolerance.
struct Plant {
    Plant(int productos, int maquinas, int filas) {
        const QString raiz = dir.path() + "/";
        CosteHashReducido(true);
        CreaPlantaEjemplo(raiz + "KSTR2012.MDB", raiz + "KSTRWORK.MDB", QString(), QString());
        c.DirDatos = raiz + "Datos/";
        c.StrCnxConf = ConnStr(c, kJet4, raiz + "KSTR2012.MDB");
        conf.Open(c.StrCnxConf);
        conf.Execute("DELETE FROM FXP");
        conf.Execute("DELETE FROM PXM");
        const QString modelo = raiz + "MDBBASICA.MDB";
        CreaModeloHoja(modelo);
        conf.BeginTrans();
        for (int m = 0; m < maquinas; ++m)
            conf.Execute("INSERT INTO MAQ (MAQCLAVE, MAQDESC1) SELECT ?, 'Banco' WHERE NOT EXISTS (SELECT 1 FROM MAQ WHERE MAQCLAVE = ?)",
                         {Clave("B", m, 2), Clave("B", m, 2)});
        for (int p = 0; p < productos; ++p) {
            const QString pr = Clave("Q", p, 4), ma = Clave("B", p % maquinas, 2);
            conf.Execute("INSERT INTO PRO (PROCLAVE, PRODESC1) VALUES (?, 'Banco')", {pr});
            conf.Execute("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES (?, 'F1')", {pr});
            conf.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES (?, ?)", {ma, pr});
            hojas << c.DirDatos + "F1/" + ma + "/" + pr + ".mdb";
        }
        conf.CommitTrans();
        Filas(modelo, filas);
        lang.Dimensiona(1, 60, 80);
        e.Hoja.ui = &ui;
        e.Hoja.Lang = &lang;
        e.Hoja.Cnx = &c;
        e.Hoja.CnxConf = &conf;
        e.Hoja.Visores = &visores;
        e.Hoja.DirPrograma = raiz;
        e.DirDatos = raiz;
        e.Caption = "Banco";
        e.Ahora = QDateTime(QDate(2024, 6, 1), QTime(8, 0));
        e.Desde = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
        e.Hasta = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
        e.Alcance.Formatos = {"F1", "NOHAY"};   // two keys: exactly those
        for (int m = 0; m < maquinas; ++m) e.Alcance.Maquinas << Clave("B", m, 2);
        for (int p = 0; p < productos; ++p) e.Alcance.Productos << Clave("Q", p, 4);
        if (e.Alcance.Maquinas.size() < 2) e.Alcance.Maquinas << "NOHAY";
        if (e.Alcance.Productos.size() < 2) e.Alcance.Productos << "NOHAY";
    }
    // Every sheet made again from the model with `filas` samples.
    void Filas(const QString& modelo, int filas) {
        const QDateTime inicio(QDate(2024, 1, 1), QTime(0, 0));
        for (const QString& hoja : hojas) {
            QDir().mkpath(QFileInfo(hoja).path());
            QFile::remove(hoja);
            QFile::copy(modelo, hoja);
            QFile::setPermissions(hoja, QFile::ReadOwner | QFile::WriteOwner);
            ado::Connection h;
            h.Open(ConnStr(ConexionRec{}, kJet4, hoja));
            for (const QString& k : kColumnas) h.Execute("ALTER TABLE Datos ADD [" + k + "] " + "DOUBLE");
            h.BeginTrans();
            for (int i = 0; i < filas; ++i) {
                const double d = (i % 4 == 0 ? 1 : 0) + ((i * 7) % 21 - 10) * 0.001;
                h.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, BITACORA, DIAM, LARGO, PESO, RAYAS) "
                          "VALUES (?, 1, 'ADMIN', 0, ?, ?, ?, ?, ?)",
                          {inicio.addSecs(qint64(i) * 600), i % 10 == 0 ? QVariant("nota") : QVariant(), 10.0 + d,
                           50.0 + 3 * d, 30.0 + 10 * d, double(i % 3)});
            }
            h.CommitTrans();
        }
    }
    QTemporaryDir dir;
    ConexionRec c;
    ado::Connection conf;
    InteraccionGuion ui;
    TablaIdioma lang;
    VisoresRec visores;
    EntornoInforme e;
    QStringList hojas;
};

std::unique_ptr<Plant> bitacoras, defectos;
Plant& Bitacoras() {
    if (!bitacoras) bitacoras = std::make_unique<Plant>(20, 2, 5000);
    return *bitacoras;
}

double plana = 0;   // seconds of one plain read of every row, each of its values fetched

void LecturaPlana(Plant& p) {
    for (const QString& hoja : p.hojas) {
        ado::Connection h;
        h.Open(ConnStr(p.c, kJet4, hoja));
        ado::Recordset rs;
        rs.Open("SELECT * FROM Datos WHERE FECHA >= ? AND FECHA <= ? ORDER BY FECHA, N", h, {p.e.Desde, p.e.Hasta});
        const int n = rs.FieldCount();
        for (; !rs.Eof(); rs.MoveNext())
            for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(rs.Value(i));
    }
}

void BM_LecturaPlana(benchmark::State& st) {
    Plant& p = Bitacoras();
    QElapsedTimer t;
    t.start();
    for (auto _ : st) LecturaPlana(p);
    plana = t.nsecsElapsed() / 1e9 / double(std::max<int64_t>(1, st.iterations()));
}
BENCHMARK(BM_LecturaPlana)->Unit(benchmark::kMillisecond);

void BM_Bitacoras(benchmark::State& st) {
    Plant& p = Bitacoras();
    if (plana <= 0) {
        QElapsedTimer t;
        t.start();
        LecturaPlana(p);
        plana = t.nsecsElapsed() / 1e9;
    }
    // The choices of an unattended run: samples with a logbook text and bad samples.
    OpcionesBitaco o;
    o.Incluir = {true, true, false, false};
    o.Lang = &p.lang;
    o.CnxConf = &p.conf;
    QElapsedTimer t;
    t.start();
    int hojas = 0;
    for (auto _ : st) {
        InformeBitaco inf(o);
        const ResultadoInforme r = HazInforme(p.e, inf);
        hojas = r.Hojas;
        p.e.RutaAnterior = r.Ruta;
    }
    const double una = t.nsecsElapsed() / 1e9 / double(std::max<int64_t>(1, st.iterations()));
    st.counters["hojas"] = hojas;
    st.counters["veces"] = una / plana;
}
BENCHMARK(BM_Bitacoras)->Unit(benchmark::kMillisecond);

// The defects report at n and 2n samples a sheet.
double Defectos(int filas) {
    if (!defectos) defectos = std::make_unique<Plant>(1000, 50, filas);
    else defectos->Filas(defectos->dir.path() + "/MDBBASICA.MDB", filas);
    Plant& p = *defectos;
    OpcionesDefect o;
    o.Lang = &p.lang;
    o.CnxConf = &p.conf;
    InformeDefect inf(o);
    QElapsedTimer t;
    t.start();
    const ResultadoInforme r = HazInforme(p.e, inf);
    p.e.RutaAnterior = r.Ruta;
    return t.nsecsElapsed() / 1e9;
}

void BM_DefectosDobleFilas(benchmark::State& st) {
    double n = 0, dos = 0;
    for (auto _ : st) {
        n = Defectos(int(st.range(0)));
        dos = Defectos(int(2 * st.range(0)));
    }
    st.counters["veces"] = dos / std::max(1e-9, n);
}
BENCHMARK(BM_DefectosDobleFilas)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kstr::banco::CorreBancos(argc, argv, [] {
        bitacoras.reset();
        defectos.reset();
    });
}
