#pragma once

#include <string_view>

#include "mirl/base/error.hpp"

namespace mirl {

/// Exit status of every failed run: a bad command line or an output that cannot be written.
inline constexpr int kExitFailure = 2;

/// Writes "mirl-sim: <message>" as one line on standard error, the message escaped (Escaped).
void ReportError(std::string_view message);

/// Writes a command's text (its --help, say) on standard output: 0, or kExitFailure when it
/// cannot be written.
int ShowText(std::string_view text);

/// ReportError with the error's text; a usage error adds one line, "Try '<command> --help' for
/// more information.", `command` being the one whose command line it is ("mirl-sim sweep").
void Report(const Error& error, std::string_view command);

} // namespace mirl
