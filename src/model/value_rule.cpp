/*
 * Turns a control's text into a 32-bit number and computes the text that follows an arrow step or
 * leaving the control. One strict parser serves both paths: ValueOf replaces a failed parse with
 * `minValue`, while TextOnLeave leaves such text alone.
 */
#include "mirl/model/value_rule.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

namespace mirl {

namespace {

std::optional<std::int32_t> ParseWholeNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Magnitude in 64 bits, so that -2147483648 parses and a longer run of digits stops early.
    std::int64_t magnitude = 0;
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // Checked after each digit, so `magnitude` is at most 2147483648 before the next
        // multiplication and cannot overflow.
        if (magnitude > kLimit) return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // The limit above admits 2147483648 for the negative side; without a minus sign it is refused
    // here.
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

std::int32_t ValueOf(std::string_view text, std::int32_t minValue) {
    return ParseWholeNumber(text).value_or(minValue);
}

std::int32_t StepValue(std::int32_t value, std::int32_t increment, std::int32_t minValue,
                       std::int32_t maxValue, bool up) {
    // Widened first, so stepping up from 2147483647 cannot overflow before the clamp, which needs
    // minValue <= maxValue.
    const std::int64_t stepped =
        up ? std::int64_t{value} + increment : std::int64_t{value} - increment;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(stepped, minValue, maxValue));
}

std::string StepText(std::string_view text, std::int32_t increment, std::int32_t minValue,
                     std::int32_t maxValue, bool up) {
    // Unreadable text steps from the minimum: in the range 5..10 with increment 1, empty text
    // stepped up gives "6".
    return std::to_string(StepValue(ValueOf(text, minValue), increment, minValue, maxValue, up));
}

std::optional<std::string> TextOnLeave(std::string_view text, std::int32_t minValue,
                                       std::int32_t maxValue) {
    const std::optional<std::int32_t> value = ParseWholeNumber(text);
    if (!value) return std::nullopt;
    if (*value < minValue) return std::to_string(minValue);
    if (*value > maxValue) return std::to_string(maxValue);
    return std::nullopt;
}

} // namespace mirl
