#include "mirl/cli/error_report.hpp"

#include <string>

#include "mirl/cli/write_all.hpp"

namespace mirl {

namespace {
constexpr int kStandardError = 2;
} // namespace

void ReportError(std::string_view message) {
    WriteAll(kStandardError, "mirl-sim: " + std::string(message) + "\n");
}

void ReportUsageError(std::string_view message) {
    WriteAll(kStandardError, "mirl-sim: " + std::string(message) +
                                 "\nTry 'mirl-sim --help' for more information.\n");
}

} // namespace mirl
