#include "mirl/base/process_signals.hpp"

#include <array>
#include <csignal>
#include <unistd.h>

#include "mirl/base/file_replacement.hpp"

namespace mirl {

namespace {

constexpr std::array<int, 4> kEndingSignals{SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// What the handler reads and writes: lock-free atomics only, as a handler may.
std::atomic<bool> installed{false};
std::atomic<bool> stopArmed{false};  ///< a StopSignals lives
std::atomic<bool> stopRaised{false}; ///< its flag
std::atomic<int> stopSignal{0};      ///< the first signal it caught
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

/// Removes the temporary files and ends the program by `signal` at its default action.
/// Safe in a signal handler.
[[noreturn]] void EndBySignal(int signal) {
    RemoveTemporaryFiles();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal); // only if the default action let the program live
}

extern "C" void OnEndingSignal(int signal) {
    if (signal != SIGPIPE && stopArmed.load()) {
        int none = 0;
        if (stopSignal.compare_exchange_strong(none, signal)) {
            stopRaised.store(true);
            return;
        }
    }
    EndBySignal(signal);
}

} // namespace

void HandleEndingSignals() {
    if (installed.exchange(true)) return;
    for (const int signal : kEndingSignals) {
        struct sigaction previous {};
        sigaction(signal, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnEndingSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (const int other : kEndingSignals)
            sigaddset(&action.sa_mask, other);
        sigaction(signal, &action, nullptr);
    }
}

void IgnoreBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

StopSignals::StopSignals() {
    HandleEndingSignals();
    stopRaised.store(false);
    stopSignal.store(0);
    stopArmed.store(true);
}

StopSignals::~StopSignals() {
    stopArmed.store(false);
}

const std::atomic<bool>& StopSignals::flag() const {
    return stopRaised;
}

int StopSignals::received() const {
    return stopSignal.load();
}

void StopSignals::EndProgram() {
    stopArmed.store(false);
    EndBySignal(stopSignal.load());
}

} // namespace mirl
