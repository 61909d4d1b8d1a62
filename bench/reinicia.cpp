// The station window's reload (Reinicia) of an acquisition configuration of 20 ports, 99
// channels each and 5 sequences per channel numbered with gaps (2, 4, 6, 8, 10), against a
// plain read and update of the same 9,900 sequence rows to the same numbers (the target: at
// most 3 times as long). Both start from the same gaps; the ports are stored closed.
#include "acquisition/station/Vat.h"
#include "bench/Banco.h"
#include "bench/EstacionBanco.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <benchmark/benchmark.h>
#include <chrono>

using namespace kstr;

namespace {

constexpr int kPuertos = 20, kCanales = 99, kSecuencias = 5;

struct Planta : banco::PlantaEstacion {
    Planta() {
        ado::Connection c;
        c.Open(ConnStr(ctx.Cnx, kJet4, tav));
        c.BeginTrans();
        for (int p = 1; p <= kPuertos; ++p) {
            c.Execute("INSERT INTO COMPUERTOS (Puert, Descr, Conex, [Open]) VALUES (?, ?, 'DL-10', 0)",
                      {p, "Puerto " + QString::number(p)});
            for (int k = 1; k <= kCanales; ++k) {
                c.Execute("INSERT INTO COMCANALES (Puert, Canal, Descr) VALUES (?, ?, 'Canal')", {p, k});
                for (int s = 1; s <= kSecuencias; ++s)
                    c.Execute("INSERT INTO COMCONFI (Puert, Canal, Secue, Opera, Estac, Maqui, Produ, Forma, Carac) "
                              "VALUES (?, ?, ?, 'ADMIN', 'E1', 'M1', 'P1', 'F1', 'DIAM')",
                              {p, k, 2 * s});
            }
        }
        c.CommitTrans();
        w = std::make_unique<Vat>(ctx);
    }
    // The sequences back to 2, 4, 6 ... (through numbers no row holds, so no key meets another).
    void Huecos() {
        ado::Connection c;
        c.Open(ConnStr(ctx.Cnx, kJet4, tav));
        c.Execute("UPDATE COMCONFI SET Secue = Secue + 1000");
        c.Execute("UPDATE COMCONFI SET Secue = (Secue - 1000) * 2");
    }
    std::unique_ptr<Vat> w;
};

Planta& LaPlanta() {
    static Planta p;
    return p;
}

double Segundos(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Every sequence row read in order and given its number within its channel.
double Plano(Planta& p) {
    const auto t0 = std::chrono::steady_clock::now();
    ado::Connection c;
    c.Open(ConnStr(p.ctx.Cnx, kJet4, p.tav));
    ado::Recordset rs;
    rs.Open("Select * from COMCONFI order by Puert, Canal, Secue", c);
    c.BeginTrans();
    int puerto = -1, canal = -1, n = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        const int pp = rs.Value("Puert").toInt(), cc = rs.Value("Canal").toInt();
        if (pp != puerto || cc != canal) puerto = pp, canal = cc, n = 0;
        rs.SetValue("Secue", ++n);
        rs.Update();
    }
    c.CommitTrans();
    rs.Close();
    return Segundos(t0);
}

void ReiniciaEstacion(benchmark::State& st) {
    Planta& p = LaPlanta();
    double reinicia = 0, plano = 0;
    for (auto _ : st) {
        st.PauseTiming();
        p.Huecos();
        plano += Plano(p);
        p.Huecos();
        st.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        p.w->Reinicia();
        reinicia += Segundos(t0);
        if (!p.ui.Mostrados.empty() || p.ctx.Tablas.Canal(kPuertos, kCanales).NumSecues != kSecuencias)
            st.SkipWithError(qPrintable("the reload failed: " + p.ui.Textos().join(" | ")));
    }
    st.counters["veces"] = reinicia / plano;   // target: at most 3
    st.counters["filas"] = kPuertos * kCanales * kSecuencias;
}

}  // namespace

BENCHMARK(ReiniciaEstacion)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) { return banco::CorreBancos(argc, argv); }
