/*
 * Formats failure messages for standard error; Report goes through ReportError, so both share the
 * prefix and the escaping.
 */
#include "mirl/cli/error_report.hpp"

#include <string>

#include "mirl/base/text.hpp"
#include "mirl/cli/cli_error.hpp"
#include "mirl/base/write_all.hpp"

namespace mirl {

namespace {

constexpr int kStandardError = 2;

} // namespace

void ReportError(std::string_view message) {
    // The newline is added after the escaping, so it still ends the line.
    WriteAll(kStandardError, "mirl-sim: " + Escaped(message) + "\n");
}

void Report(const CliError& error) {
    ReportError(error.what());
    if (error.usage()) WriteAll(kStandardError, "Try 'mirl-sim --help' for more information.\n");
}

} // namespace mirl
