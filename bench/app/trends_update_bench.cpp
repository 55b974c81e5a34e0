// One update of the trends window, as the main window makes it at a dashboard redraw: the
// history takes its sample, and the strip charts are brought up to date. The market is real,
// run ahead of time with the controls' defaults, so the lines move as they do in the window.
// Argument: the days shown (1, 5, 25, 100), with the history full (2000 points).
//   BM_TrendsUpdate      the sample and the canvas's drawing, which the window does on its own
//                        (target: under 200 us)
//   BM_TrendsViewUpdate  the same through the widget: its Refresh and the paint of the area that
//                        changed, on the offscreen platform (no window system behind it)

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "mirl/app/trend_history.hpp"
#include "mirl/app/trend_view.hpp"
#include "mirl/chart/trend_canvas.hpp"
#include "mirl/model/market.hpp"
#include "mirl/model/parameter_table.hpp"

namespace {

using namespace mirl;

constexpr int kTicksPerRedraw = 50;

/// The market at many redraws in a row, from the start with the controls' defaults.
const std::vector<Market>& Redraws() {
    static const std::vector<Market> redraws = [] {
        constexpr std::size_t kCount = 6000;
        std::vector<Market> states;
        states.reserve(kCount);
        Market market;
        market.InitModel([](ControlId id) { return DefaultControlValue(id); });
        for (std::size_t i = 0; i < kCount; ++i) {
            for (int tick = 0; tick < kTicksPerRedraw; ++tick)
                market.Tick();
            states.push_back(market);
        }
        return states;
    }();
    return redraws;
}

/// The redraws one after the other, for as long as asked: past the last of Redraws() they start
/// again from the first, their days moved on, so the days never go back.
class RedrawFeed {
public:
    /// Samples the next redraw into `history`.
    void SampleInto(TrendHistory& history) {
        const std::vector<Market>& redraws = Redraws();
        Market market = redraws[next_ % redraws.size()];
        const auto round = static_cast<double>(next_ / redraws.size());
        market.days += round * redraws.back().days;
        ++next_;
        history.Sample(static_cast<std::int64_t>(next_) * kTicksPerRedraw, market);
    }

    /// Fills `history` up to its capacity.
    void Fill(TrendHistory& history) {
        for (std::size_t i = 0; i < history.capacity(); ++i)
            SampleInto(history);
    }

private:
    std::size_t next_ = 0;
};

void BM_TrendsUpdate(benchmark::State& state) {
    const auto days = static_cast<double>(state.range(0));
    TrendHistory history;
    RedrawFeed feed;
    feed.Fill(history);
    TrendCanvas canvas(QSize(720, 560));
    canvas.Draw(history.Chart(days));
    for (auto _ : state) {
        feed.SampleInto(history);
        benchmark::DoNotOptimize(canvas.Draw(history.Chart(days)));
    }
}
BENCHMARK(BM_TrendsUpdate)->Arg(1)->Arg(5)->Arg(25)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_TrendsViewUpdate(benchmark::State& state) {
    const auto days = static_cast<double>(state.range(0));
    TrendHistory history;
    RedrawFeed feed;
    feed.Fill(history);
    TrendView view([&] { return history.Chart(days); });
    view.resize(720, 560);
    view.show();
    QApplication::processEvents();
    for (auto _ : state) {
        feed.SampleInto(history);
        view.Refresh();
        QApplication::processEvents(); // the paint of the area that changed
    }
}
BENCHMARK(BM_TrendsViewUpdate)->Arg(1)->Arg(5)->Arg(25)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
