#pragma once

#include <string>
#include <string_view>

namespace mirl {

class CliError;

/// Exit status of every failed run: a bad command line or an output that cannot be written.
inline constexpr int kExitFailure = 2;

/// `text` with every character a terminal could act on shown as an escape: the control
/// characters as \n, \t, \r, \\xHH, the C1 controls as \\u0080..\\u009f, and any byte that is no
/// part of valid UTF-8 as \\xHH. The result is one inert line, whatever the text held.
std::string Escaped(std::string_view text);

/// Writes "mirl-sim: <message>" as one line on standard error, the message escaped.
void ReportError(std::string_view message);

/// ReportError with the error's message; a usage error adds the hint to --help.
void Report(const CliError& error);

} // namespace mirl
