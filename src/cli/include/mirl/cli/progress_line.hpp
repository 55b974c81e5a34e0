#pragma once

#include <chrono>
#include <cstdint>

namespace mirl {

/// A one-line progress report on standard error, rewritten in place. It appears only once a run
/// has taken a while, at most a few times a second, and Clear removes it again.
class ProgressLine {
public:
    /// `enabled` false makes every call do nothing (standard error is no terminal).
    ProgressLine(std::int64_t totalTicks, bool enabled);

    /// Ticks between two calls of Update: few enough clock reads not to slow the run.
    static constexpr std::int64_t kStride = 1 << 20;

    bool enabled() const { return enabled_; }

    void Update(std::int64_t ticksDone);
    void Clear();

private:
    std::int64_t total_;
    bool enabled_;
    bool shown_ = false;
    std::size_t shownLength_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastShown_;
};

} // namespace mirl
