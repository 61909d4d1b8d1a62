// Records the station decodes per second by its device-code table, cut from a port's input as
// the station cuts them, for a plain numeric code, a multiplexer, a binary and a dated code;
// "ratio" is the decoding time over QString::toDouble alone on the value texts of the same
// records.
#include "bench/Banco.h"
#include "core/instrument/DecodificaEstacion.h"
#include "platform/Texto.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace kstr;
using Reloj = std::chrono::steady_clock;

constexpr int kRegistros = 1000;

QString Numero(int i) { return QString::number(10 + i * 0.001, 'f', 3); }

double Desde(Reloj::time_point t0) { return std::chrono::duration<double>(Reloj::now() - t0).count(); }

// Decodes the port's input (text records ended by a carriage return, or binary records of
// `binario` bytes) each iteration; the decoding alone is timed.
void Mide(benchmark::State& st, const QString& codigo, const QByteArray& entrada, int binario,
          const QStringList& valores) {
    PuertoDecodifica p;
    const EntradaEstacion e{1, {}, QDateTime(QDate(2026, 12, 27), QTime(10, 0)), true};
    double decodifica = 0, base = 0;
    int64_t lecturas = 0;
    for (auto _ : st) {
        const auto t0 = Reloj::now();
        int64_t n = 0;
        if (binario > 0) {
            for (qsizetype k = 0; k + binario <= entrada.size(); k += binario) {
                const QByteArray r = entrada.mid(k, binario);
                n += int64_t(DecodificaEstacion(codigo, Desde1252(r), r, e, p).Lecturas.size());
            }
        } else {
            QString r;
            for (qsizetype desde = 0, sig = 0; CortaRegistro(entrada, desde, 13, OpcionesCorte::Estacion(), r, sig);
                 desde = sig)
                n += int64_t(DecodificaEstacion(codigo, r, entrada.mid(desde, sig - desde - 1), e, p).Lecturas.size());
        }
        const double t = Desde(t0);
        const auto t1 = Reloj::now();
        double s = 0;
        for (const QString& v : valores) s += v.toDouble();
        base += Desde(t1);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(n);
        decodifica += t;
        lecturas += n;
        st.SetIterationTime(t);
    }
    if (lecturas != int64_t(st.iterations()) * valores.size()) st.SkipWithError("readings lost");
    st.SetItemsProcessed(st.iterations() * kRegistros);
    st.counters["ratio"] = base > 0 ? decodifica / base : 0;
}

void BM_Numerico(benchmark::State& st) {
    QByteArray b;
    QStringList v;
    for (int i = 0; i < kRegistros; ++i) b += Numero(i).toLatin1() + "\r", v << Numero(i);
    Mide(st, "EQ4HP", b, 0, v);
}

void BM_Multiplexor(benchmark::State& st) {
    QByteArray b;
    QStringList v;
    for (int i = 0; i < kRegistros; ++i) {
        b += QString("%1 +%2\r").arg(i % 8 + 1, 2, 10, QChar('0')).arg(Numero(i)).toLatin1();
        v << Numero(i);
    }
    Mide(st, "MUX10", b, 0, v);
}

void BM_Binario(benchmark::State& st) {
    QByteArray b;
    QStringList v;
    for (int i = 0; i < kRegistros; ++i) {
        for (int32_t x : {100000 + i, 1000 + i, -1000 - i})
            for (int k = 0; k < 4; ++k) b += char((uint32_t(x) >> (8 * k)) & 0xFF);
        v << QString::number((100000 + i) / 100000.0) << QString::number((1000 + i) / 100.0)
          << QString::number((-1000 - i) / 100.0);
    }
    Mide(st, "TLOAD", b, 12, v);
}

void BM_Fechado(benchmark::State& st) {
    QByteArray b;
    QStringList v;
    for (int i = 0; i < kRegistros; ++i) {
        const QString valor = QString::number(10 + i * 0.000001, 'f', 6).leftJustified(9, ' ', true);
        const QDateTime t = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(i * 3671);
        b += ("Y02      " + valor + t.toString("MM/dd/yy hh:mm")).toLatin1() + "\r";
        v << valor;
    }
    Mide(st, "DP3DX", b, 0, v);
}

}  // namespace

BENCHMARK(BM_Numerico)->UseManualTime();
BENCHMARK(BM_Multiplexor)->UseManualTime();
BENCHMARK(BM_Binario)->UseManualTime();
BENCHMARK(BM_Fechado)->UseManualTime();
int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
