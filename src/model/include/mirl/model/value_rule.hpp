#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirl {

// How a parameter control's text becomes a value, and how the arrows and leaving the control
// change the text. The window's spin edit and the headless runner both go through these.

/// The value rule: a whole number, optionally signed, within the 32-bit signed range, is its own
/// value; any other text (empty, a lone sign, a decimal separator, any other character, a number
/// too large) reads as `minValue`. The value is not limited to the control's range.
std::int32_t ValueOf(std::string_view text, std::int32_t minValue);

/// An arrow step: value plus (`up`) or minus `increment`, limited to minValue..maxValue.
std::int32_t StepValue(std::int32_t value, std::int32_t increment, std::int32_t minValue,
                       std::int32_t maxValue, bool up);

/// The text after an arrow step from `text`.
std::string StepText(std::string_view text, std::int32_t increment, std::int32_t minValue,
                     std::int32_t maxValue, bool up);

/// The leave rule: a number outside minValue..maxValue becomes the nearer bound. Returns the new
/// text, or nothing when the text stays (a number in range, or a text that is no number).
std::optional<std::string> TextOnLeave(std::string_view text, std::int32_t minValue,
                                       std::int32_t maxValue);

} // namespace mirl
