#include "mirl/chart/nice_ticks.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <system_error>

namespace mirl {

namespace {

/// A tick step: mantissa x 10^exponent, the mantissa 1, 2 or 5.
struct Step {
    int mantissa = 1;
    int exponent = 0;
};

/// Two values this close in relative terms make a flat range: no step could tell them apart in
/// a label of sensible length.
constexpr double kFlatRelativeSpan = 1e-12;

/// Ranges narrower than this are drawn as zero's: their step would not be a normal double, and
/// the labels of its multiples would not read back.
constexpr double kLeastSpan = 1e-290;

constexpr double kLargest = std::numeric_limits<double>::max();

/// A quotient this close to a whole number is taken as that number, so a data end that lies on a
/// tick (0.6 on a step of 0.2) does not grow the axis by one more step.
constexpr double kWholeSnap = 1e-9;

// Labels switch to exponent form for steps of 10^6 and above or 10^-5 and below.
constexpr int kLargestFixedExponent = 5;
constexpr int kSmallestFixedExponent = -4;

double Pow10(int exponent) {
    // Powers of ten up to 10^22 are exact doubles; std::pow is exact there on glibc too, but a
    // loop makes it so everywhere.
    if (exponent >= 0 && exponent <= 22) {
        double result = 1;
        for (int i = 0; i < exponent; ++i)
            result *= 10;
        return result;
    }
    return std::pow(10.0, exponent);
}

double StepValue(Step step) {
    return step.mantissa * Pow10(step.exponent);
}

/// The next larger step: 1 -> 2 -> 5 -> 10.
Step Coarser(Step step) {
    if (step.mantissa < 2) return {2, step.exponent};
    if (step.mantissa < 5) return {5, step.exponent};
    return {1, step.exponent + 1};
}

/// The tick `index` steps from zero. A negative exponent divides by an exact power of ten, so
/// 3 x 0.1 comes out as the double nearest 0.3, not 0.30000000000000004.
double TickValue(double index, Step step) {
    const double value = step.exponent >= 0 ? index * StepValue(step)
                                            : index * step.mantissa / Pow10(-step.exponent);
    return value + 0.0; // no negative zero
}

double Snapped(double quotient) {
    const double whole = std::round(quotient);
    return std::abs(quotient - whole) < kWholeSnap ? whole : quotient;
}

int DecimalExponent(double positive) {
    return static_cast<int>(std::floor(std::log10(positive) + kWholeSnap));
}

/// The step of `size`, a positive finite step of the kind NiceTicks takes.
Step StepOf(double size) {
    Step step{1, DecimalExponent(size)};
    step.mantissa = static_cast<int>(std::lround(size / Pow10(step.exponent)));
    if (step.mantissa >= 10) step = {1, step.exponent + 1};
    return step;
}

std::string Chars(double value, std::chars_format format, int precision) {
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
    if (result.ec != std::errc{}) return "?";
    return std::string(buffer.data(), result.ptr);
}

/// "1.50e+09" as "1.5e9", "2.00e-07" as "2e-7".
std::string CompactExponentForm(std::string_view text) {
    const std::size_t e = text.find('e');
    if (e == std::string_view::npos) return std::string(text);
    std::string_view mantissa = text.substr(0, e);
    if (mantissa.find('.') != std::string_view::npos) {
        while (mantissa.ends_with('0'))
            mantissa.remove_suffix(1);
        if (mantissa.ends_with('.')) mantissa.remove_suffix(1);
    }
    std::string_view exponent = text.substr(e + 1);
    const bool negative = exponent.starts_with('-');
    if (exponent.starts_with('-') || exponent.starts_with('+')) exponent.remove_prefix(1);
    while (exponent.size() > 1 && exponent.starts_with('0'))
        exponent.remove_prefix(1);

    std::string compact(mantissa);
    compact += 'e';
    if (negative) compact += '-';
    compact += exponent;
    return compact;
}

/// The intervals an axis from `lo` to `hi` may have: `maxIntervals`, but at least one, and at
/// least two for loose ends across zero: ends on ticks either side of the tick at zero. With one,
/// no step would do, and ever larger steps would end with both ends rounded to zero.
double MostIntervals(double lo, double hi, int maxIntervals, AxisFit fit) {
    const int least = fit == AxisFit::Loose && lo < 0 && hi > 0 ? 2 : 1;
    return std::max(maxIntervals, least);
}

/// An axis before its ticks are listed: the data's ends (widened when flat), the step, and the
/// first and last ticks as whole numbers of steps.
struct Scale {
    double lo = 0;
    double hi = 1;
    Step step;
    double first = 0;
    double last = 0;
    bool finite = true; // false: the range had an end that is not finite
};

Scale FitScale(ValueRange range, int maxIntervals, AxisFit fit) {
    Scale scale;
    const bool nan = std::isnan(range.min) || std::isnan(range.max);
    if (nan || (!range.Empty() && (std::isinf(range.min) || std::isinf(range.max)))) {
        scale.finite = false;
    } else if (!range.Empty()) {
        scale.lo = range.min;
        scale.hi = range.max;
        const double magnitude = std::max(std::abs(scale.lo), std::abs(scale.hi));
        // Halves, so that the span of ends near the largest double does not overflow.
        const double halfSpan = scale.hi / 2 - scale.lo / 2;
        if (halfSpan <= magnitude * kFlatRelativeSpan / 2 || halfSpan < kLeastSpan / 2) {
            const double middle = scale.lo / 2 + scale.hi / 2;
            const double pad = magnitude < kLeastSpan ? 1 : std::abs(middle) / 10;
            const double centre = magnitude < kLeastSpan ? 0 : middle;
            scale.lo = std::max(centre - pad, -kLargest);
            scale.hi = std::min(centre + pad, kLargest);
        }
    }

    // The span divided first, so that -1e308..1e308 does not overflow.
    const double n = MostIntervals(scale.lo, scale.hi, maxIntervals, fit);
    const double raw = std::min(scale.hi / n - scale.lo / n, kLargest);
    Step& step = scale.step;
    step = {1, DecimalExponent(raw)};
    for (int attempt = 0; attempt < 64; ++attempt) {
        const double size = StepValue(step);
        const double first = Snapped(scale.lo / size);
        const double last = Snapped(scale.hi / size);
        scale.first = fit == AxisFit::Loose ? std::floor(first) : std::ceil(first);
        scale.last = fit == AxisFit::Loose ? std::ceil(last) : std::floor(last);
        const bool fits = fit == AxisFit::Tight ? size >= raw : scale.last - scale.first <= n;
        if (fits) break;
        // None beyond the largest double, where the axis keeps the largest step there is and
        // its few ticks more.
        const Step next = Coarser(step);
        if (!std::isfinite(StepValue(next))) break;
        step = next;
    }
    return scale;
}

} // namespace

double NiceSpan(ValueRange range, int maxIntervals) {
    const Scale scale = FitScale(range, maxIntervals, AxisFit::Loose);
    return TickValue(scale.last, scale.step) - TickValue(scale.first, scale.step);
}

AxisTicks NiceTicks(ValueRange range, int maxIntervals, AxisFit fit) {
    const Scale scale = FitScale(range, maxIntervals, fit);
    const Step step = scale.step;
    const double lo = scale.lo;
    const double hi = scale.hi;
    const double first = scale.first;
    const double last = scale.last;
    const double n = MostIntervals(lo, hi, maxIntervals, fit);

    AxisTicks ticks;
    if (!scale.finite) {
        ticks.finite = false;
        return ticks;
    }
    ticks.step = StepValue(step);
    ticks.low = lo;
    ticks.high = hi;
    if (fit == AxisFit::Loose) {
        const double low = TickValue(first, step);
        const double high = TickValue(last, step);
        // The end ticks reach the data's ends, or miss them by a rounding error when an end
        // lies on a tick. Beyond the largest double the axis keeps the data's own ends.
        if (std::isfinite(low)) ticks.low = low;
        if (std::isfinite(high)) ticks.high = high;
    }
    // At most maxIntervals + 1 ticks (a few more where no larger step is a double); counted in
    // whole numbers, never by adding to a large index.
    const int count = static_cast<int>(std::clamp(last - first, -1.0, n + 2));
    for (int i = 0; i <= count; ++i) {
        const double value = TickValue(first + i, step);
        if (!std::isfinite(value) || value < ticks.low || value > ticks.high) continue;
        ticks.values.push_back(value);
        ticks.labels.push_back(TickLabel(value, ticks.step));
    }
    return ticks;
}

double CoarserStep(double step) {
    if (!(step > 0) || !std::isfinite(step)) return std::numeric_limits<double>::infinity();
    return StepValue(Coarser(StepOf(step)));
}

AxisTicks LabelledAt(const AxisTicks& ticks, double labelStep) {
    if (!ticks.finite || !(labelStep > 0) || !std::isfinite(labelStep) || !(ticks.step > 0))
        return ticks;
    AxisTicks labelled = ticks;
    const double per = Snapped(labelStep / ticks.step);
    if (per >= 1 && per == std::round(per)) {
        // Every per-th tick, counted from zero, keeps its label, written to the coarser
        // step's precision.
        for (std::size_t i = 0; i < ticks.values.size(); ++i) {
            const double index = std::round(ticks.values[i] / ticks.step);
            labelled.labels[i] =
                std::fmod(index, per) == 0 ? TickLabel(ticks.values[i], labelStep) : std::string();
        }
        return labelled;
    }
    const Step step = StepOf(labelStep);
    labelled.step = StepValue(step);
    labelled.values.clear();
    labelled.labels.clear();
    const double first = std::ceil(Snapped(ticks.low / labelled.step));
    const double last = std::floor(Snapped(ticks.high / labelled.step));
    // As many as the finer ticks were, at most.
    const double most = static_cast<double>(ticks.values.size());
    const int count = static_cast<int>(std::clamp(last - first, -1.0, most));
    for (int i = 0; i <= count; ++i) {
        const double value = TickValue(first + i, step);
        if (!std::isfinite(value) || value < ticks.low || value > ticks.high) continue;
        labelled.values.push_back(value);
        labelled.labels.push_back(TickLabel(value, labelled.step));
    }
    return labelled;
}

std::string TickLabel(double value, double step) {
    if (!std::isfinite(value)) return Chars(value, std::chars_format::general, 6);
    const int stepExponent = step > 0 && std::isfinite(step) ? DecimalExponent(step) : 0;
    if (stepExponent >= kSmallestFixedExponent && stepExponent <= kLargestFixedExponent)
        return Chars(value + 0.0, std::chars_format::fixed, std::max(0, -stepExponent));
    if (value == 0) return "0";
    const int digits = std::max(0, DecimalExponent(std::abs(value)) - stepExponent);
    return CompactExponentForm(Chars(value, std::chars_format::scientific, digits));
}

AxisTicks LogTicks(ValueRange range, int maxIntervals) {
    if (range.Empty() || !std::isfinite(range.min) || !std::isfinite(range.max) ||
        !(range.max > range.min))
        return NiceTicks(range, maxIntervals, AxisFit::Tight);
    // Logarithms of round numbers come out a hair off their whole values.
    constexpr double kSlack = 1e-9;
    AxisTicks ticks;
    ticks.low = range.min;
    ticks.high = range.max;
    ticks.step = 1;
    const auto add = [&](double mantissa, double power) {
        const double value = mantissa * std::pow(10.0, power);
        const double log = std::log10(value);
        if (log < range.min - kSlack || log > range.max + kSlack) return;
        ticks.values.push_back(std::clamp(log, range.min, range.max));
        ticks.labels.push_back(TickLabel(value, std::pow(10.0, power)));
    };
    const double firstPower = std::ceil(range.min - kSlack);
    const double lastPower = std::floor(range.max + kSlack);
    const double powers = lastPower - firstPower + 1;
    const double most = std::max(maxIntervals, 1);
    if (powers >= 2) {
        const double stride = std::ceil((powers - 1) / most);
        const bool between = stride == 1 && (powers + 1) * 3 <= most + 1;
        for (double power = between ? firstPower - 1 : firstPower; power <= lastPower;
             power += stride) {
            if (power >= firstPower) add(1, power);
            if (between) {
                add(2, power);
                add(5, power);
            }
        }
        return ticks;
    }
    for (double power = std::floor(range.min); power <= std::ceil(range.max); ++power) {
        for (const double mantissa : {1.0, 2.0, 5.0})
            add(mantissa, power);
    }
    if (ticks.values.size() >= 2 && ticks.values.size() <= static_cast<std::size_t>(most) + 1)
        return ticks;
    // Less than a decade: round ticks of the numbers themselves, placed by their logarithms.
    const AxisTicks plain =
        NiceTicks(ValueRange{std::pow(10.0, range.min), std::pow(10.0, range.max)}, maxIntervals,
                  AxisFit::Tight);
    ticks.values.clear();
    ticks.labels.clear();
    for (std::size_t i = 0; i < plain.values.size(); ++i) {
        if (!(plain.values[i] > 0)) continue;
        ticks.values.push_back(std::clamp(std::log10(plain.values[i]), range.min, range.max));
        ticks.labels.push_back(plain.labels[i]);
    }
    return ticks;
}

} // namespace mirl
