#pragma once

namespace mirl {

// Ctrl+C for a sweep. While a StopSignals lives, SIGINT, SIGTERM and SIGHUP only note the signal,
// which the sweep's main loop reads between two waits for results; it then stops the threads,
// and the program takes back what it has written before it ends by the signal, as it would have
// without. A second signal ends the
// program at once through the handler that was there before (the one that removes the hidden
// temporary files). A signal ignored when the program started (nohup) stays ignored.

class StopSignals {
public:
    StopSignals();
    /// Puts the handlers that were there before back.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    /// The signal that came, or 0.
    int received() const;

    /// Ends the program by the signal that came, through the handler that was there before.
    [[noreturn]] void EndProgram();
};

} // namespace mirl
