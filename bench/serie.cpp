// Drawing a 10,000-point series with its alarm marks on a 640 x 480 picture, against the
// bare polyline of the same points.
#include "bench/Banco.h"
#include "core/output/Series.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using namespace kstr;

constexpr int kPuntos = 10000;

struct Escena {
    InteraccionGuion ui;
    TablaIdioma lang;
    PaletaRec paleta;
    GrafParmRec graf;
    ParamImpreRec impre;
    SeriesGraf g;
    QImage imagen{640, 480, QImage::Format_RGB32};

    Escena() {
        for (int i = 0; i < 21; ++i) paleta.Color[size_t(i)] = RGBVB(10 * i, 200 - 5 * i, 40 + 9 * i);
        g.PosSerie.Dimensiona(kPuntos, 1);
        g.ValSerie.Dimensiona(kPuntos, 1);
        g.BitsAlarma.Dimensiona(kPuntos, 1);
        for (int p = 1; p <= kPuntos; ++p) {
            g.PosSerie(p, 1) = p;
            g.ValSerie(p, 1) = 10 + 0.4 * std::sin(p * 0.37) + 0.3 * std::sin(p * 2.9);
            // Every point carries a mark: run bits, limit bits, specification bits.
            const int32_t bits[] = {0, 1, 2, 8, 16, 32, 1024, 4096, 8192, 32768, 0, 0};
            g.BitsAlarma(p, 1) = bits[p % 12];
        }
        imagen.setDotsPerMeterX(3780);
        imagen.setDotsPerMeterY(3780);
    }

    void Traza(int marcas) {
        imagen.fill(Qt::white);
        ObjSalida o(&imagen);
        Salida s(paleta, graf, impre, lang, ui);
        s.Obj = &o;
        TrazaSerie(s, g, 1, 60, 80, 620, 440, kPuntos, 11, 9, 3, marcas, 0, 1);
    }
};

Escena& LaEscena() {
    static Escena e;
    return e;
}

void BM_PolilineaSola(benchmark::State& st) {
    Escena& e = LaEscena();
    for (auto _ : st) {
        e.Traza(0);
        benchmark::DoNotOptimize(e.imagen.constBits());
    }
}
BENCHMARK(BM_PolilineaSola)->Unit(benchmark::kMillisecond);

void BM_SerieConAlarmas(benchmark::State& st) {
    Escena& e = LaEscena();
    for (auto _ : st) {
        e.Traza(1);
        benchmark::DoNotOptimize(e.imagen.constBits());
    }
}
BENCHMARK(BM_SerieConAlarmas)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
