#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mirl::test {

/// What a finished child process left behind.
struct ProcessResult {
    int exitCode = -1; ///< the exit status, or -1 when the process did not exit normally
    std::string out;   ///< everything it wrote on standard output
    std::string err;   ///< everything it wrote on standard error
};

/// Environment changes for a child: a name mapped to a value sets it, to nothing removes it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

/// Runs `program` with `arguments` (without the program name), standard input empty, and waits
/// for it. Standard output and error go to temporary files, so no pipe can fill up.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const EnvironmentChanges& environment = {});

} // namespace mirl::test
