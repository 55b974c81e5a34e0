#pragma once

#include <QtGlobal>

#include <benchmark/benchmark.h>

namespace mirl::bench {

/// The main of a benchmark that draws with Qt: the benchmarks run under an `Application`
/// (QGuiApplication, or QApplication for widgets) on the offscreen platform, so that no display
/// is needed and none is measured.
template <class Application> int RunOffscreenBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace mirl::bench
