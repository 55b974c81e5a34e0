/*
 * Cuts a run of samples into columns and keeps four values per series for each, from which a line
 * can be built at any moment. Push updates running_ for the current column and calls NextColumn
 * when the coming sample lies beyond it; NextColumn copies running_ into closed_ and starts
 * afresh. Points joins the closed columns with the one still running. The two arrays differ in
 * layout: running_ goes by kind, then series, while closed_ goes by series, column, then kind.
 */
#include "mirl/chart/run_decimator.hpp"

#include <algorithm>
#include <array>

namespace mirl {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The four running values of a series, in the order they are stored.
constexpr std::size_t kFirst = 0;
constexpr std::size_t kLast = 1;
constexpr std::size_t kLeast = 2;
constexpr std::size_t kGreatest = 3;
constexpr std::size_t kKinds = 4;

// NaN marks a first or last not yet set; the infinities lose to any finite value in Push's
// comparisons.
constexpr std::array<double, kKinds> kStartValues{kNaN, kNaN, kInfinity, -kInfinity};

} // namespace

// An empty list never has columnCount_ + 1 entries, so the samples are split evenly.
RunDecimator::RunDecimator(const RunDecimatorSettings& settings) : RunDecimator(settings, {}) {}

// Counts of at least one keep ColumnStart from dividing by zero. Given starts are used only when
// sorted and one more than the columns, the extra one being the end of the last column.
RunDecimator::RunDecimator(const RunDecimatorSettings& settings,
                           std::vector<std::int64_t> columnStarts)
    : seriesCount_(std::max<std::size_t>(settings.seriesCount, 1)),
      columnCount_(std::max<std::size_t>(settings.columnCount, 1)),
      sampleCount_(std::max<std::int64_t>(settings.sampleCount, 0)),
      columnStarts_(columnStarts.size() == columnCount_ + 1 &&
                            std::is_sorted(columnStarts.begin(), columnStarts.end())
                        ? std::move(columnStarts)
                        : std::vector<std::int64_t>{}),
      firstDay_(settings.firstDay), dayStep_(settings.dayStep), running_(kKinds * seriesCount_),
      closed_(kKinds * seriesCount_ * columnCount_) {
    for (std::size_t i = 0; i < closed_.size(); ++i)
        closed_[i] = kStartValues[i % kKinds];
    ResetRunning();
    // Open the first column that holds a sample, as NextColumn would.
    column_ = 0;
    while (column_ < columnCount_ && ColumnStart(column_ + 1) == 0)
        ++column_;
    columnEnd_ = column_ < columnCount_ ? ColumnStart(column_ + 1)
                                        : std::numeric_limits<std::int64_t>::max();
}

std::int64_t RunDecimator::ColumnStart(std::size_t column) const {
    if (!columnStarts_.empty())
        return std::clamp<std::int64_t>(columnStarts_[column], 0, sampleCount_);
    // column x sampleCount / columnCount without overflow: the whole and the remainder apart.
    const auto columns = static_cast<std::int64_t>(columnCount_);
    const auto c = static_cast<std::int64_t>(column);
    // With 10 samples in 4 columns, whole and remainder are both 2, and the starts are 0, 2, 5, 7
    // and 10.
    const std::int64_t whole = sampleCount_ / columns;
    const std::int64_t remainder = sampleCount_ % columns;
    return c * whole + c * remainder / columns;
}

void RunDecimator::ResetRunning() {
    for (std::size_t kind = 0; kind < kKinds; ++kind)
        std::fill_n(running_.begin() + static_cast<std::ptrdiff_t>(kind * seriesCount_),
                    seriesCount_, kStartValues[kind]);
    firstsMissing_ = true;
}

void RunDecimator::TakeFirst(std::size_t s, double value) noexcept {
    double& first = running_[kFirst * seriesCount_ + s];
    if (!std::isnan(first)) return;
    if (std::isfinite(value))
        first = value;
    else
        firstsMissing_ = true;
}

void RunDecimator::NextColumn() {
    if (column_ < columnCount_) {
        for (std::size_t s = 0; s < seriesCount_; ++s) {
            double* slot = &closed_[(s * columnCount_ + column_) * kKinds];
            for (std::size_t kind = 0; kind < kKinds; ++kind)
                slot[kind] = running_[kind * seriesCount_ + s];
        }
        ++column_;
    }
    // Columns without a sample (a run shorter than the columns) stay empty.
    while (column_ < columnCount_ && ColumnStart(column_ + 1) == ColumnStart(column_))
        ++column_;
    // Push tests pushed_ for equality with columnEnd_, so the end must lie ahead of it: an empty
    // column opened here would be passed and never closed. After the last column the end is out of
    // reach, and surplus samples touch only running_.
    columnEnd_ = column_ < columnCount_ ? ColumnStart(column_ + 1)
                                        : std::numeric_limits<std::int64_t>::max();
    ResetRunning();
}

SeriesPoints RunDecimator::Points(std::size_t series) const {
    SeriesPoints points;
    if (series >= seriesCount_) return points;
    const std::int64_t taken = std::min(pushed_, sampleCount_);
    for (std::size_t column = 0; column < columnCount_; ++column) {
        const std::int64_t start = ColumnStart(column);
        // Starts never descend, so no later column has samples either.
        if (start >= taken) break;
        const std::int64_t end = std::min(ColumnStart(column + 1), taken);
        if (end == start) continue; // a run shorter than the columns leaves some empty
        std::array<double, kKinds> values{};
        for (std::size_t kind = 0; kind < kKinds; ++kind) {
            // The current column's slot in closed_ still holds start values, even when the column
            // is full, until the next Push closes it.
            values[kind] = column == column_
                               ? running_[kind * seriesCount_ + series]
                               : closed_[(series * columnCount_ + column) * kKinds + kind];
        }
        const double first = values[kFirst];
        if (std::isnan(first)) continue;
        // A column that ends on a non-finite sample ends its line at its extremes.
        const bool hasLast = !std::isnan(values[kLast]);
        const double last = hasLast ? values[kLast] : first;

        const double startDay = firstDay_ + static_cast<double>(start) * dayStep_;
        const double endDay = firstDay_ + static_cast<double>(end - 1) * dayStep_;
        const double middleDay = startDay / 2 + endDay / 2;
        points.Append(startDay, first);
        // A falling column passes its greatest value before its least.
        const bool falling = last < first;
        // With first 5, last 2, least 1 and greatest 9 the column falls, giving 5, 9, 1, 2. An
        // extreme equal to either end is left out.
        for (const double extreme : {falling ? values[kGreatest] : values[kLeast],
                                     falling ? values[kLeast] : values[kGreatest]}) {
            if (extreme != first && extreme != last) points.Append(middleDay, extreme);
        }
        // In a column of one sample, first and last would be the same point.
        if (end - start > 1 && hasLast) points.Append(endDay, last);
    }
    return points;
}

std::size_t RunDecimator::MemoryBytes() const {
    return sizeof(*this) + (running_.capacity() + closed_.capacity()) * sizeof(double) +
           columnStarts_.capacity() * sizeof(std::int64_t);
}

} // namespace mirl
