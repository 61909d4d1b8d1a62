// The customer reports over real sheets: the pallet list of 100,000 rows in 20 sheets against
// one plain read of the same rows in the same run (the pallet list must stay within 3 times,
// its case-insensitive sort included), and the compliance indices over 52 weekly periods for
// two numbers of rows (twice the rows within 2.2 times).
#include "bench/Banco.h"
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "core/db/PlantaEjemplo.h"
#include "core/settings/Idioma.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "reports/RIndicesProc.h"
#include "reports/RTarimasProc.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace kstr::banco {
namespace {

constexpr int kHojas = 20;

// Format PAL (SSCC, CADUCI, CODIGO, DISPO as texts; PESO critical with limits) on machines M1
// and M2 of products Q01..Q10: 20 sheets of `filas` rows each, a row every 10 minutes from
// 2023 on.
struct PlantaClientes {
    explicit PlantaClientes(int filas) {
        raiz = dir.path() + "/";
        CreaPlantaEjemplo(raiz + "KSTR2012.MDB", raiz + "KSTRWORK.MDB", QString(), QString());
        cnx.TipoCnx = kJet4;
        cnx.DirDatos = raiz + "Datos/";
        cnx.StrCnxConf = ConnStr(ConexionRec{}, kJet4, raiz + "KSTR2012.MDB");
        conf.Open(cnx.StrCnxConf);
        conf.Execute("INSERT INTO FRM (FRMCLAVE, FRMDESC1) VALUES ('PAL', 'Tarimas')");
        const char* cols[] = {"SSCC", "CADUCI", "CODIGO", "DISPO", "PESO"};
        for (int k = 0; k < 5; ++k) {
            for (const char* t : {"CAR WHERE CARCLAVE", "CXP WHERE CXPCARAC", "ESP WHERE ESPCARAC"})
                conf.Execute(QString("DELETE FROM %1 = ?").arg(t), {cols[k]});   // the sample plant's own
            conf.Execute("INSERT INTO CAR (CARCLAVE, CARDESC1, CARUNIDM) VALUES (?, ?, '')", {cols[k], cols[k]});
            conf.Execute("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES ('PAL', ?, ?, 2)", {cols[k], k + 1});
            conf.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPCRITI) VALUES ('***', '***', ?, ?, '3')",
                         {cols[k], k == 4 ? "V" : "L"});
        }
        conf.Execute("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, ESPLINFN, "
                     "ESPLMEDN, ESPLSUPN) VALUES ('***', '***', 'PESO', '2020-01-01 00:00:00', 9, 10, 11, 9.5, 10, 10.5)");
        const QString modelo = raiz + "MDBBASICA.MDB";
        CreaModeloHoja(modelo);
        const QDateTime inicio(QDate(2023, 1, 1), QTime(0, 0));
        int n = 0;
        for (const char* m : {"M1", "M2"})
            for (int p = 1; p <= kHojas / 2; ++p) {
                const QString prod = QString("Q%1").arg(p, 2, 10, QChar('0'));
                if (QString(m) == "M1") {
                    conf.Execute("INSERT INTO PRO (PROCLAVE, PRODESC1) VALUES (?, ?)", {prod, prod});
                    conf.Execute("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES (?, 'PAL')", {prod});
                }
                conf.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES (?, ?)", {m, prod});
                const QString hoja = cnx.DirDatos + "PAL/" + m + "/" + prod + ".mdb";
                QDir().mkpath(cnx.DirDatos + "PAL/" + m);
                QFile::copy(modelo, hoja);
                ado::Connection h;
                h.Open(ConnStr(ConexionRec{}, kJet4, hoja));
                for (int k = 0; k < 4; ++k) h.Execute(QString("ALTER TABLE Datos ADD [%1] TEXT(14)").arg(cols[k]));
                h.Execute("ALTER TABLE Datos ADD [PESO] DOUBLE");
                h.BeginTrans();
                for (int i = 0; i < filas; ++i, ++n) {
                    const QDateTime f = inicio.addSecs(qint64(i) * 600);
                    h.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, BITACORA, SSCC, CADUCI, CODIGO, DISPO, "
                              "PESO) VALUES (?, 1, 'ADMIN', 0, ?, ?, ?, ?, 'LIBRE', ?)",
                              {f, i % 50 == 0 ? QVariant("revisado") : QVariant(),
                               QString(n % 2 ? "s%1" : "S%1").arg((n * 7919) % 1000003, 12, 10, QChar('0')),
                               f.addDays(90).toString("yyMMdd"), QString("C%1").arg(i % 97), 10.0 + (i % 21 - 10) * 0.06});
                }
                h.CommitTrans();
                h.Close();
            }
        lang.Dimensiona(1, 60, 80);
        e.Hoja.ui = &ui;
        e.Hoja.Lang = &lang;
        e.Hoja.Cnx = &cnx;
        e.Hoja.CnxConf = &conf;
        e.Hoja.Visores = &visores;
        e.Hoja.DirPrograma = raiz;
        e.SeleData = &sd;
        sd.Columnas = "1-4";
    }
    QTemporaryDir dir;
    QString raiz;
    ConexionRec cnx;
    ado::Connection conf;
    InteraccionGuion ui;
    TablaIdioma lang;
    VisoresRec visores;
    SeleDataRec sd;
    cli::EntornoCliente e;
};

