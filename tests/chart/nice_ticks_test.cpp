#include "mirl/chart/nice_ticks.hpp"

#include "mirl/chart/axis_drawing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace mirl {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct TicksCase {
    const char* name;
    std::vector<double> data;
    int maxIntervals;
    AxisFit fit;
    std::vector<std::string> labels; // the expected ticks, as their labels
    double low;
    double high;
};

const TicksCase kTicksCases[] = {
    {"unit", {0, 1}, 5, AxisFit::Loose, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}, 0, 1},
    {"thousands", {0, 1234}, 5, AxisFit::Loose, {"0", "500", "1000", "1500"}, 0, 1500},
    {"thousandsFiner",
     {1234, 0},
     10,
     AxisFit::Loose,
     {"0", "200", "400", "600", "800", "1000", "1200", "1400"},
     0,
     1400},
    {"negative", {-7.3, -2.1}, 5, AxisFit::Loose, {"-8", "-6", "-4", "-2"}, -8, -2},
    {"acrossZero", {-0.35, 0.8}, 4, AxisFit::Loose, {"-0.5", "0.0", "0.5", "1.0"}, -0.5, 1},
    {"flat", {5, 5, 5}, 4, AxisFit::Loose, {"4.5", "5.0", "5.5"}, 4.5, 5.5},
    {"flatZero", {0}, 4, AxisFit::Loose, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}, -1, 1},
    // Ends on ticks either side of zero take two intervals, however few are asked for.
    {"flatZeroOneInterval", {0}, 1, AxisFit::Loose, {"-1", "0", "1"}, -1, 1},
    {"acrossZeroOneInterval", {-0.3, 0.4}, 1, AxisFit::Loose, {"-0.5", "0.0", "0.5"}, -0.5, 0.5},
    {"acrossZeroOneIntervalTight", {-0.3, 0.4}, 1, AxisFit::Tight, {"0"}, -0.3, 0.4},
    {"nonFiniteSkipped",
     {kNaN, 2, kInf, 7, -kInf},
     5,
     AxisFit::Loose,
     {"2", "3", "4", "5", "6", "7"},
     2,
     7},
    {"nothingFinite",
     {kNaN, kInf},
     5,
     AxisFit::Loose,
     {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"},
     0,
     1},
    {"tiny",
     {1e-9, 4.2e-9},
     4,
     AxisFit::Loose,
     {"1e-9", "2e-9", "3e-9", "4e-9", "5e-9"},
     1e-9,
     5e-9},
    {"huge", {0, 2.6e12}, 3, AxisFit::Loose, {"0", "1e12", "2e12", "3e12"}, 0, 3e12},
    {"halfSteps", {1e9, 2e9}, 2, AxisFit::Loose, {"1e9", "1.5e9", "2e9"}, 1e9, 2e9},
    {"timeAxis", {0.05, 100}, 6, AxisFit::Tight, {"20", "40", "60", "80", "100"}, 0.05, 100},
};

void PrintTo(const TicksCase& c, std::ostream* out) {
    *out << c.name;
}

class NiceTicksTest : public testing::TestWithParam<TicksCase> {};

TEST_P(NiceTicksTest, GivesRoundTicksAndLabels) {
    const TicksCase& c = GetParam();
    ValueRange range;
    for (const double value : c.data)
        range.Include(value);
    const AxisTicks ticks = NiceTicks(range, c.maxIntervals, c.fit);
    EXPECT_EQ(ticks.labels, c.labels);
    EXPECT_DOUBLE_EQ(ticks.low, c.low);
    EXPECT_DOUBLE_EQ(ticks.high, c.high);
    ASSERT_EQ(ticks.values.size(), ticks.labels.size());
    for (std::size_t i = 0; i < ticks.values.size(); ++i)
        EXPECT_DOUBLE_EQ(ticks.values[i], std::stod(ticks.labels[i])) << ticks.labels[i];
}

INSTANTIATE_TEST_SUITE_P(Ranges, NiceTicksTest, testing::ValuesIn(kTicksCases),
                         [](const testing::TestParamInfo<TicksCase>& tested) {
                             return std::string(tested.param.name);
                         });

