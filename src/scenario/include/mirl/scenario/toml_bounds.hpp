#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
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

} // namespace mirl
