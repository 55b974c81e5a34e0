/*
 * Hands out changes through a cursor that moves past each one returned, so repeated calls don't
 * return it again.
 */
#include "mirl/scenario/change_schedule.hpp"

#include <utility>

namespace mirl {

ChangeSchedule::ChangeSchedule(std::vector<ScheduledChange> changes)
    : changes_(std::move(changes)) {}

std::span<const ScheduledChange> ChangeSchedule::TakeDue(std::int64_t tick) {
    const std::size_t first = next_;
    // Stops at the first later tick, so entries must ascend by tick.
    while (next_ < changes_.size() && changes_[next_].tick <= tick) {
        ++next_;
    }
    return std::span<const ScheduledChange>(changes_).subspan(first, next_ - first);
}

} // namespace mirl
