#include "mirl/dashboard/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace mirl {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FixedCase {
    double value;
    int width;
    int decimals;
    std::string_view expected;
};

// The stored doubles of decimal halves lie on either side of the half: 0.05 above, 0.15 below,
// 99.95 above; 0.25 and 0.0625 are exact halves and round away from zero.
constexpr FixedCase kFixedCases[] = {
    // Gauge numbers: width 5, one decimal.
    {400.0, 5, 1, "400.0"},
    {1000.0, 5, 1, "1000.0"},
    {12345.67, 5, 1, "12345.7"},
    {4.8, 5, 1, "  4.8"},
    {0.2 * 24, 5, 1, "  4.8"},
    {0.67 * 24, 5, 1, " 16.1"},
    {399.5, 5, 1, "399.5"},
    {0.2, 5, 1, "  0.2"},
    {0.0, 5, 1, "  0.0"},
    {-0.0, 5, 1, " -0.0"},
    {-0.04, 5, 1, " -0.0"},
    {-0.05, 5, 1, " -0.1"},
    {-5.0, 5, 1, " -5.0"},
    {-100.0, 5, 1, "-100.0"},
    {0.25, 5, 1, "  0.3"},
    {-0.25, 5, 1, " -0.3"},
    {0.75, 5, 1, "  0.8"},
    {0.05, 5, 1, "  0.1"},
    {0.15, 5, 1, "  0.1"},
    {0.35, 5, 1, "  0.3"},
    {0.45, 5, 1, "  0.5"},
    {9.95, 5, 1, "  9.9"},
    {99.95, 5, 1, "100.0"},
    {999.96, 5, 1, "1000.0"},
    {1e20, 5, 1, "100000000000000000000.0"},
    {std::numeric_limits<double>::denorm_min(), 5, 1, "  0.0"},
    {-std::numeric_limits<double>::denorm_min(), 5, 1, " -0.0"},
    // Days: width 5, three decimals.
    {0.001, 5, 3, "0.001"},
    {10.001, 5, 3, "10.001"},
    {12.3456, 5, 3, "12.346"},
    {0.0, 5, 3, "0.000"},
    {0.0005, 5, 3, "0.001"},
    {0.0625, 5, 3, "0.063"},
    {0.0004999, 5, 3, "0.000"},
    {999.9995, 5, 3, "1000.000"},
    // No decimals: no point either.
    {2.5, 5, 0, "    3"},
    {1.5, 5, 0, "    2"},
    {-2.5, 5, 0, "   -3"},
    {0.49, 5, 0, "    0"},
    // Narrow fields never cut.
    {123.0, 0, 1, "123.0"},
    {-7.25, 1, 2, "-7.25"},
    // Not numbers.
    {kNaN, 5, 1, "  NaN"},
    {kInf, 5, 1, "  Inf"},
    {-kInf, 5, 3, " -Inf"},
    {kNaN, 2, 1, "NaN"},
};

TEST(FormatFixedTest, TableOfCases) {
    for (const FixedCase& c : kFixedCases) {
        EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals), c.expected)
            << "value " << c.value << " width " << c.width << " decimals " << c.decimals;
    }
}

TEST(FormatFixedTest, LargestDoubleHasAllItsDigits) {
    const std::string text = FormatFixed(std::numeric_limits<double>::max(), 5, 1);
    EXPECT_EQ(text.size(), 309u + 2u);
    EXPECT_EQ(text.substr(0, 17), "17976931348623157");
    EXPECT_EQ(text.substr(text.size() - 2), ".0");
}

TEST(FormatFixedTest, ExtendedValueRoundsOnItsOwnDigits) {
    if constexpr (!kExtendedIsX87) {
        GTEST_SKIP() << "long double has no 64-bit significand on this platform";
    } else {
        // The extended value nearest 0.15 lies above it, the double nearest below.
        EXPECT_EQ(FormatFixed(0.15L, 5, 1), "  0.2");
        EXPECT_EQ(FormatFixed(0.15, 5, 1), "  0.1");
        // 2^-70 above an exact half: only the extended value sees it.
        EXPECT_EQ(FormatFixed(0.25L + std::ldexp(1.0L, -70), 5, 1), "  0.3");
        EXPECT_EQ(FormatFixed(0.35L - std::ldexp(1.0L, -66), 5, 1), "  0.3");
        EXPECT_EQ(FormatFixed(std::numeric_limits<long double>::denorm_min(), 5, 1), "  0.0");
    }
}

struct RatioCase {
    double value;
    std::string_view separator;
    std::string_view expected;
};

constexpr RatioCase kRatioCases[] = {
    {1.1, ".", "1.10"},
    {1.1, ",", "1,10"},
    {0.1, ".", "0.10"},
    {13.1, ".", "13.10"},
    {0.125, ".", "0.13"},
    {0.375, ".", "0.38"},
    {2.5, ".", "2.50"},
    {0.6, ".", "0.60"},
    // The stored 2.345 lies just above 2.345, the stored 2.675 just below 2.675.
    {2.345, ".", "2.35"},
    {2.675, ".", "2.67"},
    {0.995, ".", "0.99"},
    {9.995, ".", "9.99"},
    {0.0, ".", "0.00"},
    // A minus sign only where the rounded value is not zero.
    {-0.0, ".", "0.00"},
    {-0.001, ".", "0.00"},
    {-0.005, ".", "-0.01"},
    {-1.5, ",", "-1,50"},
    // Seven significant digits at most.
    {123456.789, ".", "123456.80"},
    {1234567.891, ".", "1234568.00"},
    {9999999.4, ".", "9999999.00"},
    {9999999.6, ".", "1.000000E+7"},
    {12345678.9, ",", "1,234568E+7"},
    {1e20, ".", "1.000000E+20"},
    // Separators of more than one byte.
    {3.14159, "\u066B", "3\u066B14"},
    {kNaN, ".", "NaN"},
    {kInf, ".", "Inf"},
    {-kInf, ",", "-Inf"},
};

TEST(FormatRatioTest, TableOfCases) {
    for (const RatioCase& c : kRatioCases) {
        EXPECT_EQ(FormatRatio(c.value, c.separator), c.expected)
            << "value " << c.value << " separator " << c.separator;
    }
}

TEST(FormatRatioTest, RoundsTheStoredValueNotItsDecimalName) {
    EXPECT_EQ(FormatRatio(std::nextafter(2.345, 0.0), "."), "2.34");
    EXPECT_EQ(FormatRatio(std::nextafter(0.125, 0.0), "."), "0.12");
    EXPECT_EQ(FormatRatio(std::nextafter(0.125, 1.0), "."), "0.13");
}

} // namespace
} // namespace mirl