PlantaClientes& Planta(int filas) {
    static std::map<int, std::unique_ptr<PlantaClientes>> p;
    auto& x = p[filas];
    if (!x) x = std::make_unique<PlantaClientes>(filas);
    return *x;
}

const QStringList kMaquinas{"M1", "M2"};
QStringList Productos() {
    QStringList r;
    for (int p = 1; p <= kHojas / 2; ++p) r << QString("Q%1").arg(p, 2, 10, QChar('0'));
    return r;
}

void BM_LecturaPlana(benchmark::State& st) {
    PlantaClientes& p = Planta(int(st.range(0)));
    for (auto _ : st) {
        long n = 0;
        for (const QString& m : kMaquinas)
            for (const QString& q : Productos()) {
                ado::Connection h;
                h.Open(ConnStr(ConexionRec{}, kJet4, p.cnx.DirDatos + "PAL/" + m + "/" + q + ".mdb"));
                ado::Recordset rs;
                rs.Open("Select * from Datos order by Fecha,N", h);
                const int campos = rs.FieldCount();
                for (; !rs.Eof(); rs.MoveNext())
                    for (int i = 0; i < campos; ++i) n += rs.Value(i).toString().size();
                rs.Close();
                h.Close();
            }
        benchmark::DoNotOptimize(n);
    }
    st.counters["filas"] = double(st.range(0) * kHojas);
}

void BM_Tarimas(benchmark::State& st) {
    PlantaClientes& p = Planta(int(st.range(0)));
    cli::PedidoTarimas t;
    t.Formatos = {"PAL", "X"}, t.Maquinas = kMaquinas, t.Productos = Productos();
    t.Desde = QDateTime(QDate(2000, 1, 1), QTime(0, 0)), t.Hasta = QDateTime(QDate(2100, 1, 1), QTime(0, 0));
    for (auto _ : st) {
        const cli::ResultadoTarimas r = cli::BitacoProc(p.e, t);
        if (r.Lineas.size() != st.range(0) * kHojas) st.SkipWithError("rows lost");
        benchmark::DoNotOptimize(r.Lineas.size());
    }
    st.counters["filas"] = double(st.range(0) * kHojas);
}

void BM_Indices52Semanas(benchmark::State& st) {
    PlantaClientes& p = Planta(int(st.range(0)));
    cli::PedidoIndices q;
    q.Formatos = {"PAL", "X"}, q.Maquinas = kMaquinas, q.Productos = Productos();
    const QDateTime inicio(QDate(2023, 1, 1), QTime(0, 0));
    for (int k = 0; k < 52; ++k) q.Periodos.push_back({inicio.addDays(7 * k), inicio.addDays(7 * k + 7).addSecs(-1)});
    cli::TablaTonelaje t;
    for (auto _ : st) {
        const cli::ResultadoIndices r = cli::HabiliProc(p.e, q, t);
        benchmark::DoNotOptimize(r.Lineas.size());
    }
    st.counters["filas"] = double(st.range(0) * kHojas);
}

BENCHMARK(BM_LecturaPlana)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tarimas)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Indices52Semanas)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kstr::banco

int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
