#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text as the programs show it: UTF-8 counted by characters, echoed input made inert and cut to a
// readable length, names put between quotes, numbers in the shortest form that reads back.

namespace mirl {

/// The length in bytes of the valid UTF-8 character that starts `text`, or 0 when none does (a
/// stray continuation byte, an overlong form, a surrogate, a code point above U+10FFFF, a
/// character cut short, an empty text).
std::size_t Utf8CharacterLength(std::string_view text);

/// True when the whole text is valid UTF-8.
bool IsValidUtf8(std::string_view text);

/// Characters in a UTF-8 text (its bytes that start a character).
std::size_t CharacterCount(std::string_view text);

/// A text as it appears in a message: cut after 60 characters as Escaped shows them (a stray byte
/// is four, "\\x80"), never inside one, with "..." added. The text itself is not escaped.
std::string Shortened(std::string_view text);

/// A text from the user as a message shows it: shortened, then escaped, so that it stays one
/// inert line of sensible length whoever shows the message.
std::string Shown(std::string_view text);

/// The text between single quotes, as Shown shows it.
std::string Quoted(std::string_view text);

/// `text` with every character a terminal could act on shown as an escape: the control
/// characters as \n, \t, \r, \\xHH, the C1 controls as \\u0080..\\u009f, and any byte that is no
/// part of valid UTF-8 as \\xHH. The result is one inert line, whatever the text held. Both
/// programs pass whatever they echo from the command line or a file through it.
std::string Escaped(std::string_view text);

/// Appends `prefix` and `value` in `digits` lower-case hexadecimal digits ("\\x", 0x1b, 2 gives
/// "\\x1b"): the form of the escapes above, for the writers of other escapes.
void AppendHexEscape(std::string& out, std::string_view prefix, unsigned value, int digits);

/// Room for the longest text AppendShortest writes: "-2.2250738585072014e-308".
inline constexpr std::size_t kShortestTextRoom = 24;

/// Writes at `out`, which has room for kShortestTextRoom characters, the shortest text that reads
/// back as exactly `value` (std::to_chars without a precision: "0.1", "250", "1e+21", "-0",
/// "inf", "nan"); returns the end of what it wrote. Every number the programs write for a
/// program or a person to read back goes through it.
char* AppendShortest(char* out, double value);

/// Appends the shortest text of `value`, as above.
void AppendShortest(std::string& out, double value);

/// The shortest text of `value`, as above.
std::string ShortestText(double value);

} // namespace mirl
