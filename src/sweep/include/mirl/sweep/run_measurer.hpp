#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "mirl/scenario/merged_run.hpp"
#include "mirl/sweep/measure.hpp"
#include "mirl/sweep/variable_track.hpp"

namespace mirl {

// One run of a sweep, summed up by its measures. The run goes as the plain runner runs it (a
// ScenarioRun), in stretches of plain ticks up to the first tick a measure watches, then with an
// observer that hands each watched variable to its VariableTrack after every tick. Between two
// stretches it asks whether to stop, so that a sweep stops within a few milliseconds of being
// told to.

/// Sees a run's state at the ticks its rows are printed: after every `every`-th tick, and after
/// the last.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void Row(std::int64_t tick, const Market& market) = 0;
    std::int64_t every = 1;
};

class RunMeasurer {
public:
    /// Measures `measures` (at least one) over the window of `windowDays` days (nothing: the
    /// last tenth of each run).
    RunMeasurer(std::span<const Measure> measures, std::optional<double> windowDays);

    /// Ticks between two questions whether to stop (a few milliseconds of the model's work).
    static constexpr std::int64_t kStride = 1 << 16;

    /// Does `run` to its last tick (at least one) and puts one value per measure into `out`, in
    /// the order of the measures. `stopped` is asked between stretches of at most kStride ticks;
    /// when it says true the run is given up and Run returns false. `ticksDone`, if given,
    /// counts the ticks as they are done, for a progress report; `rows`, if given, sees the
    /// market at its rows' ticks.
    bool Run(const MergedRun& run, std::span<double> out, const std::function<bool()>& stopped,
             std::atomic<std::int64_t>* ticksDone = nullptr, RowSink* rows = nullptr);

private:
    struct Watched {
        double Market::*member = nullptr;
        bool windowed = false; ///< a measure of it looks at the window
        bool series = false;   ///< a measure of it is settle
        VariableTrack track;
    };

    std::vector<Measure> measures_;
    std::optional<double> windowDays_;
    std::vector<Watched> watched_;
    /// For each measure, its variable's place in watched_; -1 for a final value, read at the end.
    std::vector<int> watchedIndex_;
};

} // namespace mirl
