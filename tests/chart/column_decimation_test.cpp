#include "mirl/chart/column_decimation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace mirl {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Series {
    std::vector<double> days;
    std::vector<double> values;
    SeriesView View() const { return {days, values}; }
};

Series Wave(std::size_t count) {
    Series series;
    for (std::size_t i = 0; i < count; ++i) {
        series.days.push_back(static_cast<double>(i) * 0.001);
        series.values.push_back(std::sin(static_cast<double>(i) * 1e-3));
    }
    return series;
}

// A million points in 700 columns: the one-point spike is a column's greatest, its neighbours'
// dip a column's least, and the first and last points are the first and last columns' ends.
TEST(DecimateColumns, KeepsEveryExtremeOfAMillionPoints) {
    Series series = Wave(1'000'000);
    series.values[765'432] = 50;
    series.values[3] = -50;
    std::vector<ColumnExtremes> columns;
    const ValueRange range = DecimateColumns(series.View(), 0, 999.999, 700, columns);

    EXPECT_EQ(range.max, 50);
    EXPECT_EQ(range.min, -50);
    ASSERT_EQ(columns.size(), 700u);
    bool spike = false;
    bool dip = false;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        EXPECT_EQ(columns[c].column, static_cast<int>(c));
        spike = spike || columns[c].max == 765'432;
        dip = dip || columns[c].min == 3;
    }
    EXPECT_TRUE(spike);
    EXPECT_TRUE(dip);
    EXPECT_EQ(columns.front().first, 0u);
    EXPECT_EQ(columns.back().last, 999'999u);
}

// The view 2..5 of points one day apart in 3 columns: the point before the view and the one
// after it come along as columns -1 and 3, and the range is the view's alone.
TEST(DecimateColumns, KeepsOnePointEitherSideOfTheView) {
    const Series series{{0, 1, 2, 3, 4, 5, 6, 7}, {9, -9, 1, 2, 3, 4, 70, -70}};
    std::vector<ColumnExtremes> columns;
    const ValueRange range = DecimateColumns(series.View(), 2, 5, 3, columns);
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns.front().column, -1);
    EXPECT_EQ(columns.front().first, 1u);
    EXPECT_EQ(columns.back().column, 3);
    EXPECT_EQ(columns.back().first, 6u);
    // Day 5, the view's last, is in the last column.
    EXPECT_EQ(columns[3].column, 2);
    EXPECT_EQ(columns[3].last, 5u);
    EXPECT_EQ(range.min, 1);
    EXPECT_EQ(range.max, 4);
}

TEST(DecimateColumns, SkipsValuesThatAreNotFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    const Series series{{0, 1, 2, 3, 4, 5}, {kNaN, 2, inf, 1, -inf, kNaN}};
    std::vector<ColumnExtremes> columns;
    const ValueRange range = DecimateColumns(series.View(), 0, 6, 1, columns);
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].first, 1u);
    EXPECT_EQ(columns[0].last, 3u);
    EXPECT_EQ(columns[0].min, 3u);
    EXPECT_EQ(columns[0].max, 1u);
    EXPECT_EQ(range.min, 1);
    EXPECT_EQ(range.max, 2);
}

TEST(DecimateColumns, GivesNothingForAnEmptySeriesOrView) {
    std::vector<ColumnExtremes> columns{{}};
    EXPECT_TRUE(DecimateColumns({}, 0, 1, 10, columns).Empty());
    EXPECT_TRUE(columns.empty());
    const Series series = Wave(10);
    EXPECT_TRUE(DecimateColumns(series.View(), 1, 1, 10, columns).Empty());
    EXPECT_TRUE(DecimateColumns(series.View(), 0, 1, 0, columns).Empty());
}

} // namespace
} // namespace mirl
