#pragma once

#include <chrono>
#include <cstdint>

namespace mirl {

/// A one-line progress report on standard error, rewritten in place. It appears only once a run
/// has taken a while, at most a few times a second, and Clear removes it again.
class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;

    /// Reports on descriptor `fd` (standard error); a negative `fd` makes every call do nothing
    /// (standard error is no terminal). The run started at `start`.
    ProgressLine(std::int64_t totalTicks, int fd, Clock::time_point start = Clock::now());

    /// Ticks between two calls of Update: few enough clock reads not to slow the run.
    static constexpr std::int64_t kStride = 1 << 20;

    bool enabled() const { return fd_ >= 0; }

    /// Shows how far the run is at `now`: nothing in the first half second, then at most five
    /// times a second.
    void Update(std::int64_t ticksDone, Clock::time_point now = Clock::now());
    void Clear();

private:
    std::int64_t total_;
    int fd_;
    bool shown_ = false;
    std::size_t shownLength_ = 0;
    Clock::time_point start_;
    Clock::time_point lastShown_;
};

} // namespace mirl
