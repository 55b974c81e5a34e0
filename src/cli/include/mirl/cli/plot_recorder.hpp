#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mirl/chart/gauged_trends.hpp"
#include "mirl/chart/run_decimator.hpp"
#include "mirl/chart/series_view.hpp"
#include "mirl/chart/trend_chart.hpp"
#include "mirl/compare/run_comparison.hpp"
#include "mirl/model/market.hpp"
#include "mirl/scenario/scheduled_change.hpp"

namespace mirl {

// A run, or several runs compared, as their trend chart (--plot) shows them, taken while the runs
// go on. The chosen variables are read after every tick into a RunDecimator, which keeps each
// column's first, last, least and greatest value: no spike is lost, and the memory is the same
// for a thousand ticks or ten billion. The references (refVm and the like) move only when a
// control's handler runs, so they are read only after the changes and kept as steps, which costs
// the ticks nothing. Each group of changes made before one tick becomes one marker, labelled with
// the controls' captions and the texts they took.
//
// The time axis runs from the start state (sample 0, the day the run starts) to the state after
// the last tick, in steps of the tick's length: the market's own clock, a sum of the steps, may
// stray from it in the last bits. A change is marked on the day of the tick before it, where its
// references step straight up or down. A stretch of days (--plot-days) keeps only the samples in
// it, so its columns hold the stretch alone; a logarithmic axis (--plot-time log) starts at the
// first tick, with columns as wide on the axis as each other, so the first ticks get columns of
// their own and the later ones share theirs with thousands.

/// Days FROM to TO, both in.
struct DayRange {
    double from = 0;
    double to = 0;
};

/// What a trend chart shows beyond its variables.
struct PlotView {
    std::optional<DayRange> days;   ///< the stretch drawn; none: the whole run
    TimeAxis time = TimeAxis::Days; ///< a straight day axis, or a logarithmic one
    bool differences = false;       ///< a strip under each variable's: each run less the first
};

class PlotRecorder {
public:
    /// A run of `ticks` ticks from `start`, the market before its first tick and before the
    /// changes due at it, charted as `panels` on a time axis cut into `columns` columns. Throws
    /// a Failure when `view` asks for a stretch of days the run does not have.
    PlotRecorder(std::vector<TrendPanel> panels, const Market& start, std::int64_t ticks,
                 std::size_t columns, const PlotView& view = {});

    /// Runs compared, each named and started at the same place in `names` and `starts`, all on
    /// the same `ticks` steps: each variable's strip holds a line per run.
    PlotRecorder(std::vector<TrendPanel> panels, std::span<const std::string> names,
                 std::span<const Market* const> starts, std::int64_t ticks, std::size_t columns,
                 const PlotView& view = {});

    /// Marks the changes just applied to run `run`'s market and takes the references they may
    /// have moved.
    void Changed(std::size_t run, const Market& market, std::span<const ScheduledChange> changes);
    /// Changed for a chart of one run.
    void Changed(const Market& market, std::span<const ScheduledChange> changes) {
        Changed(0, market, changes);
    }

    /// Takes the chosen variables of a chart of one run after a tick.
    void Ticked(const Market& market) noexcept {
        if (!Offer()) return;
        decimator_.PushWith([&](std::size_t s) { return market.*values_[s]; });
    }

    /// Takes the chosen variables of every run after a step of them all, and their differences.
    void Ticked(const RunComparison& runs) noexcept;

    /// The chart of the runs so far over the whole time axis. It borrows from the recorder and
    /// lasts until the next call or the recorder's end.
    const TrendChart& Chart();

    /// Bytes held while the run goes on: fixed by the variables and the columns, and a few more
    /// for each change.
    std::size_t MemoryBytes() const;

private:
    /// A gauged variable's reference in one run as steps: a point where the run starts, and two
    /// on the day of each change that moved it, the value before and after.
    struct ReferenceSteps {
        std::size_t series;
        std::size_t run;
        double Market::*member;
        SeriesPoints steps;
    };

    /// Counts the next sample; true when the view keeps it.
    bool Offer() noexcept {
        const std::int64_t sample = ++offered_;
        return sample >= firstSample_ && sample <= lastSample_;
    }

    /// The day of sample `sample` (the start is sample 0, the state after tick k sample k).
    double SampleDay(std::int64_t sample) const {
        return startDay_ + static_cast<double>(sample) * dayStep_;
    }
    /// Where `day` goes on the time axis: itself, or on a logarithmic axis the logarithm of the
    /// days since the start, days before the first tick's held at the axis's left end.
    double AxisDay(double day) const;

    std::vector<TrendPanel> panels_;
    std::vector<std::string> names_;
    std::size_t runs_;
    PlotView view_;
    std::vector<double Market::*> values_; ///< the variables, panel after panel
    std::size_t variables_;                ///< per run
    std::int64_t firstSample_ = 0;         ///< the samples the view keeps
    std::int64_t lastSample_ = 0;
    std::int64_t offered_ = -1; ///< the last sample offered
    double startDay_;
    double dayStep_;
    RunDecimator decimator_;
    std::vector<ReferenceSteps> references_;
    std::vector<DayMarker> markers_; ///< in the run's days, not yet on the axis

    // What Chart() shows.
    std::vector<SeriesPoints> points_;
    std::vector<SeriesPoints> drawnReferences_;
    TrendChart chart_;
};

} // namespace mirl
