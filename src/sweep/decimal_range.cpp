/*
 * Turns the texts of a decimal range into doubles, using integer arithmetic up to a single final
 * rounding. RangeValues reads start, end and step with ReadDecimal, brings all three to one power
 * of ten with AtScale, and counts and builds the values as 64-bit integers. NearestDouble then
 * converts each one. For 0, 1 and 0.1 the common exponent is -1, the integers are 0, 10 and 1, and
 * ten steps give eleven values, the fourth being 3e-1. The first failure ends the work with an
 * error and no partial list.
 */
#include "mirl/sweep/decimal_range.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <system_error>

#include "mirl/base/text.hpp"

namespace mirl {

namespace {

constexpr std::int64_t kMostInt64 = std::numeric_limits<std::int64_t>::max();

/// `value` written with the exponent `exponent`, or nothing when it overflows.
std::optional<std::int64_t> AtScale(Decimal value, int exponent) {
    std::int64_t digits = value.digits;
    // Each place the exponent drops multiplies the digits by ten, so {1, 0} at exponent -1 becomes
    // 10. A nonzero value must not start below the target exponent, since its digits would then
    // come back unscaled. Zero leaves at once, however far apart the exponents are.
    for (int shift = value.exponent; shift > exponent && digits != 0; --shift) {
        // Tested before multiplying, because signed overflow is undefined. It also ends the loop
        // within nineteen rounds when exponents lie far apart.
        if (digits > kMostInt64 / 10 || digits < -(kMostInt64 / 10)) return std::nullopt;
        digits *= 10;
    }
    return digits;
}

/// "digits" "e" "exponent": a text that reads as exactly the decimal's value.
std::string DecimalText(Decimal value) {
    std::string text = std::to_string(value.digits);
    text += 'e';
    text += std::to_string(value.exponent);
    return text;
}

} // namespace

// Collects the digits as text and tracks the point through the exponent: "-2.50" gathers 250 with
// exponent -2, then drops the zero to give {-25, -1}.
std::optional<Decimal> ReadDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string significant; // the digits without leading zeros
    std::int64_t exponent = 0;
    bool anyDigit = false;
    bool point = false;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (!significant.empty() || c != '0') significant += c;
            // Counts skipped leading zeros too, so ".05" becomes 5 with exponent -2.
            if (point) --exponent;
            if (significant.size() > 40) return std::nullopt;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return std::nullopt;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E') return std::nullopt;
        std::string_view power = text.substr(i + 1);
        // from_chars takes a minus but no plus, so one plus is removed here. "+-3" keeps its plus
        // and is therefore refused.
        if (power.size() > 1 && power.front() == '+' && power[1] != '-') power.remove_prefix(1);
        int written = 0;
        const char* const end = power.data() + power.size();
        const auto [stop, error] = std::from_chars(power.data(), end, written);
        if (power.empty() || error != std::errc{} || stop != end) return std::nullopt;
        exponent += written;
    }
    // Trailing zeros move into the exponent, so they don't count towards the digit limit and
    // "1.50" equals "1.5".
    while (!significant.empty() && significant.back() == '0') {
        significant.pop_back();
        ++exponent;
    }
    if (significant.empty()) return Decimal{};
    if (significant.size() > static_cast<std::size_t>(kMostDecimalDigits)) return std::nullopt;
    // Far beyond any double, but still an int: such numbers fail later as out of range.
    exponent = std::clamp<std::int64_t>(exponent, -100000, 100000);
    std::int64_t digits = 0;
    // Cannot overflow: at most 18 digits remain, and 64 bits hold any such number.
    std::from_chars(significant.data(), significant.data() + significant.size(), digits);
    return Decimal{negative ? -digits : digits, static_cast<int>(exponent)};
}

std::optional<double> NearestDouble(Decimal value) {
    // The decimal's own text, read as the runner reads a number: rounded once, to nearest.
    const std::string text = DecimalText(value);
    const char* const end = text.data() + text.size();
    double result = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, result);
    if (error != std::errc{} || stop != end) return std::nullopt;
    return result;
}

Result<std::vector<double>> RangeValues(std::string_view from, std::string_view to,
                                        std::string_view step, std::int64_t most) {
    const std::array<std::pair<std::string_view, std::string_view>, 3> parts{
        {{"start", from}, {"end", to}, {"step", step}}};
    std::array<Decimal, 3> numbers{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::optional<Decimal> number = ReadDecimal(parts[i].second);
        if (!number) {
            return Error("invalid " + std::string(parts[i].first) + " " + Quoted(parts[i].second) +
                         ": expected a decimal number of at most " +
                         std::to_string(kMostDecimalDigits) + " significant digits");
        }
        numbers[i] = *number;
    }
    const auto [first, last, stride] = numbers;
    if (stride.digits == 0) return Error("step 0 would never end the range");

    // One scale for the three: the finest exponent among them (a zero has none of its own).
    int exponent = stride.exponent;
    // Counting a zero's exponent of 0 would force a large step such as 1e30 down to units and
    // overflow it.
    for (const Decimal& number : numbers) {
        if (number.digits != 0) exponent = std::min(exponent, number.exponent);
    }
    const std::optional<std::int64_t> start = AtScale(first, exponent);
    const std::optional<std::int64_t> end = AtScale(last, exponent);
    const std::optional<std::int64_t> increment = AtScale(stride, exponent);
    std::int64_t span = 0;
    // The subtraction needs its own check, as a start and end of opposite signs may each fit while
    // their difference does not.
    if (!start || !end || !increment || __builtin_sub_overflow(*end, *start, &span)) {
        return Error("the start, end and step need more than " +
                     std::to_string(kMostDecimalDigits) +
                     " digits when written to the same decimal place");
    }
    // When start equals end, a step of either sign is accepted and yields that one value.
    if (span != 0 && (span > 0) != (*increment > 0)) {
        return Error("step " + Quoted(step) + " leads away from the end " + Quoted(to));
    }
    // Both have one sign, so the quotient is rounded down: the last value does not pass TO.
    const std::int64_t steps = span / *increment;
    // There is one value more than there are steps, so steps equal to the limit is already too
    // many. Checking here keeps the reservation below bounded.
    if (steps >= most) {
        return Error("the range has more than " + std::to_string(most) +
                     " values, the most runs a sweep may have");
    }
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(steps) + 1);
    for (std::int64_t i = 0; i <= steps; ++i) {
        // Between start and end, so no overflow.
        const Decimal value{*start + i * *increment, exponent};
        const std::optional<double> nearest = NearestDouble(value);
        if (!nearest) {
            return Error("value " + DecimalText(value) +
                         " of the range out of the range of a double");
        }
        values.push_back(*nearest);
    }
    return values;
}

} // namespace mirl
