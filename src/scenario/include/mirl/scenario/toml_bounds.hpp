#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirl {

/// How far a TOML text may go before the parser sees it.
struct TomlBounds {
    /// Most levels of nesting: each part of a dotted key or table header, and each array or
    /// inline table a value opens, is one level.
    std::size_t deepest = 64;
};

/// Where a text goes beyond its bounds, and how.
struct TomlBoundsFault {
    std::uint32_t line = 0;   ///< 1-based
    std::uint32_t column = 0; ///< 1-based, in characters
    std::string message;      ///< "keys nested deeper than 64"
};

/// Scans a TOML text, without building anything, for what would make the parser recurse or
/// allocate beyond `bounds`: the first place that goes beyond them, or nothing. It follows the
/// text as the parser would as long as the text is TOML; past the first mistake it only keeps
/// its place, and leaves the mistake to the parser, which stops there.
std::optional<TomlBoundsFault> CheckTomlBounds(std::string_view text, const TomlBounds& bounds);

} // namespace mirl
