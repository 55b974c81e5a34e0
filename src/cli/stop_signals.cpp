#include "stop_signals.hpp"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>

namespace mirl {

namespace {

constexpr std::array<int, 3> kStopSignals{SIGINT, SIGTERM, SIGHUP};

// What the handler reads and writes; lock-free atomics and plain data, as a handler may.
std::atomic<int> stopSignal{0};
std::array<struct sigaction, kStopSignals.size()> previousActions{};
std::array<bool, kStopSignals.size()> installed{};

void RestorePrevious() {
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        if (installed[i]) sigaction(kStopSignals[i], &previousActions[i], nullptr);
    }
}

extern "C" void OnStopSignal(int signal) {
    int none = 0;
    if (stopSignal.compare_exchange_strong(none, signal)) return;
    // A second signal: it is handled again, once this handler returns, as it was before.
    RestorePrevious();
    std::raise(signal);
}

} // namespace

StopSignals::StopSignals() {
    static_assert(std::atomic<int>::is_always_lock_free);
    stopSignal.store(0);
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (const int other : kStopSignals)
            sigaddset(&action.sa_mask, other);
        sigaction(kStopSignals[i], nullptr, &previousActions[i]);
        installed[i] = previousActions[i].sa_handler != SIG_IGN;
        if (installed[i]) sigaction(kStopSignals[i], &action, nullptr);
    }
}

StopSignals::~StopSignals() {
    RestorePrevious();
    installed.fill(false);
}

int StopSignals::received() const {
    return stopSignal.load();
}

void StopSignals::EndProgram() {
    const int signal = stopSignal.load();
    RestorePrevious();
    installed.fill(false);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
    // Only a handler that returns comes back here.
    std::_Exit(128 + signal);
}

} // namespace mirl
