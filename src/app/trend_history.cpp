/*
 * Holds the last `capacity_` samples of the panels' market variables in parallel columns and turns
 * them into charts and CSV text. Sample writes one point across the columns; the points held are
 * the `count_` ones from `first_`. Charts also carry markers for scheduled changes, which Mark
 * keeps between calls so that a redraw handles just the added ones.
 */
#include "mirl/app/trend_history.hpp"

#include <algorithm>
#include <iterator>
#include <limits>

#include "mirl/chart/change_label.hpp"
#include "mirl/csv/csv_rows.hpp"

namespace mirl {

namespace {

/// Moves the `count` entries of `column` from `first` on to its start.
template <class T> void MoveToFront(std::vector<T>& column, std::size_t first, std::size_t count) {
    const auto from = column.begin() + static_cast<std::ptrdiff_t>(first);
    std::copy(from, from + static_cast<std::ptrdiff_t>(count), column.begin());
}

} // namespace

TrendHistory::TrendHistory(std::vector<TrendPanel> panels, std::size_t capacity)
    : panels_(std::move(panels)), capacity_(std::max<std::size_t>(capacity, 1)) {
    for (const TrendPanel& panel : panels_) {
        for (const TrendVariable& variable : panel.variables) {
            variables_.push_back(variable);
            // The variable table's name of the member is the CSV's column name.
            csvColumns_.push_back(VariableOf(variable.value).value_or(MarketVariable{}));
        }
    }
    // Twice the capacity lets the window of held points slide along the columns, so that they need
    // moving to the front only now and then.
    const std::size_t room = 2 * capacity_;
    ticks_.resize(room);
    days_.resize(room);
    values_.assign(variables_.size(), std::vector<double>(room));
    references_.resize(variables_.size());
    for (std::size_t i = 0; i < variables_.size(); ++i) {
        if (variables_[i].reference != nullptr) references_[i].resize(room);
    }
}

void TrendHistory::Sample(std::int64_t tick, const Market& market) {
    if (count_ == capacity_) {
        ++first_;
        --count_;
    }
    // With a capacity of 3 the columns have 6 places: the seventh sample finds `first_` at 4 and
    // `count_` at 2, moves those two points to the front and is written at place 2. Source and
    // target never overlap.
    if (first_ + count_ == ticks_.size()) {
        MoveToFront(ticks_, first_, count_);
        MoveToFront(days_, first_, count_);
        for (std::vector<double>& column : values_)
            MoveToFront(column, first_, count_);
        for (std::vector<double>& column : references_) {
            if (!column.empty()) MoveToFront(column, first_, count_);
        }
        first_ = 0;
    }
    const std::size_t at = first_ + count_;
    ticks_[at] = tick;
    days_[at] = market.days;
    dt_ = market.dt;
    for (std::size_t i = 0; i < variables_.size(); ++i) {
        values_[i][at] = market.*variables_[i].value;
        if (!references_[i].empty()) references_[i][at] = market.*variables_[i].reference;
    }
    ++count_;
}

void TrendHistory::Clear() {
    // The columns keep their size; the raised counter lets a holder of drawn charts notice the
    // restart.
    ++clears_;
    first_ = 0;
    count_ = 0;
    marked_.clear();
    markedChanges_ = 0;
    firstMarked_.reset();
}

// Brings the kept markers up to date with `changes`, which must be in tick order and grow only at
// its end. A shorter list or a different first change is marked from the start.
void TrendHistory::Mark(std::span<const ScheduledChange> changes) const {
    if (changes.size() < markedChanges_ || (firstMarked_ && changes.front() != *firstMarked_)) {
        marked_.clear();
        markedChanges_ = 0;
    }
    // No day to mark a change on until a point is there.
    if (count_ == 0) return;
    firstMarked_ = changes.empty() ? std::nullopt : std::optional(changes.front());
    for (std::size_t i = markedChanges_; i < changes.size(); ++i) {
        const std::int64_t tick = changes[i].tick;
        if (marked_.empty() || marked_.back().tick != tick) {
            // A change with tick 11 acts on the state after 10 ticks. Its day is worked out once
            // and stays when older points are dropped.
            marked_.push_back({tick, {DayAfter(tick - 1), {}, 0}});
        }
        // The label of all the tick's changes so far.
        std::size_t from = i;
        // With changes at ticks 5, 8 and 8, the third steps back to the second and relabels the
        // marker they share.
        while (from > 0 && changes[from - 1].tick == tick)
            --from;
        marked_.back().marker.label = ChangeLabelOf(changes.subspan(from, i + 1 - from));
    }
    markedChanges_ = changes.size();
}

// Reckons from a held point at `dt_` a tick: with points at ticks 10 and 20 and a `dt_` of 0.5,
// tick 24 gives the day of tick 20 plus 2. A tick before the first point counts backwards from it.
double TrendHistory::DayAfter(std::int64_t ticks) const {
    if (count_ == 0) return std::numeric_limits<double>::quiet_NaN();
    const std::span<const std::int64_t> held = this->ticks();
    // The last point at or before `ticks`, or the first.
    const auto after = std::upper_bound(held.begin(), held.end(), ticks);
    const std::size_t point =
        after == held.begin() ? 0 : static_cast<std::size_t>(after - held.begin()) - 1;
    return days()[point] + static_cast<double>(ticks - held[point]) * dt_;
}

TrendChart TrendHistory::Chart(double spanDays, std::span<const ScheduledChange> changes) const {
    const double newest = count_ == 0 ? 0.0 : days_[first_ + count_ - 1];
    // The axis slides once `spanDays` have passed: a span of 10 gives 0 to 10 at day 3, and 2 to
    // 12 at day 12.
    const double lastDay = std::max(newest, spanDays);
    return ChartOver(lastDay - spanDays, lastDay, changes);
}

TrendChart TrendHistory::ChartOver(double firstDay, double lastDay,
                                   std::span<const ScheduledChange> changes) const {
    TrendChart chart;
    // Runs on across the panels in the order the constructor flattened them, which pairs each
    // variable with its column.
    std::size_t index = 0;
    for (const TrendPanel& panel : panels_) {
        ChartPanel& chartPanel = chart.panels.emplace_back();
        chartPanel.title = panel.title;
        for (const TrendVariable& variable : panel.variables) {
            const SeriesView reference =
                references_[index].empty() ? SeriesView{} : View(references_[index]);
            chartPanel.strips.push_back({{{variable.name, variable.unit, variable.colour,
                                           View(values_[index]), reference, variable.caption}}});
            ++index;
        }
    }
    chart.firstDay = firstDay;
    chart.lastDay = lastDay;

    // The changes before one tick share a marker, on the day of the state they changed.
    Mark(changes);
    const auto begin = std::lower_bound(
        marked_.begin(), marked_.end(), chart.firstDay,
        [](const MarkedTick& marked, double day) { return marked.marker.day < day; });
    for (auto marked = begin; marked != marked_.end() && marked->marker.day <= chart.lastDay;
         ++marked)
        chart.markers.push_back(marked->marker);
    return chart;
}

std::string TrendHistory::Csv() const {
    std::string out = CsvHeader(csvColumns_);
    std::vector<double> row(variables_.size());
    std::vector<char> line(CsvRowCapacity(row.size()));
    for (std::size_t point = first_; point < first_ + count_; ++point) {
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = values_[i][point];
        const char* end = AppendCsvRow(line.data(), ticks_[point], days_[point], row);
        out.append(line.data(), static_cast<std::size_t>(end - line.data()));
    }
    return out;
}

// Counts the sample columns by reserved capacity; heap memory of panels, markers and CSV columns
// is left out.
std::size_t TrendHistory::MemoryBytes() const {
    std::size_t bytes = sizeof(*this) + ticks_.capacity() * sizeof(std::int64_t) +
                        days_.capacity() * sizeof(double);
    for (const std::vector<double>& column : values_)
        bytes += column.capacity() * sizeof(double);
    for (const std::vector<double>& column : references_)
        bytes += column.capacity() * sizeof(double);
    return bytes;
}

} // namespace mirl
