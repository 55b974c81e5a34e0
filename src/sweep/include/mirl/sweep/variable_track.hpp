#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "mirl/sweep/measure.hpp"

namespace mirl {

// What a sweep keeps of one variable while a run goes on, to work out its measures at the end.
// The run shows it the variable after each tick from firstTick() on. The window's measures need
// only the last `window` ticks, summed up as they come: a sum, a least and a greatest value.
// Settle needs every tick, kept (kSettleTickBytes a tick, hence kMostSettleTicks), because only the
// final value says which ticks were near it. A variable measured by its final value alone is not
// watched at all.
//
// Settle is the day after the first tick from which the variable stays within kSettleBand of its
// final value's magnitude to the end. A variable counts as settled only when it stays so at least
// over the whole window: one that only passes near its final value in the last days (an
// oscillation), or whose final value is no finite number, never settles, and its settle is NaN.

class VariableTrack {
public:
    /// Starts watching a run of `ticks` ticks whose window is its last `window` (1..ticks);
    /// `windowed` for the window's measures, `series` for settle. A series kept from an earlier
    /// run gives up its values but keeps its storage.
    void Start(std::int64_t ticks, std::int64_t window, bool windowed, bool series);

    /// The first tick after which the variable is to be observed; ticks + 1 when none is.
    std::int64_t firstTick() const { return firstTick_; }

    /// The variable's value and the days after the next tick, from firstTick() on.
    void Observe(double value, double days) {
        ++observed_;
        if (series_) {
            values_.push_back(value);
            days_.push_back(days);
        }
        if (observed_ > beforeWindow_) {
            sum_ += value;
            if (value < least_) least_ = value;
            if (value > greatest_) greatest_ = value;
            if (std::isnan(value)) sawNaN_ = true;
        }
    }

    /// The measure once the last tick is observed, `final` being the value after it. A NaN in the
    /// window makes the mean, min, max and amplitude NaN.
    double Result(MeasureKind kind, double final) const;

private:
    double Settle(double final) const;

    std::int64_t ticks_ = 0;
    std::int64_t window_ = 1;
    std::int64_t firstTick_ = 1;
    bool series_ = false;
    std::int64_t observed_ = 0;
    std::int64_t beforeWindow_ = 0; ///< observations that come before the window
    double sum_ = 0;
    double least_ = std::numeric_limits<double>::infinity();
    double greatest_ = -std::numeric_limits<double>::infinity();
    bool sawNaN_ = false;
    std::vector<double> values_;
    std::vector<double> days_;
};

} // namespace mirl
