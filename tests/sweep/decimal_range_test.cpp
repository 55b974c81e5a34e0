/*
 * Checks ranges given as decimal texts, from reading one number to listing the values of FROM, TO
 * and STEP. ReadDecimal turns a text into an exact pair of digits and power of ten, RangeValues
 * steps through such numbers, and NearestDouble rounds one to a double. Expected values are
 * compared bit for bit in effect, without tolerance, so they are read from text by Read instead of
 * being computed. Values and Refusal wrap RangeValues for the ranges that should work and those
 * that should not.
 */
#include "mirl/sweep/decimal_range.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <string>
#include <vector>

namespace mirl {
namespace {

/// The double a decimal text reads as, the way the runner reads --set.
double Read(const std::string& text) {
    double value = 0;
    // The result code is not looked at: a text that cannot be read leaves 0, so pass only plain
    // decimals, without a leading plus sign.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::vector<double> Values(std::string_view from, std::string_view to, std::string_view step,
                           std::int64_t most = 1000) {
    Result<std::vector<double>> values = RangeValues(from, to, step, most);
    if (!values) {
        // ADD_FAILURE marks the test failed and carries on; the ASSERT macros return void and
        // cannot be used in a function with a result. The empty vector then fails the caller's
        // comparison too.
        ADD_FAILURE() << values.error().what;
        return {};
    }
    return std::move(values).value();
}

std::string Refusal(std::string_view from, std::string_view to, std::string_view step,
                    std::int64_t most = 1000) {
    const Result<std::vector<double>> values = RangeValues(from, to, step, most);
    return values ? "(no error)" : values.error().what;
}

// A Decimal is digits times a power of ten, with trailing zeros moved into the power: "1200" is
// {12, 2} and "-2.50" is {-25, -1}. Zero is {0, 0} however it is written. This single form is what
// lets == compare values. Leading zeros do not count towards the 18 digits.
TEST(DecimalRangeTest, ReadsDecimalNumbersExactly) {
    const struct {
        std::string text;
        std::optional<Decimal> expected;
    } cases[] = {
        {"0", Decimal{0, 0}},
        {"-0.000", Decimal{0, 0}},
        {"7", Decimal{7, 0}},
        {"+7", Decimal{7, 0}},
        {"-2.50", Decimal{-25, -1}},
        {".5", Decimal{5, -1}},
        {"5.", Decimal{5, 0}},
        {"1200", Decimal{12, 2}},
        {"0.001", Decimal{1, -3}},
        {"1e-3", Decimal{1, -3}},
        {"1.5E+2", Decimal{15, 1}},
        {"123456789012345678", Decimal{123456789012345678, 0}},
        {"0.000000000000000000001234", Decimal{1234, -24}},
        {"1234567890123456789", std::nullopt}, // 19 significant digits
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1..2", std::nullopt},
        {"1e", std::nullopt},
        {"1e+-2", std::nullopt},
        {"e5", std::nullopt},
        {"1,5", std::nullopt},
        {" 1", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"++1", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadDecimal(c.text), c.expected) << "'" << c.text << "'";
    }
}

// Each value is the double its decimal text reads as: FROM + i*STEP worked out in decimal, then
// rounded once. Binary arithmetic would give 0.30000000000000004 and miss the end.
TEST(DecimalRangeTest, ValuesAreTheDecimalsAsWritten) {
    const std::vector<double> tenths = Values("0", "1", "0.1");
    // Must hold before tenths[3] and back() are used below.
    ASSERT_EQ(tenths.size(), 11U);
    for (std::size_t i = 0; i < tenths.size(); ++i) {
        // The text is built only for i below 10, as i = 10 would give "0.10".
        EXPECT_EQ(tenths[i], i < 10 ? Read("0." + std::to_string(i)) : 1.0) << i;
    }
    EXPECT_EQ(tenths[3], 0.3);
    EXPECT_EQ(tenths.back(), 1.0);

    const struct {
        std::string from, to, step;
        std::vector<std::string> expected;
    } cases[] = {
        {"10", "30", "10", {"10", "20", "30"}},
        {"10", "35", "10", {"10", "20", "30"}}, // TO not reached: the last value before it
        {"30", "10", "-10", {"30", "20", "10"}},
        {"5", "5", "1", {"5"}},
        {"5", "5", "-3", {"5"}},
        {"-1", "1", "0.5", {"-1", "-0.5", "0", "0.5", "1"}},
        {"0.7", "1.0", "0.1", {"0.7", "0.8", "0.9", "1"}},
        {"1e-3", "5e-3", "2e-3", {"0.001", "0.003", "0.005"}},
        {"1e20", "3e20", "1e20", {"1e20", "2e20", "3e20"}},
        {"2.675",
         "2.6750000000000002",
         "1e-16",
         {"2.675", "2.6750000000000001", "2.6750000000000002"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from + ":" + c.to + ":" + c.step);
        std::vector<double> expected;
        for (const std::string& text : c.expected)
            expected.push_back(Read(text));
        // Values that round to the same double are all kept. Near 2.675 doubles lie about 4.4e-16
        // apart, so with step 1e-16 the last two expected texts read as one double, yet the range
        // still has three values.
        EXPECT_EQ(Values(c.from, c.to, c.step), expected);
    }
}

// Where several reasons apply, the message shows which check comes first. From 1e-10 to 1e10 by
// 1e-10 there are far more than 1000 values, but the end needs 21 digits in units of 1e-10, and
// that is reported. With 3e308 as the end, the message names 2e308, the first value no double can
// hold.
TEST(DecimalRangeTest, BadRangesAreRefusedSayingWhy) {
    const struct {
        std::string from, to, step;
        std::string message;
    } cases[] = {
        {"1", "10", "0", "step 0 would never end the range"},
        {"1", "10", "-0.0", "step 0 would never end the range"},
        {"1", "10", "-1", "step '-1' leads away from the end '10'"},
        {"10", "1", "2", "step '2' leads away from the end '1'"},
        {"x", "1", "1",
         "invalid start 'x': expected a decimal number of at most 18 significant digits"},
        {"1", "", "1",
         "invalid end '': expected a decimal number of at most 18 significant digits"},
        {"1", "2", "inf",
         "invalid step 'inf': expected a decimal number of at most 18 significant digits"},
        {"0", "1000", "1", "the range has more than 1000 values, the most runs a sweep may have"},
        {"0", "999", "1", "(no error)"}, // 1000 values
        {"1e-10", "1e10", "1e-10",
         "the start, end and step need more than 18 digits when written to the same decimal place"},
        {"0", "3e308", "1e308", "value 2e308 of the range out of the range of a double"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Refusal(c.from, c.to, c.step), c.message)
            << c.from << ":" << c.to << ":" << c.step;
    }
}

// The digits go up to the largest double, 17976931348623157 x 10^292. Beyond it the result is
// nullopt, not infinity, so an overflow cannot pass as a value.
TEST(DecimalRangeTest, NearestDoubleIsTheDoubleOfTheText) {
    EXPECT_EQ(NearestDouble({3, -1}), 0.3);
    EXPECT_EQ(NearestDouble({-25, -1}), -2.5);
    EXPECT_EQ(NearestDouble({17976931348623157, 292}), std::numeric_limits<double>::max());
    EXPECT_EQ(NearestDouble({2, 308}), std::nullopt);
}

} // namespace
} // namespace mirl
