// Records decoded per second for a plain numeric device, a template with separators and a
// binary device, each beside QString::toDouble alone on the texts of the same records.
#include "bench/Banco.h"
#include "core/instrument/Decodifica.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kstr;

constexpr int kRegistros = 1000;

std::vector<ColCarac> Columnas(const QString& equipo) {
    std::vector<ColCarac> c(4);
    for (size_t j = 1; j < c.size(); ++j) {
        c[j].Clave = "C" + QString::number(j);
        c[j].Captura = "A";
        c[j].Anali = "V";
        c[j].Puerto = 1;
        c[j].Equipo = equipo;
        c[j].TipoCom = "RS-232";
    }
    return c;
}

QString Numero(int i) { return QString::number(10 + i * 0.001, 'f', 3); }

// One receive event holding every record, read as the capture reads it.
int64_t Evento(const std::vector<ColCarac>& cols, PuertoDecodifica& p, QByteArray buffer) {
    int64_t valores = 0;
    for (;;) {
        const ResultadoDecodifica r = ComDecodifica({1, &cols, 1, QDateTime()}, buffer, p);
        valores += int64_t(r.Valores.size());
        if (!r.Tomado || buffer.isEmpty()) break;
    }
    return valores;
}

void Base(benchmark::State& st, const QStringList& textos, int porRegistro) {
    for (auto _ : st) {
        double s = 0;
        for (const QString& t : textos) s += t.toDouble();
        benchmark::DoNotOptimize(s);
    }
    st.SetItemsProcessed(st.iterations() * textos.size() / porRegistro);
}

QByteArray RegistrosNumericos() {
    QByteArray b;
    for (int i = 0; i < kRegistros; ++i) b += Numero(i).toLatin1() + "\r\n";
    return b;
}

QStringList TextosNumericos() {
    QStringList t;
    for (int i = 0; i < kRegistros; ++i) t << Numero(i);
    return t;
}

void BM_EquipoNumerico(benchmark::State& st) {
    const auto cols = Columnas("GEN");
    PuertoDecodifica p;
    const QByteArray b = RegistrosNumericos();
    for (auto _ : st) benchmark::DoNotOptimize(Evento(cols, p, b));
    st.SetItemsProcessed(st.iterations() * kRegistros);
}
void BM_EquipoNumerico_toDouble(benchmark::State& st) { Base(st, TextosNumericos(), 1); }

void BM_PlantillaSeparada(benchmark::State& st) {
    const auto cols = Columnas("BAL");
    PuertoDecodifica p;
    p.PonPlantilla("SEP=59,x\n\"\",1,15,C1\n\"\",16,15,C2\nFIN\n");
    QByteArray b;
    for (int i = 0; i < kRegistros; ++i) b += Numero(i).toLatin1() + ";" + Numero(i + 7).toLatin1() + "\r";
    for (auto _ : st) benchmark::DoNotOptimize(Evento(cols, p, b));
    st.SetItemsProcessed(st.iterations() * kRegistros);
}
void BM_PlantillaSeparada_toDouble(benchmark::State& st) {
    QStringList t;
    for (int i = 0; i < kRegistros; ++i) t << Numero(i) << Numero(i + 7);
    Base(st, t, 2);
}

void BM_EquipoBinario(benchmark::State& st) {
    const auto cols = Columnas("TLOAD");
    PuertoDecodifica p;
    std::vector<QByteArray> registros;
    for (int i = 0; i < kRegistros; ++i) {
        QByteArray r;
        for (int32_t v : {10000 + i, 1000 + i, -1000 - i})
            for (int k = 0; k < 4; ++k) r += char((uint32_t(v) >> (8 * k)) & 0xFF);
        registros.push_back(r);
    }
    for (auto _ : st) {
        int64_t n = 0;
        for (const QByteArray& r : registros) n += Evento(cols, p, r);
        benchmark::DoNotOptimize(n);
    }
    st.SetItemsProcessed(st.iterations() * kRegistros);
}
void BM_EquipoBinario_toDouble(benchmark::State& st) {
    QStringList t;
    for (int i = 0; i < kRegistros; ++i)
        t << QString::number((10000 + i) / 100000.0) << QString::number((1000 + i) / 100.0) << QString::number((-1000 - i) / 100.0);
    Base(st, t, 3);
}

}  // namespace

BENCHMARK(BM_EquipoNumerico);
BENCHMARK(BM_EquipoNumerico_toDouble);
BENCHMARK(BM_PlantillaSeparada);
BENCHMARK(BM_PlantillaSeparada_toDouble);
BENCHMARK(BM_EquipoBinario);
BENCHMARK(BM_EquipoBinario_toDouble);
int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