// Over ranges of every size from 1e-12 to 1e15, placed anywhere from far below zero to far
// above, narrow and wide: the ticks are whole multiples of a step of 1, 2 or 5 times a power of
// ten, a loose axis covers the data within its limit of intervals and spans more than a point,
// and every label is distinct and reads back as its tick.
TEST(NiceTicks, KeepsTheirPromisesOverManyRanges) {
    int checked = 0;
    for (int exponent = -12; exponent <= 15; ++exponent) {
        const double size = std::pow(10.0, exponent);
        for (const double spanShare : {0.013, 0.37, 1.0, 2.9, 7.7}) {
            for (const double offset : {-1e3, -3.3, -0.5, 0.0, 0.21, 1.7, 42.0}) {
                for (const int maxIntervals : {1, 2, 3, 5, 8, 12}) {
                    const double min = offset * size;
                    const double max = min + spanShare * size;
                    const AxisTicks ticks = NiceTicks({min, max}, maxIntervals);
                    SCOPED_TRACE(testing::Message()
                                 << min << ".." << max << " in " << maxIntervals);
                    ASSERT_FALSE(ticks.values.empty());

                    const double power = std::pow(10.0, std::floor(std::log10(ticks.step) + 1e-9));
                    const double mantissa = std::round(ticks.step / power);
                    EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 5) << ticks.step;
                    EXPECT_NEAR(ticks.step / power, mantissa, 1e-9);

                    // An end on a tick may miss it by a rounding error.
                    EXPECT_LE(ticks.low, min + ticks.step * 1e-9);
                    EXPECT_GE(ticks.high, max - ticks.step * 1e-9);
                    EXPECT_EQ(ticks.low, ticks.values.front());
                    EXPECT_EQ(ticks.high, ticks.values.back());
                    // Ends on ticks either side of zero take two intervals at least.
                    const int allowed =
                        min < 0 && max > 0 ? std::max(maxIntervals, 2) : maxIntervals;
                    EXPECT_LE(static_cast<int>(ticks.values.size()) - 1, allowed);
                    EXPECT_LT(ticks.low, ticks.high);
                    for (std::size_t i = 0; i < ticks.values.size(); ++i) {
                        const double steps = ticks.values[i] / ticks.step;
                        EXPECT_NEAR(steps, std::round(steps),
                                    1e-6 * std::max(1.0, std::abs(steps)));
                        EXPECT_NEAR(std::stod(ticks.labels[i]), ticks.values[i], ticks.step * 1e-6)
                            << ticks.labels[i];
                        if (i > 0) {
                            EXPECT_NEAR(ticks.values[i] - ticks.values[i - 1], ticks.step,
                                        ticks.step * 1e-6);
                            EXPECT_NE(ticks.labels[i], ticks.labels[i - 1]);
                        }
                    }
                    ++checked;
                }
            }
        }
    }
    EXPECT_EQ(checked, 28 * 5 * 7 * 6);
}

TEST(NiceTicks, TightAxisKeepsTheDataEnds) {
    const AxisTicks ticks = NiceTicks({3.3, 17.9}, 4, AxisFit::Tight);
    EXPECT_EQ(ticks.low, 3.3);
    EXPECT_EQ(ticks.high, 17.9);
    EXPECT_EQ(ticks.labels, (std::vector<std::string>{"5", "10", "15"}));
}

// Ranges no data of a sane run has: ends that are NaN or infinite, no width, a width only
// denormals span, ends at the largest doubles, min above max. Each gives an axis of finite ends
// with low below high and finite ticks inside it, or, for an end that is not finite, one marked
// so without ticks; every value on it maps to a finite pixel. Run under the sanitizers, any
// conversion of NaN to an integer or division by zero on the way stops the test.
TEST(NiceTicks, HoldUpOnRangesThatAreNotFiniteOrHaveNoWidth) {
    constexpr double kMax = std::numeric_limits<double>::max();
    constexpr double kDenormal = std::numeric_limits<double>::denorm_min();
    struct Case {
        const char* name;
        ValueRange range;
        bool finite;
        double low; // the loose axis's ends; NaN: not checked
        double high;
    };
    const Case cases[] = {
        {"nanEnds", {kNaN, kNaN}, false, 0, 1},
        {"nanMin", {kNaN, 3}, false, 0, 1},
        {"infiniteMax", {0, kInf}, false, 0, 1},
        {"infiniteBoth", {-kInf, kInf}, false, 0, 1},
        {"infiniteMin", {-kInf, 2}, false, 0, 1},
        {"zeroWidth", {7, 7}, true, kNaN, kNaN},
        {"zeroWidthAtZero", {0, 0}, true, -1, 1},
        {"denormalValue", {kDenormal, kDenormal}, true, -1, 1},
        {"denormalWidth", {0, kDenormal}, true, -1, 1},
        {"nearZero", {1e-300, 3e-300}, true, -1, 1},
        {"huge", {0, 1e308}, true, 0, 1e308},
        {"hugeBothWays", {-1.7e308, 1.7e308}, true, -1.7e308, 1.7e308},
        {"largestFlat", {kMax, kMax}, true, kNaN, kMax},
        {"reversed", {5, 1}, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const AxisFit fit : {AxisFit::Loose, AxisFit::Tight}) {
            for (const int maxIntervals : {1, 4, 40}) {
                const AxisTicks ticks = NiceTicks(c.range, maxIntervals, fit);
                EXPECT_EQ(ticks.finite, c.finite);
                ASSERT_TRUE(std::isfinite(ticks.low) && std::isfinite(ticks.high));
                EXPECT_LT(ticks.low, ticks.high);
                // A tight axis may have no round value inside; a loose one always has its ends.
                if (!c.finite || fit == AxisFit::Loose) {
                    EXPECT_EQ(ticks.values.empty(), !c.finite) << maxIntervals;
                }
                if (fit == AxisFit::Loose && !std::isnan(c.low)) {
                    EXPECT_DOUBLE_EQ(ticks.low, c.low);
                }
                if (fit == AxisFit::Loose && !std::isnan(c.high)) {
                    EXPECT_DOUBLE_EQ(ticks.high, c.high);
                }
                const AxisMap map{ticks.low, ticks.high, 100, 0};
                for (std::size_t i = 0; i < ticks.values.size(); ++i) {
                    EXPECT_GE(ticks.values[i], ticks.low);
                    EXPECT_LE(ticks.values[i], ticks.high);
                    EXPECT_TRUE(std::isfinite(std::stod(ticks.labels[i]))) << ticks.labels[i];
                    const double y = map(ticks.values[i]);
                    EXPECT_TRUE(y >= -1e-9 && y <= 100 + 1e-9) << y;
                }
            }
        }
        const AxisTicks fitted = FitValueAxis(c.range, 5);
        EXPECT_EQ(fitted.finite, c.finite);
        EXPECT_LT(fitted.low, fitted.high);
        const AxisMap map{fitted.low, fitted.high, 0, 100};
        EXPECT_TRUE(std::isfinite(map(fitted.low)) && std::isfinite(map(fitted.high)));
        EXPECT_GT(map.Scale(), 0);
    }
}

