#pragma once

#include <atomic>

namespace mirl {

// What the programs do when a signal would end them, in one place.
//
// SIGINT, SIGTERM, SIGHUP and SIGPIPE end the program as they would anyway, after removing the
// hidden temporary files of outputs not yet committed (RemoveTemporaryFiles), so that nothing is
// left beside the files the program writes; SIGPIPE thus still ends mirl-sim quietly when its
// reader has gone, as it does any filter. A signal ignored when the program started (nohup)
// stays ignored. While a StopSignals lives, the first SIGINT, SIGTERM or SIGHUP only raises a
// flag, so that the work stops and the program takes back what it has written before it ends;
// a second ends it at once. The window program ignores SIGPIPE instead (IgnoreBrokenPipes).

/// Installs the handler of the ending signals. Called once at start; calling it again changes
/// nothing.
void HandleEndingSignals();

/// Makes a write into a pipe whose reader has gone fail with EPIPE, to be reported as any failed
/// write, instead of ending the program.
void IgnoreBrokenPipes();

/// Ctrl+C for long work (a sweep): see above. Installs the handler if it is not yet.
class StopSignals {
public:
    StopSignals();
    /// The signals end the program again.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    /// Raised by the first signal.
    const std::atomic<bool>& flag() const;

    /// The signal that came, or 0.
    int received() const;

    /// Ends the program by the signal that came, as that signal would have without StopSignals.
    [[noreturn]] void EndProgram();
};

} // namespace mirl
