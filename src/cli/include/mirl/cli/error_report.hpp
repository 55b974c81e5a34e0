#pragma once

#include <string_view>

namespace mirl {

class CliError;

/// Exit status of every failed run: a bad command line or an output that cannot be written.
inline constexpr int kExitFailure = 2;

/// Writes "mirl-sim: <message>" as one line on standard error, the message escaped (Escaped).
void ReportError(std::string_view message);

/// ReportError with the error's message; a usage error adds the hint to --help.
void Report(const CliError& error);

} // namespace mirl
