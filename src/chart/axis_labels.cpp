#include "mirl/chart/axis_labels.hpp"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

// An axis's labels are a reader's ruler: when only some of them fit, leaving out whichever touch
// a neighbour leaves an uneven set (0, 40, 60, 100) that reads as a bent scale. So the labels
// are chosen as a whole: the multiples of one step, the finest of the ticks' series whose every
// label fits, end labels pulled into the plot included, the ticks between kept as gridlines.
// Only where no such set fits is one left without an end label (the rest stay evenly spaced),
// and only where none of those fits either do two labels, or one, stand alone.

namespace mirl {

namespace {

/// A tick's logarithm this near a whole number is a power of ten.
constexpr double kWholeLog = 1e-6;
/// Pixels within which two labels count as equally near their ticks.
constexpr double kPullSlack = 0.5;

std::size_t LabelCount(const AxisTicks& ticks) {
    return static_cast<std::size_t>(
        std::count_if(ticks.labels.begin(), ticks.labels.end(),
                      [](const auto& label) { return !label.empty(); }));
}

/// `ticks` with the labels of the ticks at `keep` only.
AxisTicks Keeping(const AxisTicks& ticks, const std::vector<std::size_t>& keep) {
    AxisTicks kept = ticks;
    for (std::string& label : kept.labels)
        label.clear();
    for (const std::size_t i : keep)
        kept.labels[i] = ticks.labels[i];
    return kept;
}

/// How far the labels of `ticks` are moved off their ticks, at most: a stacked label near an
/// end is pulled into its room.
double Pull(const AxisTicks& ticks, const LabelRoom& room, const QFontMetricsF& metrics) {
    if (room.orientation != Qt::Vertical) return 0;
    double most = 0;
    for (std::size_t i = 0; i < ticks.values.size(); ++i) {
        if (ticks.labels[i].empty()) continue;
        const double y = room.map(ticks.values[i]);
        most = std::max(
            most, std::abs(StackedLabelCentre(y, room.least, room.most, metrics.height()) - y));
    }
    return most;
}

/// `set` without its first labelled tick's label (`first`), its last's (`last`), or both.
AxisTicks Trimmed(const AxisTicks& set, bool first, bool last) {
    AxisTicks trimmed = set;
    const auto labelled = [](const std::string& label) { return !label.empty(); };
    if (first) {
        const auto found = std::find_if(trimmed.labels.begin(), trimmed.labels.end(), labelled);
        if (found != trimmed.labels.end()) found->clear();
    }
    if (last) {
        const auto found = std::find_if(trimmed.labels.rbegin(), trimmed.labels.rend(), labelled);
        if (found != trimmed.labels.rend()) found->clear();
    }
    return trimmed;
}

/// The labelling of `ticks` that fits `room`, from `sets` of evenly spaced labels, finest first:
/// the first set whose labels all fit, two at least; else the first that does without a label
/// at an end (clipped by the picture's edge, or pulled in against its neighbour), the sets from
/// `trimFrom` on only; else two labels of `ticks`, the end ticks' or the pair furthest apart that
/// fits; else the one label that fits nearest its tick; else none.
AxisTicks FirstThatFits(const AxisTicks& ticks, const std::vector<AxisTicks>& sets,
                        std::size_t trimFrom, const LabelRoom& room, const QFontMetricsF& metrics) {
    const auto fits = [&](const AxisTicks& set, std::size_t least) {
        return LabelCount(set) >= least && LabelsFitRoom(set, room, metrics);
    };
    for (const AxisTicks& set : sets) {
        if (fits(set, 2)) return set;
    }
    for (std::size_t k = trimFrom; k < sets.size(); ++k) {
        for (const auto& [first, last] : {std::pair{false, true}, {true, false}, {true, true}}) {
            AxisTicks trimmed = Trimmed(sets[k], first, last);
            if (fits(trimmed, 2)) return trimmed;
        }
    }
    const std::size_t count = ticks.values.size();
    for (std::size_t apart = count - 1; apart >= 1 && apart < count; --apart) {
        for (std::size_t i = 0; i + apart < count; ++i) {
            AxisTicks pair = Keeping(ticks, {i, i + apart});
            if (fits(pair, 2)) return pair;
        }
    }
    // One label: the one nearest its tick (in a strip less than two labels high the labels are
    // pulled in), of those the one the coarsest set has, else the one nearest the middle.
    std::vector<AxisTicks> singles;
    for (auto set = sets.rbegin(); set != sets.rend(); ++set) {
        if (LabelCount(*set) == 1) singles.push_back(*set);
    }
    const double middle = ticks.low / 2 + ticks.high / 2;
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::abs(ticks.values[a] - middle) < std::abs(ticks.values[b] - middle);
    });
    for (const std::size_t i : order)
        singles.push_back(Keeping(ticks, {i}));
    const AxisTicks* best = nullptr;
    double bestPull = 0;
    for (const AxisTicks& single : singles) {
        if (!fits(single, 1)) continue;
        const double pull = Pull(single, room, metrics);
        if (best == nullptr || pull < bestPull - kPullSlack) {
            best = &single;
            bestPull = pull;
        }
    }
    return best != nullptr ? *best : Keeping(ticks, {});
}

} // namespace

