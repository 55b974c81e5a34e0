/*
 * Turns the text of option values into lists and numbers, and words the messages for values that
 * can't be used. A number has to fill the whole text: a space or a trailing character makes it
 * invalid.
 */
#include "mirl/base/option_values.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "mirl/base/text.hpp"

namespace mirl {

std::string Echo(std::string_view option, std::string_view value) {
    return "--" + std::string(option) + " " + Shortened(value);
}

// The items are views into `list`, whose characters must outlive them. Empty items are kept:
// "a,,b" gives three, and an empty list gives one empty item.
std::vector<std::string_view> SplitList(std::string_view list) {
    std::vector<std::string_view> items;
    while (true) {
        const std::size_t comma = list.find(',');
        items.push_back(list.substr(0, comma));
        if (comma == std::string_view::npos) return items;
        list.remove_prefix(comma + 1);
    }
}

std::optional<std::int64_t> ParseWhole(std::string_view text) {
    std::int64_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Rejects "12x", where reading stops early, and 9223372036854775808, one more than fits.
    // Negative numbers pass, so a caller that needs a lower bound has to check it.
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

NumberProblem ParseNumber(std::string_view text, double& value) {
    // from_chars takes no leading plus, so it is dropped here. Without the look at the next
    // character, "+-5" would pass as -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Tested before the range, so "1e999x" is malformed, while "1e999" is out of range.
    if (text.empty() || error == std::errc::invalid_argument || stop != end) {
        return NumberProblem::Malformed;
    }
    if (error == std::errc::result_out_of_range) return NumberProblem::OutOfRange;
    // from_chars reads "inf" and "nan" as numbers, so they get this far.
    if (!std::isfinite(value)) return NumberProblem::NotFinite;
    return NumberProblem::None;
}

std::string NumberProblemText(NumberProblem problem, std::string_view number) {
    switch (problem) {
    case NumberProblem::None:
        break;
    case NumberProblem::Malformed:
        return "invalid number " + Quoted(number);
    case NumberProblem::OutOfRange:
        return "number " + Quoted(number) + " out of the range of a double";
    case NumberProblem::NotFinite:
        return "number " + Quoted(number) + " is not finite";
    }
    return {};
}

// The upper bound named is the largest number ParseWhole can return.
std::string WholeNumberExpected(std::string_view what, std::string_view option,
                                std::string_view value) {
    return "invalid " + std::string(what) + " " + Quoted(value) + " in " + Echo(option, value) +
           ": expected a whole number from 1 to " +
           std::to_string(std::numeric_limits<std::int64_t>::max());
}

} // namespace mirl
