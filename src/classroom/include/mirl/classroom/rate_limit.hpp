#pragma once

#include <chrono>

namespace mirl {

/// The classroom's clock: time points are handed in, so that the limits are tested without
/// waiting.
using ClassroomClock = std::chrono::steady_clock;
using ClassroomTime = ClassroomClock::time_point;

/// A token bucket: at most `burst` at once, refilled at `perSecond` a second.
class RateLimit {
public:
    RateLimit(double perSecond, double burst)
        : perSecond_(perSecond), burst_(burst), level_(burst) {}

    /// Takes one if one is there at `now`; false when the limit is reached.
    bool Take(ClassroomTime now);

private:
    double perSecond_;
    double burst_;
    double level_;
    ClassroomTime last_{};
    bool started_ = false;
};

} // namespace mirl
