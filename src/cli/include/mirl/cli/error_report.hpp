#pragma once

#include <string_view>

namespace mirl {

/// Exit status of every failed run: a bad command line or an output that cannot be written.
inline constexpr int kExitFailure = 2;

/// Writes "mirl-sim: <message>" as one line on standard error.
void ReportError(std::string_view message);

/// ReportError, then the hint to --help that follows a malformed command line.
void ReportUsageError(std::string_view message);

} // namespace mirl
