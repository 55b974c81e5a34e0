/*
 * Writes the program's messages to standard error and a command's text to standard output,
 * straight to the descriptors through WriteAll.
 */
#include "mirl/cli/error_report.hpp"

#include <string>

#include "mirl/base/text.hpp"
#include "mirl/base/write_all.hpp"

namespace mirl {

namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

} // namespace

void ReportError(std::string_view message) {
    // The newline joins after the escaping, so it still ends the line.
    WriteAll(kStandardError, "mirl-sim: " + Escaped(message) + "\n");
}

int ShowText(std::string_view text) {
    return WriteAll(kStandardOutput, text) == 0 ? 0 : kExitFailure;
}

void Report(const Error& error, std::string_view command) {
    ReportError(error.Text());
    if (error.usage) {
        WriteAll(kStandardError,
                 "Try '" + std::string(command) + " --help' for more information.\n");
    }
}

} // namespace mirl
