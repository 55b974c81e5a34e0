#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace mirl {

/// What a progress line counts, and what it shows besides the count, the share and the rate.
struct ProgressFormat {
    std::string_view unit = "tick"; ///< what is counted, singular; the rate adds an "s"
    bool bar = false;               ///< a bar of the share done, before the count
    bool timeLeft = false;          ///< an estimate of the time left, from the pace so far
};

/// A one-line progress report on standard error, rewritten in place. It appears only once a run
/// has taken a while, at most a few times a second, and Clear removes it again.
class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;

    /// Reports on descriptor `fd` (standard error); a negative `fd` makes every call do nothing
    /// (standard error is no terminal). The work of `total` units started at `start`.
    ProgressLine(std::int64_t total, int fd, Clock::time_point start = Clock::now(),
                 ProgressFormat format = {});

    /// Ticks between two calls of Update: few enough clock reads not to slow the run.
    static constexpr std::int64_t kStride = 1 << 20;

    bool enabled() const { return fd_ >= 0; }

    /// Shows how far the work is at `now`: nothing in the first half second, then at most five
    /// times a second.
    void Update(std::int64_t done, Clock::time_point now = Clock::now());

    /// As Update, with the share of the work done (0..1) known apart from the count: a sweep
    /// counts its runs but knows how far it is from the ticks done within them.
    void Update(std::int64_t done, double share, Clock::time_point now = Clock::now());

    void Clear();

private:
    void Show(std::int64_t done, double share, double percent, Clock::time_point now);

    std::int64_t total_;
    int fd_;
    ProgressFormat format_;
    bool shown_ = false;
    std::size_t shownLength_ = 0;
    Clock::time_point start_;
    Clock::time_point lastShown_;
};

/// A rate per second for a progress line: three significant digits, whole from 100 on
/// ("2.35", "57.1", "15000123").
std::string RateText(double perSecond);

/// A time left for a progress line, rounded up: "42 s", "3 min 05 s", "2 h 07 min".
std::string DurationText(double seconds);

} // namespace mirl
