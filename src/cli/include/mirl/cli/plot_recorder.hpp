#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "mirl/chart/gauged_trends.hpp"
#include "mirl/chart/run_decimator.hpp"
#include "mirl/chart/series_view.hpp"
#include "mirl/chart/trend_chart.hpp"
#include "mirl/model/market.hpp"
#include "mirl/scenario/scheduled_change.hpp"

namespace mirl {

// The run as its trend chart (--plot) shows it, taken while the run goes on. The chosen
// variables are read after every tick into a RunDecimator, which keeps each column's first, last,
// least and greatest value: no spike is lost, and the memory is the same for a thousand ticks or
// ten billion. The references (refVm and the like) move only when a control's handler runs, so
// they are read only after the changes and kept as steps, which costs the ticks nothing. Each
// group of changes made before one tick becomes one marker, labelled with the controls' captions
// and the texts they took.
//
// The time axis runs from the start state (sample 0, the day the run starts) to the state after
// the last tick, in steps of the tick's length: the market's own clock, a sum of the steps, may
// stray from it in the last bits. A change is marked on the day of the tick before it, where its
// references step straight up or down.

class PlotRecorder {
public:
    /// A run of `ticks` ticks from `start`, the market before its first tick and before the
    /// changes due at it, charted as `panels` on a time axis cut into `columns` columns.
    PlotRecorder(std::vector<TrendPanel> panels, const Market& start, std::int64_t ticks,
                 std::size_t columns);

    /// Marks the changes just applied to `market` and takes the references they may have moved.
    void Changed(const Market& market, std::span<const ScheduledChange> changes);

    /// Takes the chosen variables after a tick.
    void Ticked(const Market& market) noexcept {
        decimator_.PushWith([&](std::size_t s) { return market.*values_[s]; });
    }

    /// The chart of the run so far over the whole run's time axis. It borrows from the recorder
    /// and lasts until the next call or the recorder's end.
    const TrendChart& Chart();

    /// Bytes held while the run goes on: fixed by the variables and the columns, and a few more
    /// for each change.
    std::size_t MemoryBytes() const;

private:
    /// A gauged variable's reference as steps: a point where the run starts, and two on the day
    /// of each change that moved it, the value before and after.
    struct ReferenceSteps {
        std::size_t series;
        double Market::*member;
        SeriesPoints steps;
    };

    /// The day of sample `sample`, as the decimator has it: the start is sample 0, the state
    /// after tick k sample k.
    double SampleDay(std::int64_t sample) const {
        return firstDay_ + static_cast<double>(sample) * dayStep_;
    }

    std::vector<TrendPanel> panels_;
    std::vector<double Market::*> values_; ///< the series' variables, panel after panel
    RunDecimator decimator_;
    std::vector<ReferenceSteps> references_;
    std::vector<DayMarker> markers_;
    double firstDay_;
    double dayStep_;
    double lastDay_;

    // What Chart() shows.
    std::vector<SeriesPoints> points_;
    std::vector<SeriesPoints> drawnReferences_;
    TrendChart chart_;
};

} // namespace mirl
