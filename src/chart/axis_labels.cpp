#include "mirl/chart/axis_labels.hpp"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

// An axis's labels are a reader's ruler: when only some of them fit, leaving out whichever touch
// a neighbour leaves an uneven set (0, 40, 60, 100) that reads as a bent scale. So the labels
// are chosen as a whole: the multiples of one step, the finest of the ticks' series whose every
// label fits, end labels pulled into the plot included; the ticks between stay as gridlines.

namespace mirl {

namespace {

/// A tick's logarithm this near a whole number is a power of ten.
constexpr double kWholeLog = 1e-6;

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

/// The last resorts where no set of evenly spaced labels fits: the two end ticks, else `one`,
/// else the one label that fits nearest the axis's middle, else none.
AxisTicks EndsOrOne(const AxisTicks& ticks, const LabelRoom& room, const QFontMetricsF& metrics,
                    std::optional<AxisTicks> one) {
    const std::size_t count = ticks.values.size();
    if (count >= 2) {
        AxisTicks ends = Keeping(ticks, {0, count - 1});
        if (LabelsFitRoom(ends, room, metrics)) return ends;
    }
    if (one) return *std::move(one);
    const double middle = ticks.low / 2 + ticks.high / 2;
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::abs(ticks.values[a] - middle) < std::abs(ticks.values[b] - middle);
    });
    for (const std::size_t i : order) {
        AxisTicks single = Keeping(ticks, {i});
        if (LabelsFitRoom(single, room, metrics)) return single;
    }
    return Keeping(ticks, {});
}

} // namespace

LabelRoom ValueAxisRoom(const AxisMap& map, const QRect& plot) {
    LabelRoom room;
    room.map = map;
    room.orientation = Qt::Vertical;
    room.least = plot.top();
    room.most = plot.top() + plot.height();
    room.across = ValueLabelRoom(plot);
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
    std::optional<AxisTicks> one;
    for (double step = ticks.step; std::isfinite(step); step = CoarserStep(step)) {
        AxisTicks labelled = LabelledAt(ticks, step);
        const std::size_t count = LabelCount(labelled);
        if (count > 0 && LabelsFitRoom(labelled, room, metrics)) {
            if (count >= 2) return labelled;
            one = std::move(labelled);
        }
        // A step longer than the axis has one multiple inside it at most.
        if (step / 2 > halfSpan) break;
    }
    return EndsOrOne(ticks, room, metrics, std::move(one));
}

AxisTicks FitLogLabels(const AxisTicks& ticks, const LabelRoom& room,
                       const QFontMetricsF& metrics) {
    if (!ticks.finite || ticks.values.empty()) return ticks;
    if (LabelCount(ticks) >= 2 && LabelsFitRoom(ticks, room, metrics)) return ticks;
    std::vector<std::size_t> powers;
    for (std::size_t i = 0; i < ticks.values.size(); ++i) {
        if (std::abs(ticks.values[i] - std::round(ticks.values[i])) < kWholeLog)
            powers.push_back(i);
    }
    for (std::size_t every = 1; every < powers.size(); ++every) {
        std::vector<std::size_t> keep;
        for (std::size_t j = 0; j < powers.size(); j += every)
            keep.push_back(powers[j]);
        if (keep.size() < 2) break;
        AxisTicks labelled = Keeping(ticks, keep);
        if (LabelsFitRoom(labelled, room, metrics)) return labelled;
    }
    return EndsOrOne(ticks, room, metrics, std::nullopt);
}

} // namespace mirl
