#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "chart/series_view.hpp"

namespace mirl {

/// What a RunDecimator is told before the run.
struct RunDecimatorSettings {
    std::size_t seriesCount = 1;
    std::size_t columnCount = 2048; ///< columns the run is cut into; memory grows with these only
    std::int64_t sampleCount = 0;   ///< samples each series will get, one per tick
    double firstDay = 0;            ///< day of the first sample
    double dayStep = 0.001;         ///< days from one sample to the next
};

/// Reduces a run whose length is known in advance to the first, last, least and greatest value
/// of each series in each of a fixed number of columns, while the run goes on: no spike is lost
/// however long the run, and the memory depends on the columns, not on the samples.
///
/// The run's cost is one call of Push per tick, so Push is made for speed: the running extremes
/// of the current column sit in four arrays, one slot per series, updated by a loop without
/// branches that the compiler turns into vector code; non-finite values are turned into NaN,
/// which every comparison leaves unchosen; the column boundary is checked once per tick. A
/// column's extremes are copied out only when the next column begins.
class RunDecimator {
public:
    explicit RunDecimator(const RunDecimatorSettings& settings);

    /// Takes the next sample of every series, `values[s]` for series s (seriesCount of them).
    /// Samples beyond sampleCount are not kept.
    void Push(const double* values) noexcept {
        if (pushed_ == columnEnd_) [[unlikely]]
            NextColumn();
        ++pushed_;
        const std::size_t count = seriesCount_;
        double* first = running_.data();
        double* last = first + count;
        double* least = last + count;
        double* greatest = least + count;
        for (std::size_t s = 0; s < count; ++s) {
            const double value = values[s];
            const bool finite = std::abs(value) <= std::numeric_limits<double>::max();
            const double kept = finite ? value : std::numeric_limits<double>::quiet_NaN();
            first[s] = first[s] != first[s] ? kept : first[s];
            last[s] = finite ? value : last[s];
            least[s] = kept < least[s] ? kept : least[s];
            greatest[s] = kept > greatest[s] ? kept : greatest[s];
        }
    }
    void Push(std::span<const double> values) noexcept { Push(values.data()); }

    std::size_t seriesCount() const { return seriesCount_; }
    std::size_t columnCount() const { return columnCount_; }
    /// Samples taken so far, counting any beyond sampleCount.
    std::int64_t pushed() const { return pushed_; }

    /// The series so far as points that keep every column's extremes: per column its first
    /// value at the day of the column's first sample, its least and greatest at the column's
    /// middle day (in the order that follows the column's course) and its last at the day of its
    /// last sample, each point only once. Columns without a finite value give none.
    SeriesPoints Points(std::size_t series) const;

    /// Bytes held, which do not grow while the run goes on.
    std::size_t MemoryBytes() const;

private:
    /// Closes the current column and opens the next that holds at least one sample.
    void NextColumn();
    void ResetRunning();
    /// Index of the first sample of `column`; sampleCount for columnCount.
    std::int64_t ColumnStart(std::size_t column) const;

    std::size_t seriesCount_;
    std::size_t columnCount_;
    std::int64_t sampleCount_;
    double firstDay_;
    double dayStep_;

    std::int64_t pushed_ = 0;
    std::size_t column_ = 0;      // the column being filled; columnCount_ once all are closed
    std::int64_t columnEnd_ = 0;  // the sample that starts the next column
    std::vector<double> running_; // first, last, least, greatest of the current column
    std::vector<double> closed_;  // the same for every closed column: [series][column][4]
};

} // namespace mirl
