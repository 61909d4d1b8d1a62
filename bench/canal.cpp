// The channel set-up editor opened on a port of 99 channels with 50 sequences each (its tree,
// its first page) and showing the product list of a machine with 10,000 products, standing
// on the last one, against plain queries of the same rows: the port's sequences and the
// machine's products read through (the target: at most 3 times as long).
#include "acquisition/station/Canal.h"
#include "acquisition/station/VatProc.h"
#include "bench/Banco.h"
#include "bench/EstacionBanco.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QLabel>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace kstr;

namespace {

constexpr int kCanales = 99, kSecuencias = 50, kProductos = 10000;

QString Producto(int i) { return QString("P%1").arg(i, 5, 10, QChar('0')); }

struct Planta : banco::PlantaEstacion {
    Planta() {
        {
            ado::Connection c;
            c.Open(ConnStr(ctx.Cnx, kJet4, tav));
            c.BeginTrans();
            c.Execute("INSERT INTO COMPUERTOS (Puert, Descr, Conex, [Open]) VALUES (1, 'Banco', 'NADA', 0)");
            for (int k = 1; k <= kCanales; ++k) {
                c.Execute("INSERT INTO COMCANALES (Puert, Canal, Descr) VALUES (1, ?, 'Canal')", {k});
                for (int s = 1; s <= kSecuencias; ++s)
                    c.Execute("INSERT INTO COMCONFI (Puert, Canal, Secue, Opera, Estac, Maqui, Produ, Forma, Carac) "
                              "VALUES (1, ?, ?, 'ADMIN', 'E1', 'M1', 'P1', 'F1', 'DIAM')",
                              {k, s});
            }
            c.CommitTrans();
        }
        ado::Connection c;
        c.Open(ctx.Cnx.StrCnxConf);
        c.BeginTrans();
        c.Execute("INSERT INTO MAQ (MAQCLAVE, MAQDESC1) VALUES ('M1', 'Prensa')");
        for (int i = 1; i <= kProductos; ++i) {
            c.Execute("INSERT INTO PRO (PROCLAVE, PRODESC1) VALUES (?, ?)", {Producto(i), "Producto " + QString::number(i)});
            c.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1', ?)", {Producto(i)});
        }
        c.CommitTrans();
        vat = std::make_unique<VatProc>(ctx);
        vat->IniArch();
        vat->IniSecue();
    }
    std::unique_ptr<VatProc> vat;
};

Planta& LaPlanta() {
    static Planta p;
    return p;
}

double Segundos(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The port's sequences and the machine's products, every row read.
double Plano(Planta& p) {
    const auto t0 = std::chrono::steady_clock::now();
    long suma = 0;
    {
        ado::Connection c;
        c.Open(ConnStr(p.ctx.Cnx, kJet4, p.tav));
        ado::Recordset rs;
        rs.Open("Select * from COMCONFI where Puert = 1 order by Canal, Secue", c);
        for (; !rs.Eof(); rs.MoveNext()) suma += rs.Value("Canal").toInt() + rs.Value("Secue").toInt();
    }
    ado::Connection c;
    c.Open(p.ctx.Cnx.StrCnxConf);
    ado::Recordset rs;
    rs.Open("Select PXMPRODU, PRODESC1 from PXM inner join PRO on PXM.PXMPRODU = PRO.PROCLAVE where PXMMAQUI = 'M1' "
            "order by PXMPRODU",
            c);
    for (; !rs.Eof(); rs.MoveNext()) suma += rs.Value("PXMPRODU").toString().size();
    benchmark::DoNotOptimize(suma);
    return Segundos(t0);
}

void AbreEditor(benchmark::State& st) {
    Planta& p = LaPlanta();
    double editor = 0, plano = 0;
    for (auto _ : st) {
        st.PauseTiming();
        plano += Plano(p);
        st.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        {
            Canal w(p.ctx, *p.vat, 1);
            w.Form_Load();
            w.show();
            w.txtMaqui->setText("M1");
            w.txtProdu->setText(Producto(kProductos));
            w.Elige("PXM");
            QCoreApplication::processEvents();
            if (!p.ui.Mostrados.empty() || w.lblDesc[clave::Produ]->text() != "Producto " + QString::number(kProductos))
                st.SkipWithError(qPrintable("the editor failed: " + p.ui.Textos().join(" | ")));
        }
        editor += Segundos(t0);
    }
    st.counters["veces"] = editor / plano;   // target: at most 3
    st.counters["secuencias"] = kCanales * kSecuencias;
    st.counters["productos"] = kProductos;
}

}  // namespace

BENCHMARK(AbreEditor)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) { return banco::CorreBancos(argc, argv); }
