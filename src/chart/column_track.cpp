#include "mirl/chart/column_track.hpp"

#include <algorithm>

namespace mirl {

namespace {

// A jump of more columns than this (the series took a leap in time) starts the columns afresh
// rather than filling the gap.
constexpr std::int64_t kMaxGap = 1 << 16;

constexpr double kFar = 1e6; // rows are worked out from coordinates held this near

int Row(double y) {
    const double near = std::min(std::max(y, -kFar), kFar);
    const int truncated = static_cast<int>(near);
    return truncated - (near < truncated ? 1 : 0);
}

void Widen(RowRun& run, double y0, double y1) {
    const int top = Row(std::min(y0, y1));
    const int bottom = Row(std::max(y0, y1));
    if (run.empty()) {
        run = {top, bottom};
        return;
    }
    run.top = std::min(run.top, top);
    run.bottom = std::max(run.bottom, bottom);
}

} // namespace

void ColumnTrack::Clear() {
    columns_.clear();
    rows_.clear();
    start_ = 0;
    firstColumn_ = 0;
}

void ColumnTrack::Reset(double dayPerColumn) {
    dayPerColumn_ = dayPerColumn;
    Clear();
    lastDay_ = -std::numeric_limits<double>::infinity();
    taken_ = false;
}

void ColumnTrack::Take(double day, double value) {
    const std::int64_t k = AnchoredColumn(day, dayPerColumn_);
    if (held() > 0 && k >= endColumn() && k - endColumn() > kMaxGap) Clear();
    if (held() == 0) {
        Clear();
        firstColumn_ = k;
    }
    if (k < firstColumn_) return;
    while (k >= endColumn()) {
        columns_.emplace_back();
        rows_.emplace_back();
    }
    Column& column = columns_[Slot(k)];
    if (column.empty()) {
        column = {day, value, day, value, value, value};
        return;
    }
    column.lastDay = day;
    column.last = value;
    column.min = std::min(column.min, value);
    column.max = std::max(column.max, value);
}

std::optional<std::int64_t> ColumnTrack::TakeNew(SeriesView series, double fromDay) {
    if (series.empty()) return std::nullopt;
    if (taken_ && series.days.back() < lastDay_) Reset(dayPerColumn_);
    const auto& days = series.days;
    auto begin = taken_ ? std::upper_bound(days.begin(), days.end(), lastDay_)
                        : std::lower_bound(days.begin(), days.end(), fromDay);
    // Afresh, the point before fromDay comes too: the line enters from it.
    if (!taken_ && begin != days.begin()) --begin;
    if (begin == days.end()) return std::nullopt;

    // The column of the last point held gains a segment to the new points.
    std::optional<std::int64_t> changed;
    if (taken_) changed = AnchoredColumn(lastDay_, dayPerColumn_);
    for (auto i = static_cast<std::size_t>(begin - days.begin()); i < days.size(); ++i) {
        const double day = days[i];
        if (!std::isfinite(day)) continue;
        lastDay_ = day;
        taken_ = true;
        if (!std::isfinite(series.values[i])) continue;
        if (!changed) changed = AnchoredColumn(day, dayPerColumn_);
        Take(day, series.values[i]);
    }
    return changed;
}

void ColumnTrack::DropBefore(std::int64_t column) {
    // The last column with a point before `column` stays: the line enters the view from it.
    std::int64_t keep = column;
    for (std::int64_t k = std::min(column, endColumn()) - 1; k >= firstColumn_; --k) {
        if (!columns_[Slot(k)].empty()) {
            keep = k;
            break;
        }
    }
    if (keep <= firstColumn_) return;
    const std::int64_t dropped = std::min(keep - firstColumn_, held());
    start_ += static_cast<std::size_t>(dropped);
    firstColumn_ += dropped;
    if (start_ > columns_.size() / 2) {
        const auto cut = static_cast<std::ptrdiff_t>(start_);
        columns_.erase(columns_.begin(), columns_.begin() + cut);
        rows_.erase(rows_.begin(), rows_.begin() + cut);
        start_ = 0;
    }
}

const ColumnTrack::Column* ColumnTrack::Find(std::int64_t k) const {
    if (k < firstColumn_ || k >= endColumn()) return nullptr;
    return &columns_[Slot(k)];
}

ValueRange ColumnTrack::Range(std::int64_t from, std::int64_t to) const {
    ValueRange range;
    from = std::max(from, firstColumn_);
    to = std::min(to, endColumn() - 1);
    for (std::size_t i = from <= to ? Slot(from) : 0, end = from <= to ? Slot(to) + 1 : 0; i < end;
         ++i) {
        const Column& column = columns_[i];
        // An empty column's min > max leaves the range as it is.
        range.min = std::min(range.min, column.empty() ? range.min : column.min);
        range.max = std::max(range.max, column.empty() ? range.max : column.max);
    }
    return range;
}

void ColumnTrack::WidenRows(std::int64_t from, std::int64_t to, double u0, double y0, double u1,
                            double y1) {
    const std::int64_t first = std::max(from, static_cast<std::int64_t>(std::floor(u0)));
    const std::int64_t last = std::min(to, static_cast<std::int64_t>(std::floor(u1)));
    const double slope = u1 > u0 ? (y1 - y0) / (u1 - u0) : 0;
    for (std::int64_t k = first; k <= last; ++k) {
        const double column = static_cast<double>(k);
        const double enter = u1 > u0 ? y0 + (std::max(u0, column) - u0) * slope : y0;
        const double leave = u1 > u0 ? y0 + (std::min(u1, column + 1) - u0) * slope : y1;
        Widen(rows_[Slot(k)], enter, leave);
    }
}

void ColumnTrack::ComputeRows(std::int64_t from, std::int64_t to, const AxisMap& y) {
    from = std::max(from, firstColumn_);
    to = std::min(to, endColumn() - 1);
    if (from > to) return;
    // As AxisMap does it, in halves; held within kFar either way of the plot, so that a value far
    // off the axis gives no infinite coordinate (and no NaN from it on a line's slope).
    const double half = y.high / 2 - y.low / 2;
    const double perHalf = half > 0 ? (y.to - y.from) / half : 0;
    const auto Y = [&](double value) {
        return std::clamp(y.from + (value / 2 - y.low / 2) * perHalf, -kFar, kFar);
    };
    for (std::int64_t k = from; k <= to; ++k) {
        RowRun& run = rows_[Slot(k)];
        run = {};
        const Column& column = columns_[Slot(k)];
        if (!column.empty()) Widen(run, Y(column.min), Y(column.max));
    }
    // The segments from each column with points to the next, from the last such column before
    // `from` to the first after `to`.
    std::int64_t start = from;
    for (std::int64_t k = from - 1; k >= firstColumn_; --k) {
        if (!columns_[Slot(k)].empty()) {
            start = k;
            break;
        }
    }
    const Column* previous = nullptr;
    for (std::int64_t k = start; k < endColumn(); ++k) {
        const Column& column = columns_[Slot(k)];
        if (column.empty()) continue;
        if (previous != nullptr) {
            WidenRows(from, to, previous->lastDay / dayPerColumn_, Y(previous->last),
                      column.firstDay / dayPerColumn_, Y(column.first));
        }
        previous = &column;
        if (k > to) break;
    }
}

} // namespace mirl
