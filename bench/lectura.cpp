// The station's reading road. Lectura20Puertos: readings committed per second from twenty
// pseudo terminals (socat), each sending what 9600 baud carries in 0.1 s (13 records of 7
// bytes) at a time, through the station window into twenty sheets (the target: 500 a second).
// GrabaKSTR/<rows>: one value written into a sheet of 1,000 or 100,000 rows (the target: the
// cost per reading within 1.5 times between the two).
#include "acquisition/station/Vat.h"
#include "acquisition/station/VatLee.h"
#include "acquisition/station/VatProc.h"
#include "bench/Banco.h"
#include "core/db/Esquema.h"
#include "core/instrument/PuertosInstalacion.h"
#include "core/settings/InitIdioma.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "tests/support/ParPty.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kstr;

namespace {

constexpr int kPuertos = 20;

QString Maquina(int p) { return QString("M%1").arg(p, 2, 10, QChar('0')); }

struct Planta {
    Planta() : ctx(ui) {
        raiz = dir.path() + "/";
        QDir().mkpath(raiz + "ZUL");
        for (const QString& f : QDir(QString(KSTR_PLANT_TEMPLATE) + "/ZUL").entryList(QDir::Files))
            QFile::copy(QString(KSTR_PLANT_TEMPLATE) + "/ZUL/" + f, raiz + "ZUL/" + f);
        const QString tav = raiz + "TavConf2012.mdb";
        GrabaArchivo(raiz + "ZUL/TavDirec.ZUL", A1252(tav + "\r\n"));
        CreaBaseAdquisicion(tav, QString());
        CreaBaseConfiguracion(raiz + "KSTR2012.MDB", QString());
        ctx.Dir.DirPrograma = raiz;
        ctx.Dir.DirParam = raiz + "ZUL/";
        ctx.Cnx.DirConf = ctx.Cnx.DirDatos = raiz;
        ctx.Cnx.StrCnxConf = ConnStr(ctx.Cnx, kJet4, raiz + "KSTR2012.MDB");
        ctx.Turnos.Filas = {{"1", 2400, "24:00"}};
        ctx.EnArranque = false;
        InitIdioma(ctx.Dir.DirParam, "KT", ctx.Lang, ui);
        ado::Connection cat, c;
        cat.Open(ctx.Cnx.StrCnxConf);
        cat.Execute("INSERT INTO INS (INSCLAVE, INSTIPOC, INSBAUDI, INSPARID, INSBDATO, INSBPARO, INSTERMI) VALUES "
                    "('BAL', 'RS-232', '9600', 'N', '8', '1', '13')");
        c.Open(ConnStr(ctx.Cnx, kJet4, tav));
        for (int p = 1; p <= kPuertos; ++p) {
            c.Execute("INSERT INTO COMPUERTOS (Puert, Descr, Conex, [Open]) VALUES (?, 'B', 'BAL', -1)", {p});
            c.Execute("INSERT INTO COMCANALES (Puert, Canal, Descr) VALUES (?, 1, '')", {p});
            c.Execute("INSERT INTO COMCONFI (Puert, Canal, Secue, Opera, Forma, Maqui, Produ, Carac, DTMP) VALUES "
                      "(?, 1, 1, 'ANA', 'F1', ?, 'P1', 'DIAM', 0)",
                      {p, Maquina(p)});
        }
    }
    // The sheet of port p's machine with `filas` rows.
    QString Hoja(int p, int filas) {
        QDir().mkpath(raiz + "F1/" + Maquina(p));
        const QString ruta = raiz + "F1/" + Maquina(p) + "/P1.MDB";
        CreaModeloHoja(ruta);
        ado::Connection h;
        h.Open(ConnStr(ConexionRec{}, kJet4, ruta));
        h.Execute("ALTER TABLE Datos ADD [DIAM] DOUBLE");
        h.BeginTrans();
        const QDateTime t0(QDate(2025, 1, 1), QTime(0, 0));
        for (int i = 0; i < filas; ++i)
            h.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR, DIAM) VALUES (?, 1, 'ANA', ?)",
                      {t0.addSecs(i * 60), 10.0 + i % 7});
        h.CommitTrans();
        return ruta;
    }

    QTemporaryDir dir;
    QString raiz;
    InteraccionGuion ui;
    TavContexto ctx;
};

void Lectura20Puertos(benchmark::State& state) {
    Planta pl;
    std::vector<std::unique_ptr<test::ParPty>> pares;
    InstalacionRec inst;
    for (int p = 1; p <= kPuertos; ++p) {
        pares.push_back(std::make_unique<test::ParPty>());
        if (!pares.back()->Listo()) {
            state.SkipWithError("socat gave no pseudo terminal");
            return;
        }
        inst.PuertosSerie[p] = pares.back()->A();
        pl.Hoja(p, 1000);
    }
    AplicaPuertosSerie(inst);
    Vat v(pl.ctx);
    v.Form_Load();
    constexpr int kRafaga = 13;   // records of 7 bytes per port and iteration: 0.1 s at 9600 baud
    long total = 0;
    int valor = 0;
    for (auto _ : state) {
        for (auto& par : pares) {
            QByteArray d;
            for (int k = 0; k < kRafaga; ++k) d += QByteArray::number(10 + (++valor % 1000) / 1000.0, 'f', 3) + "\r";
            par->EscribeB(d);
        }
        const long objetivo = total + kPuertos * kRafaga;
        for (;;) {
            long g = 0;
            for (int p = 1; p <= kPuertos; ++p) g += pl.ctx.Tablas.Grabadas[size_t(p)];
            if (g >= objetivo) break;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        total = objetivo;
    }
    state.counters["lecturas/s"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
    v.Termina();
    AplicaPuertosSerie(InstalacionRec{});
}

void GrabaKSTR(benchmark::State& state) {
    Planta pl;
    pl.Hoja(1, int(state.range(0)));
    std::array<PuertoSerie*, MAXPUERTO + 1> comm{};
    std::array<ClienteTcp*, MAXPUERTO + 1> socket{};
    VatLee lee(pl.ctx, comm, socket);
    EscrituraHoja w{"F1", Maquina(1), "P1", "DIAM", {}, {}, "ANA", "12.5", 0};
    long cuenta = 0;
    for (auto _ : state)
        if (lee.GrabaKSTR(w, cuenta) != codeErr::Grabado) state.SkipWithError("the write failed");
    state.SetItemsProcessed(cuenta);
}

}  // namespace

BENCHMARK(Lectura20Puertos)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GrabaKSTR)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return banco::CorreBancos(argc, argv); }
