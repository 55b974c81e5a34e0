/*
 * Sets up a variable's track for a run and turns what Observe gathered into measures. Start must
 * come before each run's first observation, and Result after its last.
 */
#include "mirl/sweep/variable_track.hpp"

#include <cmath>

namespace mirl {

void VariableTrack::Start(std::int64_t ticks, std::int64_t window, bool windowed, bool series) {
    ticks_ = ticks;
    window_ = window;
    series_ = series;
    firstTick_ = series ? 1 : (windowed ? ticks - window + 1 : ticks + 1);
    observed_ = 0;
    // For 100 ticks and a window of 10, window measures alone start at tick 91 with 0 observations
    // before the window; with settle they start at tick 1 with 90.
    beforeWindow_ = windowed ? ticks - window - (firstTick_ - 1) : ticks;
    sum_ = 0;
    least_ = std::numeric_limits<double>::infinity();
    greatest_ = -std::numeric_limits<double>::infinity();
    sawNaN_ = false;
    values_.clear();
    days_.clear();
}

double VariableTrack::Result(MeasureKind kind, double final) const {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    switch (kind) {
    case MeasureKind::Final:
        return final;
    case MeasureKind::Mean:
        return sum_ / static_cast<double>(window_);
    case MeasureKind::Min:
        // A NaN loses every comparison and would leave no trace in least_ or greatest_, hence the
        // flag; the sum carries it by itself.
        return sawNaN_ ? kNaN : least_;
    case MeasureKind::Max:
        return sawNaN_ ? kNaN : greatest_;
    case MeasureKind::Amplitude:
        return sawNaN_ ? kNaN : greatest_ - least_;
    case MeasureKind::Settle:
        return Settle(final);
    }
    return kNaN;
}

double VariableTrack::Settle(double final) const {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(final)) return kNaN;
    const double band = kSettleBand * std::fabs(final);
    // The first of the ticks that stay near the final value to the end.
    std::size_t first = values_.size();
    // A NaN on the way fails the comparison and ends the walk back.
    while (first > 0 && std::fabs(values_[first - 1] - final) <= band) {
        --first;
    }
    const auto windowStart = static_cast<std::size_t>(ticks_ - window_);
    return first <= windowStart ? days_[first] : kNaN;
}

} // namespace mirl
