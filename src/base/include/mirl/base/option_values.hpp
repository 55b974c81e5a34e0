#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the programs' option handlers read values and name them in messages.

namespace mirl {

/// The option with its value, as a message names it: "--set Rm=1x" (the value shortened).
std::string Echo(std::string_view option, std::string_view value);

/// The items of a comma-separated list, empty ones included: "a,,b" gives "a", "", "b"; an
/// empty text gives one empty item.
std::vector<std::string_view> SplitList(std::string_view list);

/// A whole number in the range of std::int64_t and nothing else, or nothing.
std::optional<std::int64_t> ParseWhole(std::string_view text);

enum class NumberProblem { None, Malformed, OutOfRange, NotFinite };

/// A decimal or exponent number, with an optional sign, and nothing after it.
NumberProblem ParseNumber(std::string_view text, double& value);

/// What is wrong with `number` by ParseNumber's verdict, for a message that goes on with
/// " in --option ...": "invalid number 'x'", "number '1e999' out of the range of a double".
std::string NumberProblemText(NumberProblem problem, std::string_view number);

/// "invalid <what> '<value>' in --<option> <value>: expected a whole number from 1 to ...".
std::string WholeNumberExpected(std::string_view what, std::string_view option,
                                std::string_view value);

} // namespace mirl
