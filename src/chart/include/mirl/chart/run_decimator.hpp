#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mirl/chart/series_view.hpp"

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
/// of the current column sit in arrays, one slot per series, updated two series at a time by
/// vector instructions without branches; non-finite values are turned into NaN by arithmetic,
/// and every comparison leaves NaN unchosen. The column boundary is checked once per
/// tick, and so is whether a series still lacks the column's first value, which is taken apart
/// from the loop. A column's extremes are copied out only when the next column begins.
class RunDecimator {
public:
    explicit RunDecimator(const RunDecimatorSettings& settings);
    /// Columns that start where `columnStarts` says, as the number of samples before each, and
    /// sampleCount last (columnCount + 1 numbers, never falling; any other list is not used and
    /// the columns take equal shares of the samples).
    RunDecimator(const RunDecimatorSettings& settings, std::vector<std::int64_t> columnStarts);

    /// Takes the next sample of every series: `read(s)` for series s, for each of the
    /// seriesCount series. Samples beyond sampleCount are not kept.
    ///
    template <typename Read> void PushWith(Read read) noexcept {
        if (pushed_ == columnEnd_) [[unlikely]]
            NextColumn();
        ++pushed_;
        const std::size_t count = seriesCount_;
        double* last = running_.data() + count;
        double* least = last + count;
        double* greatest = least + count;
        std::size_t s = 0;
#if defined(__SSE2__)
        // Two series at a time. Each value is loaded on its own: a load of two values that were
        // stored one by one just before (the model's step) would have to wait for the stores.
        for (; s + 1 < count; s += 2) {
            const __m128d value = _mm_set_pd(read(s + 1), read(s));
            const __m128d kept = _mm_add_pd(value, _mm_sub_pd(value, value));
            _mm_storeu_pd(last + s, kept);
            // minpd and maxpd give their second operand when the first is NaN.
            _mm_storeu_pd(least + s, _mm_min_pd(kept, _mm_loadu_pd(least + s)));
            _mm_storeu_pd(greatest + s, _mm_max_pd(kept, _mm_loadu_pd(greatest + s)));
        }
#endif
        for (; s < count; ++s) {
            const double value = read(s);
            const double kept = value + (value - value);
            last[s] = kept;
            least[s] = kept < least[s] ? kept : least[s];
            greatest[s] = kept > greatest[s] ? kept : greatest[s];
        }
        if (firstsMissing_) [[unlikely]] {
            firstsMissing_ = false;
            for (std::size_t t = 0; t < count; ++t)
                TakeFirst(t, read(t));
        }
    }

    /// Takes the next sample of every series, `values[s]` for series s.
    void Push(const double* values) noexcept {
        PushWith([values](std::size_t s) { return values[s]; });
    }
    void Push(std::span<const double> values) noexcept {
        Push(values.data());
    }

    std::size_t seriesCount() const {
        return seriesCount_;
    }
    std::size_t columnCount() const {
        return columnCount_;
    }
    /// Samples taken so far, counting any beyond sampleCount.
    std::int64_t pushed() const {
        return pushed_;
    }

    /// The series so far as points that keep every column's extremes: per column its first
    /// value at the day of the column's first sample, its least and greatest at the column's
    /// middle day (in the order that follows the column's course) and its last at the day of its
    /// last sample when that is finite, each point only once. Columns without a finite value
    /// give none.
    SeriesPoints Points(std::size_t series) const;

    /// Bytes held, which do not grow while the run goes on.
    std::size_t MemoryBytes() const;

private:
    /// Closes the current column and opens the next that holds at least one sample.
    void NextColumn();
    /// Takes `value` as series s's first of the column if it has none yet and value is finite.
    void TakeFirst(std::size_t s, double value) noexcept;
    void ResetRunning();
    /// Index of the first sample of `column`; sampleCount for columnCount.
    std::int64_t ColumnStart(std::size_t column) const;

    std::size_t seriesCount_;
    std::size_t columnCount_;
    std::int64_t sampleCount_;
    std::vector<std::int64_t> columnStarts_;
    double firstDay_;
    double dayStep_;

    std::int64_t pushed_ = 0;
    std::size_t column_ = 0;      // the column being filled; columnCount_ once all are closed
    std::int64_t columnEnd_ = 0;  // the sample that starts the next column
    std::vector<double> running_; // first, last, least, greatest of the current column
    bool firstsMissing_ = true;   // a series has no first value in the current column yet
    std::vector<double> closed_;  // the same for every closed column: [series][column][4]
};

} // namespace mirl
