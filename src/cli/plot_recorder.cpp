#include "mirl/cli/plot_recorder.hpp"

#include <QString>

#include <algorithm>
#include <utility>

#include "mirl/chart/change_label.hpp"

namespace mirl {

namespace {

std::vector<double Market::*> SeriesVariables(const std::vector<TrendPanel>& panels) {
    std::vector<double Market::*> values;
    for (const TrendPanel& panel : panels) {
        for (const TrendVariable& variable : panel.variables)
            values.push_back(variable.value);
    }
    return values;
}

template <typename T> std::size_t HeldBytes(const std::vector<T>& items) {
    return items.capacity() * sizeof(T);
}

} // namespace

PlotRecorder::PlotRecorder(std::vector<TrendPanel> panels, const Market& start, std::int64_t ticks,
                           std::size_t columns)
    : panels_(std::move(panels)), values_(SeriesVariables(panels_)),
      decimator_(
          {values_.size(), columns, std::max<std::int64_t>(ticks, 0) + 1, start.days, start.dt}),
      firstDay_(start.days), dayStep_(start.dt),
      lastDay_(SampleDay(std::max<std::int64_t>(ticks, 0))) {
    std::size_t series = 0;
    for (const TrendPanel& panel : panels_) {
        for (const TrendVariable& variable : panel.variables) {
            if (variable.reference != nullptr) {
                references_.push_back({series, variable.reference, {}});
                references_.back().steps.Append(firstDay_, start.*variable.reference);
            }
            ++series;
        }
    }
    Ticked(start);
}

void PlotRecorder::Changed(const Market& market, std::span<const ScheduledChange> changes) {
    if (changes.empty()) return;
    const double day = SampleDay(decimator_.pushed() - 1);
    for (ReferenceSteps& reference : references_) {
        SeriesPoints& steps = reference.steps;
        const double value = market.*reference.member;
        const double before = steps.values.back();
        if (value == before) continue;
        if (steps.days.back() < day) steps.Append(day, before);
        steps.Append(day, value);
    }
    markers_.push_back({day, ChangeLabelOf(changes)});
}

const TrendChart& PlotRecorder::Chart() {
    points_.resize(values_.size());
    for (std::size_t s = 0; s < values_.size(); ++s)
        points_[s] = decimator_.Points(s);
    // A reference stays where the last change left it up to the end of the run.
    std::vector<const SeriesPoints*> referenceOf(values_.size(), nullptr);
    drawnReferences_.resize(references_.size());
    for (std::size_t r = 0; r < references_.size(); ++r) {
        drawnReferences_[r] = references_[r].steps;
        SeriesPoints& drawn = drawnReferences_[r];
        if (drawn.days.back() < lastDay_) drawn.Append(lastDay_, drawn.values.back());
        referenceOf[references_[r].series] = &drawn;
    }

    chart_ = {};
    std::size_t series = 0;
    for (const TrendPanel& panel : panels_) {
        ChartPanel& chartPanel = chart_.panels.emplace_back();
        chartPanel.title = panel.title;
        for (const TrendVariable& variable : panel.variables) {
            const SeriesPoints* reference = referenceOf[series];
            chartPanel.strips.push_back(
                {{{variable.name, variable.unit, variable.colour, points_[series].View(),
                   reference ? reference->View() : SeriesView{}, variable.caption}}});
            ++series;
        }
    }
    chart_.firstDay = firstDay_;
    chart_.lastDay = lastDay_;
    chart_.markers = markers_;
    return chart_;
}

std::size_t PlotRecorder::MemoryBytes() const {
    std::size_t bytes = sizeof(*this) + decimator_.MemoryBytes() - sizeof(decimator_) +
                        HeldBytes(values_) + HeldBytes(references_) + HeldBytes(markers_);
    for (const ReferenceSteps& reference : references_)
        bytes += HeldBytes(reference.steps.days) + HeldBytes(reference.steps.values);
    for (const DayMarker& marker : markers_)
        bytes += static_cast<std::size_t>(marker.label.capacity()) * sizeof(QChar);
    return bytes;
}

} // namespace mirl
