#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mirl/base/text.hpp"

// How the runner's parsers read option values and show them in messages: shared by the plain
// runner's command line and the sweep's.

namespace mirl {

/// The option with its argument, as the user gave it, for the end of an error message:
/// "--set Rm=1x".
std::string Echo(std::string_view option, std::string_view value);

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
