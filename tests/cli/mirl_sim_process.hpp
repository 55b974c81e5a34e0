#pragma once

// Runs the built mirl-sim (MIRL_SIM_PATH) as a separate process, for the tests that check it from
// the outside.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv_table.hpp"
#include "process_runner.hpp"

namespace mirl::test {

inline ProcessResult Sim(const std::vector<std::string>& arguments,
                         const EnvironmentChanges& environment = {}) {
    return RunProcess(MIRL_SIM_PATH, arguments, environment);
}

/// Runs mirl-sim expecting success, and returns its CSV.
inline CsvTable SimTable(const std::vector<std::string>& arguments) {
    const ProcessResult result = Sim(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return ParseCsv(result.out);
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

/// Checks a failed run: status 2, nothing on standard output, and one line on standard error
/// (plus the hint to the --help of `command`) that contains `fragment`.
inline void ExpectCleanFailure(const ProcessResult& result, const std::string& fragment,
                               const std::string& command = "mirl-sim") {
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    const std::vector<std::string> lines = Lines(result.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("mirl-sim: ", 0), 0U) << lines[0];
    EXPECT_NE(lines[0].find(fragment), std::string::npos) << lines[0];
    if (lines.size() > 1) {
        EXPECT_EQ(lines.size(), 2U) << result.err;
        EXPECT_EQ(lines[1], "Try '" + command + " --help' for more information.");
    }
}

} // namespace mirl::test
