/*
 * Refills the bucket inside Take from the time since the last call, so no timer is needed.
 */
#include "mirl/classroom/rate_limit.hpp"

#include <algorithm>

namespace mirl {

bool RateLimit::Take(ClassroomTime now) {
    if (started_ && now > last_) {
        const double seconds = std::chrono::duration<double>(now - last_).count();
        level_ = std::min(burst_, level_ + seconds * perSecond_);
    }
    // An earlier `now` leaves last_ alone; moving it back would refill the same stretch twice.
    if (!started_ || now > last_) last_ = now;
    started_ = true;
    if (level_ < 1) return false;
    level_ -= 1;
    return true;
}

} // namespace mirl
