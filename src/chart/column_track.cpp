#include "chart/column_track.hpp"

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

void ColumnTrack::Reset(double dayPerColumn) {
    dayPerColumn_ = dayPerColumn;
    columns_.clear();
    rows_.clear();
    firstColumn_ = 0;
    lastDay_ = -std::numeric_limits<double>::infinity();
    taken_ = false;
}

void ColumnTrack::Take(double day, double value) {
    const std::int64_t k = AnchoredColumn(day, dayPerColumn_);
    if (!columns_.empty() && k >= endColumn() && k - endColumn() > kMaxGap) {
        columns_.clear();
        rows_.clear();
    }
    if (columns_.empty()) firstColumn_ = k;
    if (k < firstColumn_) return;
    while (k >= endColumn()) {
        columns_.emplace_back();
        rows_.emplace_back();
    }
    Column& column = columns_[static_cast<std::size_t>(k - firstColumn_)];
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
    const auto begin = taken_ ? std::upper_bound(days.begin(), days.end(), lastDay_)
                              : std::lower_bound(days.begin(), days.end(), fromDay);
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
        if (!columns_[static_cast<std::size_t>(k - firstColumn_)].empty()) {
            keep = k;
            break;
        }
    }
    while (firstColumn_ < keep && !columns_.empty()) {
        columns_.pop_front();
        rows_.pop_front();
        ++firstColumn_;
    }
}

const ColumnTrack::Column* ColumnTrack::Find(std::int64_t k) const {
    if (k < firstColumn_ || k >= endColumn()) return nullptr;
    return &columns_[static_cast<std::size_t>(k - firstColumn_)];
}

ValueRange ColumnTrack::Range(std::int64_t from, std::int64_t to) const {
    ValueRange range;
    for (std::int64_t k = std::max(from, firstColumn_); k <= to && k < endColumn(); ++k) {
        const Column& column = columns_[static_cast<std::size_t>(k - firstColumn_)];
        if (column.empty()) continue;
        range.min = std::min(range.min, column.min);
        range.max = std::max(range.max, column.max);
    }
    return range;
}

RowRun ColumnTrack::Rows(std::int64_t k) const {
    if (k < firstColumn_ || k >= endColumn()) return {};
    return rows_[static_cast<std::size_t>(k - firstColumn_)];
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
        Widen(rows_[static_cast<std::size_t>(k - firstColumn_)], enter, leave);
    }
}

void ColumnTrack::ComputeRows(std::int64_t from, std::int64_t to, const AxisMap& y) {
    from = std::max(from, firstColumn_);
    to = std::min(to, endColumn() - 1);
    if (from > to) return;
    const double scale = (y.to - y.from) / (y.high - y.low);
    const auto Y = [&](double value) { return y.from + (value - y.low) * scale; };
    for (std::int64_t k = from; k <= to; ++k) {
        RowRun& run = rows_[static_cast<std::size_t>(k - firstColumn_)];
        run = {};
        const Column& column = columns_[static_cast<std::size_t>(k - firstColumn_)];
        if (!column.empty()) Widen(run, Y(column.min), Y(column.max));
    }
    // The segments from each column with points to the next, from the last such column before
    // `from` to the first after `to`.
    std::int64_t start = from;
    for (std::int64_t k = from - 1; k >= firstColumn_; --k) {
        if (!columns_[static_cast<std::size_t>(k - firstColumn_)].empty()) {
            start = k;
            break;
        }
    }
    const Column* previous = nullptr;
    for (std::int64_t k = start; k < endColumn(); ++k) {
        const Column& column = columns_[static_cast<std::size_t>(k - firstColumn_)];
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
