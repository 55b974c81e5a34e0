#include "mirl/dashboard/gauge_length.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "mirl/model/extended.hpp"

namespace mirl {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct LengthCase {
    double value;
    double scale;
    std::int32_t expected;
};

constexpr LengthCase kLengthCases[] = {
    {400, 0.05, 20},
    {500, 0.05, 25},
    {1000, 0.07, 70},
    {1, 0.07, 0},
    {10, 15, 150},
    {0.2, 100, 20},
    {0.67, 100, 67},
    {0.125, 100, 12}, // an exact tie goes to the even integer
    {0.375, 100, 38},
    {2.5, 1, 2},
    {3.5, 1, 4},
    {-2.5, 1, -2},
    {0.5, 1, 0},
    {-100, 0.05, -5},
    {0, 0.5, 0},
    {-0.0, 0.5, 0},
    // Beyond the 32-bit range: clamped to its ends; NaN gives 0.
    {2147483647, 1, kMax},
    {2147483647.5, 1, kMax},
    {2147483646.5, 1, 2147483646},
    {-2147483648, 1, kMin},
    {-2147483648.5, 1, kMin},
    {1e300, 1e10, kMax},
    {-1e300, 1, kMin},
    {kInf, 0.05, kMax},
    {-kInf, 0.05, kMin},
    {kNaN, 0.05, 0},
    {kInf, 0, 0},
};

TEST(GaugeLengthTest, TableOfCases) {
    for (const LengthCase& c : kLengthCases) {
        EXPECT_EQ(GaugeLength(c.value, c.scale), c.expected) << c.value << " x " << c.scale;
    }
}

// The stored 0.05 lies slightly above one twentieth; with 64 significant bits the product keeps
// that excess, so a decimal tie is no tie.
TEST(GaugeLengthTest, ExtendedProductIsNoDecimalTie) {
    if constexpr (!kExtendedIsX87) {
        GTEST_SKIP() << "long double has no 64-bit significand on this platform";
    } else {
        EXPECT_EQ(GaugeLength(50, 0.05), 3);
        EXPECT_EQ(GaugeLength(3010, 0.05), 151);
        EXPECT_EQ(GaugeLength(10, 0.05), 1);
    }
}

} // namespace
} // namespace mirl
