#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace mirl {

/// The least and greatest finite values seen; NaN and infinities never enter it.
struct ValueRange {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();

    void Include(double value) {
        if (!std::isfinite(value)) return;
        min = std::min(min, value);
        max = std::max(max, value);
    }
    void Include(const ValueRange& other) {
        min = std::min(min, other.min);
        max = std::max(max, other.max);
    }
    /// True until a finite value has been seen.
    bool Empty() const { return !(min <= max); }
};

/// How an axis meets its data.
enum class AxisFit {
    Loose, ///< the axis reaches out to the ticks at or beyond the data's ends (value axes)
    Tight, ///< the axis spans the data exactly, the ticks are the round values inside (time axes)
};

/// An axis's extent and its ticks: multiples of a step of 1, 2 or 5 times a power of ten.
struct AxisTicks {
    double low = 0;                  ///< value at the axis's start
    double high = 1;                 ///< value at the axis's end
    double step = 1;                 ///< distance between two ticks
    std::vector<double> values;      ///< the ticks from low to high, each a whole multiple of step
    std::vector<std::string> labels; ///< one text per tick, written to the step's precision;
                                     ///< empty for a tick that has a gridline and no label
    bool finite = true; ///< false: an end of the range was not finite; the axis is 0..1, no ticks
    friend bool operator==(const AxisTicks&, const AxisTicks&) = default;
};

/// Round ticks for `range`, at most `maxIntervals` steps apart from end to end (Heckbert's nice
/// numbers, taking the smallest step that fits). An empty range (no value, or min above max)
/// gives the axis 0..1; a flat one
/// (every value the same) is widened by a tenth of its value either way, or to -1..1 around zero,
/// as is any range of values so near zero that no step of normal doubles tells them apart
/// (denormals). A range with an end that is NaN or infinite gives 0..1 without ticks, marked not
/// finite. Ends near the largest double never overflow: the axis keeps within them.
AxisTicks NiceTicks(ValueRange range, int maxIntervals, AxisFit fit = AxisFit::Loose);

/// The span from the first to the last tick NiceTicks would give a loose axis, without making
/// the ticks and their labels.
double NiceSpan(ValueRange range, int maxIntervals);

/// Ticks of a logarithmic axis, `range` holding the base-10 logarithms of its ends: a tick at each
/// power of ten inside (every second, fifth, ... one when there are more than `maxIntervals`),
/// with 2 and 5 times each power between them where the axis has room for three ticks a decade,
/// and at round values of the axis's own numbers where it spans less than a decade. The ticks are
/// logarithms, their labels the numbers ("0.01", "2", "100"). The axis spans `range` exactly.
AxisTicks LogTicks(ValueRange range, int maxIntervals);

/// The step after `step` in the series NiceTicks takes its steps from (1, 2, 5, 10, 20, ...
/// times a power of ten); infinity after the largest.
double CoarserStep(double step);

/// `ticks` labelled only at the multiples of `labelStep`, a step of the same series and no finer
/// than theirs, each label written to its precision. Where `labelStep` is a whole number of
/// ticks' steps, the ticks stay as they are and the others' labels are empty (gridlines without
/// labels); otherwise the ticks become the multiples of `labelStep` inside the axis. The axis
/// keeps its ends.
AxisTicks LabelledAt(const AxisTicks& ticks, double labelStep);

/// The text of a tick at `value` on an axis of ticks `step` apart: fixed notation with as many
/// decimals as the step needs ("0.25" is never a tick: steps are 1, 2 or 5 x 10^n), or for very
/// large or very small steps the shortest exponent form ("1.5e9", "2e-7", and "0").
std::string TickLabel(double value, double step);

} // namespace mirl
