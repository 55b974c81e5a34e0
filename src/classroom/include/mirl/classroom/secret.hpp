#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mirl {

/// Digits in a join code the program draws itself; a code set by the teacher has at least as many.
inline constexpr std::size_t kJoinCodeDigits = 6;
/// The most digits a join code may have.
inline constexpr std::size_t kLongestJoinCode = 32;
/// Hexadecimal digits in a session token: 128 random bits.
inline constexpr std::size_t kTokenDigits = 32;

/// A join code of six decimal digits, each drawn from the system's random source.
std::string NewJoinCode();

/// A session token: 128 bits from the system's random source, as 32 lower-case hexadecimal
/// digits.
std::string NewSessionToken();

/// True when `code` is a join code the teacher may set: kJoinCodeDigits to kLongestJoinCode
/// decimal digits.
bool IsJoinCode(std::string_view code);

/// True when `text` has the form of a session token (32 lower-case hexadecimal digits).
bool IsSessionToken(std::string_view text);

/// True when the two secrets are equal, in a time that depends on their lengths alone, never on
/// where they first differ.
bool SameSecret(std::string_view a, std::string_view b);

} // namespace mirl