// A map of an axis with no width, or with an end that is NaN, puts everything in the middle.
TEST(AxisMap, PutsEverythingInTheMiddleOfAnAxisWithoutWidth) {
    for (const AxisMap map :
         {AxisMap{3, 3, 0, 10}, AxisMap{kNaN, 1, 0, 10}, AxisMap{4, 2, 0, 10}}) {
        EXPECT_EQ(map(3), 5);
        EXPECT_EQ(map.Scale(), 0);
    }
}

// A logarithmic axis: its ticks at the powers of ten, with 2 and 5 between where there is room,
// every few powers where there is not, round numbers within a decade; each tick the logarithm of
// its label, inside the axis, which keeps its ends.
TEST(LogTicks, PutsRoundNumbersWhereTheirLogarithmsAre) {
    const struct {
        const char* name;
        double low; ///< the axis's ends, as numbers
        double high;
        int maxIntervals;
        std::vector<std::string> labels;
    } cases[] = {
        {"decades", 0.001, 20, 10, {"0.001", "0.01", "0.1", "1", "10"}},
        {"room for 2 and 5",
         0.001,
         10,
         30,
         {"0.001", "0.002", "0.005", "0.01", "0.02", "0.05", "0.1", "0.2", "0.5", "1", "2", "5",
          "10"}},
        {"every third power", 0.001, 10000, 3, {"0.001", "1", "1000"}},
        {"within a decade", 1, 3, 10, {"1", "2"}},
        {"between round values", 1.2, 1.8, 10, {"1.2", "1.3", "1.4", "1.5", "1.6", "1.7", "1.8"}},
        {"from 2 to 30", 2, 30, 10, {"2", "5", "10", "20"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ValueRange range{std::log10(c.low), std::log10(c.high)};
        const AxisTicks ticks = LogTicks(range, c.maxIntervals);
        EXPECT_EQ(ticks.labels, c.labels);
        EXPECT_EQ(ticks.low, range.min);
        EXPECT_EQ(ticks.high, range.max);
        ASSERT_EQ(ticks.values.size(), ticks.labels.size());
        for (std::size_t i = 0; i < ticks.values.size(); ++i) {
            EXPECT_NEAR(ticks.values[i], std::log10(std::stod(ticks.labels[i])), 1e-12);
            EXPECT_GE(ticks.values[i], range.min);
            EXPECT_LE(ticks.values[i], range.max);
        }
    }
    EXPECT_FALSE(LogTicks(ValueRange{kNaN, 1}, 5).finite);
    EXPECT_FALSE(LogTicks(ValueRange{0, kInf}, 5).finite);
}

TEST(TickLabel, WritesTheStepsPrecision) {
    struct Case {
        double value;
        double step;
        const char* expected;
    };
    const Case cases[] = {
        {0.30000000000000004, 0.1, "0.3"},
        {-0.0, 0.5, "0.0"},
        {1500, 500, "1500"},
        {0.0003, 0.0001, "0.0003"},
        {0.00025, 0.00005, "2.5e-4"},
        {2e-7, 1e-7, "2e-7"},
        {-1.5e9, 5e8, "-1.5e9"},
        {0, 1e6, "0"},
        {7e6, 1e6, "7e6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TickLabel(c.value, c.step), c.expected) << c.value << " by " << c.step;
}

} // namespace
} // namespace mirl
