#pragma once
// The main() of every benchmark. Benchmarks run on the offscreen platform, whatever the
// environment says, so they need no display and measure no window system; one application
// object stands for the whole run. `alTerminar` releases what must go before the application.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>

namespace kstr::banco {

inline int CorreBancos(int argc, char** argv, const std::function<void()>& alTerminar = {}) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (alTerminar) alTerminar();
    return 0;
}

}  // namespace kstr::banco
