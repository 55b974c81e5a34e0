#include "mirl/chart/run_decimator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace mirl {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// Feeds a one-series decimator its samples in order.
void PushAll(RunDecimator& decimator, const std::vector<double>& samples) {
    for (const double& sample : samples)
        decimator.Push(&sample);
}

double Smooth(std::int64_t i) {
    return 100 + 10 * std::sin(static_cast<double>(i) * 1e-4);
}

/// Every point's value is finite; days increase.
void ExpectClean(const SeriesPoints& points) {
    for (std::size_t i = 0; i < points.values.size(); ++i) {
        EXPECT_TRUE(std::isfinite(points.values[i])) << "point " << i;
        if (i > 0) {
            EXPECT_LE(points.days[i - 1], points.days[i]) << "point " << i;
        }
    }
}

// One sample out of a million stands out by far in each series, up in one and down in the
// other; both survive 1000 columns, at the day of their column, and the run's first and last
// samples stay its ends.
TEST(RunDecimator, KeepsAOneSampleSpikeInAMillion) {
    constexpr std::int64_t kSamples = 1'000'000;
    constexpr std::int64_t kSpike = 654'321;
    constexpr std::int64_t kDip = 123'457;
    RunDecimator decimator({2, 1000, kSamples, 0.001, 0.001});
    for (std::int64_t i = 0; i < kSamples; ++i) {
        const std::array<double, 2> row{i == kSpike ? 5000.0 : Smooth(i),
                                        i == kDip ? -5000.0 : Smooth(i)};
        decimator.Push(row.data());
    }

    const SeriesPoints up = decimator.Points(0);
    const SeriesPoints down = decimator.Points(1);
    ExpectClean(up);
    ExpectClean(down);
    const auto highest = std::max_element(up.values.begin(), up.values.end());
    const auto lowest = std::min_element(down.values.begin(), down.values.end());
    EXPECT_EQ(*highest, 5000.0);
    EXPECT_EQ(*lowest, -5000.0);
    // Within the 1000 samples of its column.
    const double spikeDay = 0.001 + kSpike * 0.001;
    EXPECT_NEAR(up.days[static_cast<std::size_t>(highest - up.values.begin())], spikeDay, 1.0);
    EXPECT_LE(std::count(up.values.begin(), up.values.end(), 5000.0), 1);

    for (const SeriesPoints* points : {&up, &down}) {
        EXPECT_DOUBLE_EQ(points->days.front(), 0.001);
        EXPECT_EQ(points->values.front(), Smooth(0));
        EXPECT_DOUBLE_EQ(points->days.back(), 0.001 + (kSamples - 1) * 0.001);
        EXPECT_EQ(points->values.back(), Smooth(kSamples - 1));
        EXPECT_LE(points->values.size(), 4u * 1000u);
    }
}

TEST(RunDecimator, MemoryDependsOnTheColumnsNotTheSamples) {
    RunDecimator shortRun({12, 2048, 1'000, 0, 0.001});
    RunDecimator longRun({12, 2048, 10'000'000'000, 0, 0.001});
    EXPECT_EQ(shortRun.MemoryBytes(), longRun.MemoryBytes());

    const std::size_t before = longRun.MemoryBytes();
    std::array<double, 12> row{};
    for (int i = 0; i < 200'000; ++i) {
        row.fill(Smooth(i));
        longRun.Push(row.data());
    }
    EXPECT_EQ(longRun.MemoryBytes(), before);
    EXPECT_LT(before, 12u * 2048u * 4u * sizeof(double) + 4096u);
}

// NaN and infinities never come out; the finite samples around them keep their extremes; a
// column that starts on one takes its first finite sample as its first. Three series take the
// same samples: the first two are worked on together, the third alone.
TEST(RunDecimator, SkipsValuesThatAreNotFinite) {
    const std::vector<double> samples{kNaN, 3,    kInf, 1,     -kInf, 2,     // column 0
                                      5,    kNaN, 9,    -kInf, 4,     kNaN}; // column 1
    RunDecimator decimator({3, 2, 12, 0, 1});
    for (const double sample : samples) {
        const std::array<double, 3> row{sample, sample, sample};
        decimator.Push(row.data());
    }

    // Column 0: first 3 at day 0, least 1 and greatest 3 (its first), last 2 at day 5.
    // Column 1: first 5 at day 6, least 4 and greatest 9, no last point: it ends on NaN.
    const std::vector<double> values{3, 1, 2, 5, 4, 9};
    const std::vector<double> days{0, 2.5, 5, 6, 8.5, 8.5};
    for (std::size_t series = 0; series < 3; ++series) {
        const SeriesPoints points = decimator.Points(series);
        ExpectClean(points);
        EXPECT_EQ(points.values, values) << "series " << series;
        EXPECT_EQ(points.days, days) << "series " << series;
    }
}

TEST(RunDecimator, ARunShorterThanTheColumnsKeepsEverySample) {
    RunDecimator decimator({1, 100, 5, 10, 0.5});
    PushAll(decimator, {4, 8, 6, 6, 1});
    const SeriesPoints points = decimator.Points(0);
    EXPECT_EQ(points.values, (std::vector<double>{4, 8, 6, 6, 1}));
    EXPECT_EQ(points.days, (std::vector<double>{10, 10.5, 11, 11.5, 12}));
}

// Points in the middle of a run show what has come so far; samples beyond the announced count
// are left out.
TEST(RunDecimator, ShowsTheRunSoFarAndNothingBeyondItsEnd) {
    RunDecimator decimator({1, 4, 8, 0, 1});
    PushAll(decimator, {0, 1, 2});
    EXPECT_EQ(decimator.Points(0).values, (std::vector<double>{0, 1, 2}));
    PushAll(decimator, {3, 4, 5, 6, 7});
    PushAll(decimator, std::vector<double>(12, 1000.0));
    const SeriesPoints points = decimator.Points(0);
    EXPECT_EQ(points.values, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(decimator.pushed(), 20);
}

// A column that falls passes its greatest value before its least.
TEST(RunDecimator, PutsAColumnsExtremesInTheOrderOfItsCourse) {
    RunDecimator decimator({1, 2, 8, 0, 1});
    PushAll(decimator, {1, 9, 0, 5, 8, 0, 9, 2});
    EXPECT_EQ(decimator.Points(0).values, (std::vector<double>{1, 0, 9, 5, 8, 9, 0, 2}));
}

} // namespace
} // namespace mirl