LabelRoom ValueAxisRoom(const AxisMap& map, const QRect& plot, const QRect& band) {
    LabelRoom room;
    room.map = map;
    room.orientation = Qt::Vertical;
    room.least = band.top();
    room.most = band.top() + band.height();
    room.across = ValueLabelRoom(plot);
    room.gap = kStackedGap;
    return room;
}

double StackedLabelCentre(double y, double least, double most, double height) {
    const double top = least + height / 2;
    return std::clamp(y, top, std::max(top, most - height / 2));
}

bool LabelsFitRoom(const AxisTicks& ticks, const LabelRoom& room, const QFontMetricsF& metrics) {
    const bool stacked = room.orientation == Qt::Vertical;
    const double height = metrics.height();
    bool first = true;
    double previousCentre = 0;
    double previousHalf = 0;
    for (std::size_t i = 0; i < ticks.values.size(); ++i) {
        if (ticks.labels[i].empty()) continue;
        const double width = metrics.horizontalAdvance(QString::fromStdString(ticks.labels[i]));
        double centre = room.map(ticks.values[i]);
        double half = 0;
        if (stacked) {
            if (width > room.across || room.most - room.least < height) return false;
            centre = StackedLabelCentre(centre, room.least, room.most, height);
            half = height / 2;
        } else {
            half = width / 2;
            if (centre - half < room.least || centre + half > room.most) return false;
        }
        if (!std::isfinite(centre)) return false;
        // The ticks run along the axis in order, and so do their labels: each need only keep
        // clear of the one before.
        if (!first && std::abs(centre - previousCentre) < half + previousHalf + room.gap)
            return false;
        first = false;
        previousCentre = centre;
        previousHalf = half;
    }
    return true;
}

AxisTicks FitLabels(const AxisTicks& ticks, const LabelRoom& room, const QFontMetricsF& metrics) {
    if (!ticks.finite || ticks.values.empty()) return ticks;
    const double halfSpan = ticks.high / 2 - ticks.low / 2;
    std::vector<AxisTicks> sets;
    for (double step = ticks.step; std::isfinite(step); step = CoarserStep(step)) {
        sets.push_back(LabelledAt(ticks, step));
        // A step longer than the axis has one multiple inside it at most.
        if (step / 2 > halfSpan) break;
    }
    return FirstThatFits(ticks, sets, 0, room, metrics);
}

AxisTicks FitLogLabels(const AxisTicks& ticks, const LabelRoom& room,
                       const QFontMetricsF& metrics) {
    if (!ticks.finite || ticks.values.empty()) return ticks;
    std::vector<std::size_t> powers;
    for (std::size_t i = 0; i < ticks.values.size(); ++i) {
        if (std::abs(ticks.values[i] - std::round(ticks.values[i])) < kWholeLog)
            powers.push_back(i);
    }
    // All the ticks, then the powers of ten alone: every one, every second, third, ...
    std::vector<AxisTicks> sets{ticks};
    for (std::size_t every = 1; every < powers.size(); ++every) {
        std::vector<std::size_t> keep;
        for (std::size_t j = 0; j < powers.size(); j += every)
            keep.push_back(powers[j]);
        sets.push_back(Keeping(ticks, keep));
        if (keep.size() < 2) break;
    }
    // With 2 and 5 between the powers, every tick is labelled or none of those.
    return FirstThatFits(ticks, sets, 1, room, metrics);
}

} // namespace mirl
