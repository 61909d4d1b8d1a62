// The status roll-up run when sheets close, over a plant of 50 sheets of 10,000 samples of
// four characteristics (the sample format on 50 products of one machine, each with its own
// settings rows): every row of every sheet is looked at, from its first sample on.
#include "bench/Banco.h"
#include "core/db/ClaveUsuario.h"
#include "mainwin/Contexto.h"
#include "core/db/Esquema.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/sheet/HojaDatos.h"
#include "core/db/PlantaEjemplo.h"
#include "mainwin/HojaVentanaProc.h"
#include "platform/ado/Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace kstr;

namespace {

constexpr int kHojas = 50;
constexpr int kFilas = 10000;

struct HojaPlanta {
    QString producto;
    EstadoHoja hoja;
    QString cadena;
};

struct Planta {
    Planta() : ctx(ui) {
        const QString raiz = dir.path() + "/";
        CosteHashReducido(true);
        CreaPlantaEjemplo(raiz + "KSTR2012.MDB", raiz + "KSTRWORK.MDB", QString(), QString());
        ctx.Cnx.DirDatos = raiz + "Datos/";
        ctx.Cnx.StrCnxConf = ConnStr(ctx.Cnx, kJet4, raiz + "KSTR2012.MDB");
        ctx.CnxConf.Open(ctx.Cnx.StrCnxConf);
        ctx.Lang.Dimensiona(1, 100, 92);
        ado::Connection& c = ctx.CnxConf;
        c.Execute("UPDATE CXP SET CXPETAPA = 'C'");
        c.Execute("CREATE TEMP TABLE T AS SELECT * FROM CXP WHERE CXPMAQUI = '***'");
        for (int i = 1; i <= kHojas; ++i) {
            const QString p = QString("P%1").arg(i, 2, 10, QChar('0'));
            c.Execute("INSERT INTO PRO (PROCLAVE, PRODESC1) VALUES (?, ?)", {p, "Producto " + p});
            c.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1', ?)", {p});
            c.Execute("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES (?, 'F1')", {p});
            c.Execute("UPDATE T SET CXPMAQUI = 'M1', CXPPRODU = ?", {p});
            c.Execute("INSERT INTO CXP SELECT * FROM T");
        }
        // One sheet file, copied for every product.
        QDir().mkpath(raiz + "Datos/F1/M1");
        const QString modelo = raiz + "Datos/modelo.mdb";
        CreaModeloHoja(modelo);
        {
            ado::Connection h;
            h.Open(ConnStr(ConexionRec{}, kJet4, modelo));
            for (const char* k : {"DIAM", "LARGO", "PESO", "RAYAS"}) h.Execute(QString("ALTER TABLE Datos ADD [%1] DOUBLE").arg(k));
            const QDateTime inicio(QDate(2024, 1, 1), QTime(0, 0));
            h.BeginTrans();
            for (int i = 0; i < kFilas; ++i)
                h.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, DIAM, LARGO, PESO, RAYAS) "
                          "VALUES (?, ?, 'ANA', ?, ?, ?, ?, ?)",
                          {inicio.addSecs(qint64(i) * 600), 1 + i % 3, i % 50 == 0 ? 1 | 16 : 0,
                           10.0 + (i % 7 - 3) * 0.002, 50.0 + (i % 5 - 2) * 0.01, 30.0 + (i % 3 - 1) * 0.1, double(i % 3)});
            h.CommitTrans();
        }
        ctx.Usuario = "ADMIN", ctx.Estacion = "E1", ctx.Maquina = "M1", ctx.Formato = "F1";
        for (int i = 1; i <= kHojas; ++i) {
            ctx.Producto = QString("P%1").arg(i, 2, 10, QChar('0'));
            QFile::copy(modelo, raiz + "Datos/F1/M1/" + ctx.Producto + ".mdb");
            LeeFormatoOK(ctx);
            LeeColumnasFormato(ctx);
            LeeDescripciones(ctx);
            LeeTablaSpecs(ctx.Hoja, ctx.Maquina, ctx.Producto, false, EntornoDe(ctx));
            CargaColumnas(ctx, {});
            UbicaHoja(ctx.Hoja, ctx.Cnx, ctx.Formato, ctx.Maquina, ctx.Producto);
            hojas.push_back({ctx.Producto, ctx.Hoja, ctx.Cnx.StrCnxDatos});
        }
    }
    QTemporaryDir dir;
    InteraccionGuion ui;
    KstrContexto ctx;
    std::vector<HojaPlanta> hojas;
};

void BM_MonitorTotal(benchmark::State& st) {
    static Planta p;
    KstrContexto& ctx = p.ctx;
    for (auto _ : st) {
        for (const HojaPlanta& h : p.hojas) {
            ctx.Producto = h.producto;
            ctx.Hoja = h.hoja;
            ctx.Cnx.StrCnxDatos = h.cadena;
            ctx.FechaCambioMonitor = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
            if (!MonitorTotal(ctx, {})) st.SkipWithError(qPrintable(p.ui.Textos().join(" | ")));
        }
    }
    st.counters["filas"] = double(kHojas) * kFilas;
    st.counters["hojas"] = kHojas;
}
BENCHMARK(BM_MonitorTotal)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
