// Loading a full-size language file: seven languages, 76 tables of 200 items each.
#include "bench/Banco.h"
#include "core/settings/InitIdioma.h"
#include "platform/Interaccion.h"
#include "platform/Texto.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
QByteArray ArchivoCompleto(int tablas, int items) {
    QStringList l{"1", QString::number(tablas - 1), QString::number(items - 1), "7"};
    for (int t = 0; t < tablas; ++t) {
        l << QString::number(t);
        for (int i = 0; i < items; ++i)
            for (int k = 1; k <= 7; ++k)
                l << QString("%1KT   Texto %2 de la tabla %3 en el idioma %4, con acentos: áéíóú")
                         .arg(i % 1000, 3, 10, QChar('0'))
                         .arg(i)
                         .arg(t)
                         .arg(k);
        l << "END";
    }
    return kstr::CodificaUnicode(l);
}

void BM_InitIdiomaCompleto(benchmark::State& st) {
    QTemporaryDir dir;
    QFile f(dir.path() + "/KTLang.ZUL");
    f.open(QIODevice::WriteOnly);
    f.write(ArchivoCompleto(76, 200));
    f.close();
    kstr::InteraccionGuion ui;
    for (auto _ : st) {
        kstr::TablaIdioma t;
        bool ok = kstr::InitIdioma(dir.path() + "/", "KT", t, ui);
        benchmark::DoNotOptimize(ok);
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * QFile(dir.path() + "/KTLang.ZUL").size());
}
BENCHMARK(BM_InitIdiomaCompleto)->Unit(benchmark::kMillisecond);

void BM_InitIdiomaEntregado(benchmark::State& st) {
    kstr::InteraccionGuion ui;
    for (auto _ : st) {
        kstr::TablaIdioma t;
        bool ok = kstr::InitIdioma(QString(KSTR_PLANT_TEMPLATE) + "/ZUL/", "KT", t, ui);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_InitIdiomaEntregado)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
