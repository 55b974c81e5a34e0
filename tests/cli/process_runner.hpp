#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace mirl::test {

/// What a finished child process left behind.
struct ProcessResult {
    int exitCode = -1;      ///< the exit status, or -1 when the process did not exit normally
    std::string out;        ///< everything it wrote on standard output
    std::string err;        ///< everything it wrote on standard error
    long peakKilobytes = 0; ///< the most memory it held at once (resident set size)
};

/// Environment changes for a child: a name mapped to a value sets it, to nothing removes it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

/// A child process started by StartProcess, with every signal at its default action.
class RunningProcess {
public:
    RunningProcess(pid_t pid, std::FILE* out, std::FILE* err) : pid_(pid), out_(out), err_(err) {}
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;
    ~RunningProcess();

    pid_t pid() const { return pid_; }
    /// Waits for the process to end. exitCode is -1 when a signal ended it; `signal` tells which.
    ProcessResult Wait(int* signal = nullptr);

private:
    pid_t pid_;
    std::FILE* out_;
    std::FILE* err_;
    bool waited_ = false;
};

/// Starts `program` with `arguments` (without the program name), standard input empty; standard
/// output and error go to temporary files, so no pipe can fill up.
std::unique_ptr<RunningProcess> StartProcess(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             const EnvironmentChanges& environment = {});

/// StartProcess, then Wait.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const EnvironmentChanges& environment = {});

// Signs that a running process has got somewhere, to wait for instead of a fixed time.

/// True once `done` holds, asked again every few milliseconds for at most half a minute.
bool WaitFor(const std::function<bool()>& done);

/// The files process `pid` holds open, as /proc shows them: an unnamed file (O_TMPFILE) as
/// "FOLDER/#INODE (deleted)".
std::vector<std::string> OpenFiles(pid_t pid);

/// How many of the files process `pid` holds open are in `folder`.
int OpenFilesIn(pid_t pid, const std::string& folder);

/// The threads of process `pid`.
int ThreadCount(pid_t pid);

} // namespace mirl::test
