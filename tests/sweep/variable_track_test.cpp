#include "mirl/sweep/variable_track.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace mirl {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// A series of one value per tick; the days after tick i (from 1) are i / 10.
struct Series {
    std::vector<double> values;
    std::int64_t window; ///< the last `window` ticks
};

/// Every measure of `series`, fed to a track tick by tick from the first tick it asks for.
std::vector<double> Measures(const Series& series) {
    const auto ticks = static_cast<std::int64_t>(series.values.size());
    VariableTrack track;
    track.Start(ticks, series.window, true, true);
    EXPECT_EQ(track.firstTick(), 1);
    for (std::int64_t tick = track.firstTick(); tick <= ticks; ++tick) {
        track.Observe(series.values[static_cast<std::size_t>(tick - 1)],
                      static_cast<double>(tick) / 10);
    }
    std::vector<double> results;
    for (const MeasureKindName& kind : kMeasureKinds) {
        results.push_back(track.Result(kind.kind, series.values.back()));
    }
    return results;
}

/// Equal, NaN equal to NaN.
bool Same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

struct HandCase {
    const char* name;
    std::vector<double> values;
    std::int64_t window;
    std::vector<double> expected; ///< final, mean, min, max, amplitude, settle
};

// clang-format off
const HandCase kHandCases[] = {
    {"a step at tick 4",
     {0, 0, 0, 100, 100, 100, 100, 100, 100, 100}, 4,
     {100, 100, 100, 100, 0, 0.4}},
    {"a ramp, then flat from tick 6",
     {1, 2, 3, 4, 5, 6, 6, 6, 6, 6}, 4,
     {6, 6, 6, 6, 0, 0.6}},
    {"a ramp to the end: within 1% only at the last tick",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 4,
     {10, 8.5, 7, 10, 3, kNaN}},
    {"an oscillation that does not die down",
     {1, -1, 1, -1, 1, -1, 1, -1, 1, -1}, 4,
     {-1, 0, -1, 1, 2, kNaN}},
    {"an oscillation that dies into the 1% band at tick 5",
     {200, 0, 150, 50, 100.5, 99.5, 100.4, 99.8, 100.1, 100}, 4,
     {100, (100.4 + 99.8 + 100.1 + 100) / 4, 99.8, 100.4, 100.4 - 99.8, 0.5}},
    {"settled exactly at the window's first tick",
     {0, 0, 0, 0, 0, 0, 5, 5, 5, 5}, 4,
     {5, 5, 5, 5, 0, 0.7}},
    {"settled one tick too late to count",
     {0, 0, 0, 0, 0, 0, 0, 5, 5, 5}, 4,
     {5, 3.75, 0, 5, 5, kNaN}},
    {"a final value of 0 allows no difference",
     {3, 2, 1, 1e-300, 0, 0, 0, 0, 0, 0}, 4,
     {0, 0, 0, 0, 0, 0.5}},
    {"the band is 1% of the final value's magnitude",
     {-98.9, -99, -101, -100, -100, -100, -100, -100, -100, -100}, 4,
     {-100, -100, -100, -100, 0, 0.2}},
    {"a NaN in the window",
     {1, 1, 1, 1, 1, 1, 1, kNaN, 1, 1}, 4,
     {1, kNaN, kNaN, kNaN, kNaN, kNaN}},
    {"a final value that is no number never settles",
     {1, 1, 1, 1, 1, 1, 1, 1, 1, kNaN}, 4,
     {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN}},
    {"an infinite final value never settles",
     {1, 1, 1, 1, 1, 1, 1, 1, 1, std::numeric_limits<double>::infinity()}, 4,
     {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 1,
      std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), kNaN}},
    {"a window of the whole run", {4, 2, 3}, 3, {3, 3, 2, 4, 2, kNaN}},
    {"a window of one tick: only the last value", {4, 2, 3}, 1, {3, 3, 3, 3, 0, 0.3}},
};
// clang-format on

// Series whose measures can be checked by hand. The window is the last 4 ticks; settle is the
// days (tick / 10) of the first tick from which the value stays within 1% of the last value, as
// long as that is no later than the window's first tick (tick 7 of 10).

TEST(VariableTrackTest, MeasuresOfSeriesCheckedByHand) {
    for (const HandCase& c : kHandCases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> measured = Measures({c.values, c.window});
        ASSERT_EQ(measured.size(), c.expected.size());
        for (std::size_t k = 0; k < measured.size(); ++k) {
            EXPECT_PRED2(Same, measured[k], c.expected[k]) << kMeasureKinds[k].name;
        }
    }
}

// A track that only needs the window starts watching at the window's first tick, one that only
// needs the final value not at all; what it reports does not depend on what else is watched.
TEST(VariableTrackTest, WatchesOnlyTheTicksItsMeasuresNeed) {
    const std::vector<double> values{5, 1, 4, 2, 3, 9, 8, 7};
    VariableTrack whole;
    whole.Start(8, 3, true, true);
    VariableTrack window;
    window.Start(8, 3, true, false);
    VariableTrack none;
    none.Start(8, 3, false, false);
    EXPECT_EQ(whole.firstTick(), 1);
    EXPECT_EQ(window.firstTick(), 6);
    EXPECT_EQ(none.firstTick(), 9);
    for (std::int64_t tick = 1; tick <= 8; ++tick) {
        const double value = values[static_cast<std::size_t>(tick - 1)];
        whole.Observe(value, static_cast<double>(tick));
        if (tick >= window.firstTick()) window.Observe(value, static_cast<double>(tick));
    }
    for (const MeasureKind kind : {MeasureKind::Mean, MeasureKind::Min, MeasureKind::Max,
                                   MeasureKind::Amplitude, MeasureKind::Final}) {
        EXPECT_EQ(window.Result(kind, 7), whole.Result(kind, 7)) << NameOf(kind);
    }
    EXPECT_EQ(window.Result(MeasureKind::Mean, 7), 8);
    EXPECT_EQ(none.Result(MeasureKind::Final, 7), 7);
}

// A track started again forgets the run before, whatever it held.
TEST(VariableTrackTest, StartingAgainForgetsTheRunBefore) {
    VariableTrack track;
    track.Start(3, 2, true, true);
    for (const double value : {kNaN, -50.0, 50.0})
        track.Observe(value, 1);
    track.Start(2, 2, true, true);
    track.Observe(2, 0.1);
    track.Observe(4, 0.2);
    EXPECT_EQ(track.Result(MeasureKind::Mean, 4), 3);
    EXPECT_EQ(track.Result(MeasureKind::Min, 4), 2);
    EXPECT_EQ(track.Result(MeasureKind::Max, 4), 4);
    EXPECT_TRUE(std::isnan(track.Result(MeasureKind::Settle, 4)));
}

} // namespace
} // namespace mirl
