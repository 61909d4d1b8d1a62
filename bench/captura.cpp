// Readings per second from an instrument played over a socat pty pair at full speed: serial
// reception, decoding, the grid's editing road and storage, each reading a new row of a
// column that moves down, on a sheet of 100,000 rows against one of 1,000 (the target: the
// cost per reading at most 1.5 times as high).
#include "bench/PlantaBanco.h"
#include "mainwin/CapturaDirecta.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ports/PuertoSerie.h"
#include "tests/support/ParPty.h"

#include <benchmark/benchmark.h>

using namespace kstr;
using namespace kstr::banco;

namespace {

constexpr int kLote = 50;   // readings sent at once per run

struct Banco {
    explicit Banco(int filas) : planta(filas) {
        if (!par.Listo()) qFatal("socat did not start");
        const QString a = par.A();
        PuertoSerie::PonResolutor([a](int) { return a; });
        ado::Connection c;
        c.Open(ConnStr(ConexionRec{}, kJet4, planta.dir.path() + "/KSTR2012.MDB"));
        c.Execute("INSERT INTO INS (INSCLAVE, INSTIPOC, INSBAUDI, INSPARID, INSBDATO, INSBPARO, INSHNDSH, INSRTSA, "
                  "INSBUFFE, INSTERMI) VALUES ('GEN', 'RS-232', '9600', 'N', '8', '1', 0, 1, 16000, 13)");
        c.Execute("UPDATE CXP SET CXPCAPTU = 'A', CXPEQUIP = 'GEN', CXPPUERT = '1', CXPEQOP4 = 'D', CXPLINFC = 0, "
                  "CXPLSUPC = 100 WHERE CXPCARAC = ?",
                  {Clave(1)});
        c.Close();
        RegistraCapturaDirecta(planta.ctx.Ventanas);
        CapturaDirecta::Adjunta(*planta.w, planta.ctx);
        HojaVentana::De(planta.w.get())->ComboForm_Close();
        QElapsedTimer t;
        t.start();
        while (!planta.w->Data2.Recordset().TodoLeido() && t.elapsed() < 60000) QApplication::processEvents();
        DBGrid* g = planta.w->Table2;
        g->PonMarcador(std::nullopt);
        g->PonColumnaActual(7);
        g->PonColumnaActual(6);
        while (!planta.w->Comm[1]->EstaAbierto() && t.elapsed() < 65000) QApplication::processEvents();
        if (!planta.w->Comm[1]->EstaAbierto()) qFatal("the port did not open: %s", qPrintable(planta.ui.Textos().join(" | ")));
    }
    ~Banco() { PuertoSerie::PonResolutor({}); }
    test::ParPty par;
    Planta planta;
};

std::map<int, std::unique_ptr<Banco>>& Bancos() {
    static std::map<int, std::unique_ptr<Banco>> b;
    return b;
}

void BM_LecturasPorPuerto(benchmark::State& st) {
    auto& b = Bancos()[int(st.range(0))];
    if (!b) b = std::make_unique<Banco>(int(st.range(0)));
    ado::Recordset& rs = b->planta.w->Data2.Recordset();
    int n = 0;
    for (auto _ : st) {
        const long antes = rs.RecordCount();
        QByteArray lote;
        for (int i = 0; i < kLote; ++i) lote += QByteArray::number(10.0 + (n++ % 10) * 0.01, 'f', 2) + "\r\n";
        if (!b->par.EscribeB(lote)) st.SkipWithError("the instrument could not write");
        QElapsedTimer t;
        t.start();
        while (rs.RecordCount() < antes + kLote && t.elapsed() < 30000) QApplication::processEvents();
        if (rs.RecordCount() != antes + kLote) st.SkipWithError("readings were not stored");
    }
    if (!b->planta.ui.Textos().isEmpty()) st.SkipWithError(qPrintable(b->planta.ui.Textos().join(" | ")));
    st.SetItemsProcessed(st.iterations() * kLote);
    st.counters["filas"] = double(st.range(0));
}
BENCHMARK(BM_LecturasPorPuerto)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return CorreBancos(argc, argv, [] {
        Bancos().clear();
        Plantas().clear();
    });
}
