#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "mirl/base/error.hpp"

namespace mirl {

/// How far a TOML text may go before the parser sees it.
struct TomlBounds {
    /// Most levels of nesting: each part of a dotted key or table header, and each array or
    /// inline table a value opens, is one level.
    std::size_t deepest = 64;
    /// Most values: each key and its value, each element of an array and each table header
    /// counts one. The parser's memory grows with them, some hundreds of bytes each.
    std::size_t mostValues = std::numeric_limits<std::size_t>::max();
};

/// Scans a TOML text, without building anything, for what would make the parser recurse or
/// allocate beyond `bounds`: the error is the first place that goes beyond them (its line and
/// column, no file), and how ("keys nested deeper than 64"). It follows the text as the parser
/// would as long as the text is TOML; past the first mistake it only keeps its place, and leaves
/// the mistake to the parser, which stops there.
Status CheckTomlBounds(std::string_view text, const TomlBounds& bounds);

/// A string that a TOML text opens and does not close.
struct UnclosedString {
    std::uint32_t line = 0;   ///< where it opens, 1-based
    std::uint32_t column = 0; ///< 1-based, in characters
    bool multiLine = false;   ///< a string of three quotes, which the text ends in; else its line
};

/// The first string of the text that is not closed, found by the same scan as CheckTomlBounds
/// (exact as long as the text is TOML up to that string); none when every string is closed.
std::optional<UnclosedString> FindUnclosedString(std::string_view text);

} // namespace mirl
