// libFuzzer harness for the text rules of the parameter controls (value_rule.hpp). The first
// byte of the input picks the range: below kControlCount, that control's minimum, maximum and
// increment; otherwise the next twelve bytes are the three as 32-bit little-endian integers (the
// two bounds swapped when the minimum is the larger). The rest is the text.
//
// The rules are checked against std::from_chars, which reads a whole number on its own terms:
// the value rule reads a whole number in the 32-bit range as itself and anything else as the
// minimum; an arrow step, up and down, gives the value plus or minus the increment, limited to
// the range, and its text reads back as that value; leaving the control gives the nearer bound
// exactly when the text is a whole number outside the range, and leaving again changes nothing.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "mirl/model/parameter_table.hpp"
#include "mirl/model/value_rule.hpp"

namespace mirl {
namespace {

[[noreturn]] void Broken(const char* what, std::string_view text) {
    std::fprintf(stderr, "value rule property broken: %s (text of %zu bytes)\n", what, text.size());
    std::abort();
}

struct Range {
    std::int32_t minValue;
    std::int32_t maxValue;
    std::int32_t increment;
};

/// The whole number a text is: an optional sign, decimal digits and nothing else, in the 32-bit
/// range.
std::optional<std::int32_t> WholeNumber(std::string_view text) {
    // from_chars takes a minus sign but no plus sign; a plus is dropped only before a digit, so
    // that "+-5" stays what it is.
    if (text.size() > 1 && text[0] == '+' && text[1] >= '0' && text[1] <= '9')
        text.remove_prefix(1);
    std::int32_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

void CheckStep(std::string_view text, const Range& range, bool up) {
    const std::int32_t value = ValueOf(text, range.minValue);
    const std::int64_t target =
        up ? std::int64_t{value} + range.increment : std::int64_t{value} - range.increment;
    const std::int64_t expected = target < range.minValue   ? range.minValue
                                  : target > range.maxValue ? range.maxValue
                                                            : target;
    const std::int32_t stepped =
        StepValue(value, range.increment, range.minValue, range.maxValue, up);
    if (stepped < range.minValue || stepped > range.maxValue) Broken("a step out of range", text);
    if (stepped != expected) Broken("a step that is not value +/- increment, limited", text);

    const std::string steppedText =
        StepText(text, range.increment, range.minValue, range.maxValue, up);
    if (WholeNumber(steppedText) != stepped)
        Broken("a stepped text that does not read back as the step", text);
}

void CheckLeave(std::string_view text, const Range& range) {
    const std::optional<std::int32_t> number = WholeNumber(text);
    const std::optional<std::string> left = TextOnLeave(text, range.minValue, range.maxValue);
    std::optional<std::int32_t> expected;
    if (number && *number < range.minValue) expected = range.minValue;
    if (number && *number > range.maxValue) expected = range.maxValue;
    if (left.has_value() != expected.has_value())
        Broken(expected ? "a number out of range kept on leaving" : "a text changed on leaving",
               text);
    if (!left) return;
    if (WholeNumber(*left) != expected) Broken("leaving gives no bound or the farther one", text);
    if (TextOnLeave(*left, range.minValue, range.maxValue))
        Broken("leaving a second time changes the text", text);
}

std::int32_t LittleEndian(std::string_view bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = value << 8U | static_cast<unsigned char>(bytes[i]);
    return static_cast<std::int32_t>(value);
}

void CheckRules(std::string_view text, const Range& range) {
    const std::optional<std::int32_t> number = WholeNumber(text);
    if (ValueOf(text, range.minValue) != number.value_or(range.minValue))
        Broken("a value that is neither the number nor the minimum", text);
    CheckStep(text, range, true);
    CheckStep(text, range, false);
    CheckLeave(text, range);
}

} // namespace
} // namespace mirl

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mirl;
    if (size == 0) return 0;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto pick = static_cast<unsigned char>(input[0]);
    input.remove_prefix(1);
    Range range{};
    if (pick < kControlCount) {
        const ParameterControl& control = kControls[pick];
        range = {control.minValue, control.maxValue, control.increment};
    } else {
        if (input.size() < 12) return 0;
        range = {LittleEndian(input.substr(0, 4)), LittleEndian(input.substr(4, 4)),
                 LittleEndian(input.substr(8, 4))};
        input.remove_prefix(12);
        if (range.minValue > range.maxValue) std::swap(range.minValue, range.maxValue);
    }
    CheckRules(input, range);
    return 0;
}
