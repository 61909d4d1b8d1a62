// The characteristic list of a router's channel editor opened from its field (the query,
// the pick grid filled, its columns set, the channel's key searched and taken) over a format
// of 5,000 characteristics, against one plain read of the same filtered query (a connection
// opened, every row read; the target: at most 2 times as long, counter "veces").
#include "bench/Banco.h"
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "routers/CanalRuteador.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace kstr;

namespace {

constexpr int kCaracteristicas = 5000;

QTemporaryDir& Dir() {
    static QTemporaryDir d;
    return d;
}

// A catalog whose format F1 holds 5,000 characteristics, and one Excel channel of it.
QString Planta() {
    const QString dir = Dir().path() + "/";
    if (QFile::exists(dir + "KSTR2012.MDB")) return dir;
    CreaBaseConfiguracion(dir + "KSTR2012.MDB", QString());
    ado::Connection c;
    c.Open(ConnStr(ConexionRec{}, kJet4, dir + "KSTR2012.MDB"));
    c.BeginTrans();
    for (int i = 1; i <= kCaracteristicas; ++i) {
        const QString k = QString("C%1").arg(i, 5, 10, QChar('0'));
        c.Execute("INSERT INTO CAR (CARCLAVE, CARDESC1) VALUES (?, ?)", {k, "Característica " + QString::number(i)});
        c.Execute("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC) VALUES ('F1', ?, ?)", {k, i});
    }
    c.CommitTrans();
    CreaBaseAdquisicion(dir + "TavConf2012.mdb", QString());
    ado::Connection t;
    t.Open(ConnStr(ConexionRec{}, kJet4, dir + "TavConf2012.mdb"));
    AseguraTablasRuteadores(t);
    t.Execute("INSERT INTO XLSCONFI (PUERT, Descr, Forma, Carac, RELOJ) VALUES (1, 'C', 'F1', 'C04000', 1)");
    return dir;
}

double Segundos(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void ListaCaracteristicas(benchmark::State& st) {
    const QString dir = Planta();
    InteraccionGuion ui;
    RuteadorContexto ctx(ui, TipoRuteador::Excel);
    ctx.Cnx.StrCnxConf = ConnStr(ConexionRec{}, kJet4, dir + "KSTR2012.MDB");
    CanalRuteador w(ctx, ConnStr(ConexionRec{}, kJet4, dir + "TavConf2012.mdb"), 1);
    if (!w.Form_Load()) st.SkipWithError("the editor did not load");
    const ListaCanal l = w.Proc().Lista("CXF", w.Ficha());
    double llana = 0, lista = 0;
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        long n = 0;
        {
            ado::Connection c;
            c.Open(ctx.Cnx.StrCnxConf);
            ado::Recordset rs;
            rs.Open(l.sql, c, l.parametros);
            for (; !rs.Eof(); rs.MoveNext()) {
                benchmark::DoNotOptimize(rs.Value(0));
                ++n;
            }
        }
        llana += Segundos(t0);
        if (n != kCaracteristicas) st.SkipWithError("the plain query missed rows");
        t0 = std::chrono::steady_clock::now();
        w.Elige("CXF");
        lista += Segundos(t0);
    }
    if (!w.txtClave[clave::Carac]->text().startsWith("C04000")) st.SkipWithError("the channel's key was not found");
    if (!ui.Textos().isEmpty()) st.SkipWithError(qPrintable(ui.Textos().join(" | ")));
    st.counters["veces"] = lista / llana;   // target: at most 2
}

}  // namespace

BENCHMARK(ListaCaracteristicas)->Unit(benchmark::kMillisecond)->Iterations(10);
int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
