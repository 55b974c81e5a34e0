#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "mirl/scenario/scheduled_change.hpp"

namespace mirl {

/// The changes of a run in tick order, handed out as their ticks come. Whoever applies them (the
/// headless run sets the market's variable, the window types the text into its control) takes
/// them from here, so that both see the same changes at the same moments.
class ChangeSchedule {
public:
    /// nextTick() when no change is left.
    static constexpr std::int64_t kNoMoreChanges = std::numeric_limits<std::int64_t>::max();

    ChangeSchedule() = default;
    /// `changes` in tick order, as MergedRun holds them.
    explicit ChangeSchedule(std::vector<ScheduledChange> changes);

    /// The tick before which the next change comes, or kNoMoreChanges.
    std::int64_t nextTick() const {
        return next_ < changes_.size() ? changes_[next_].tick : kNoMoreChanges;
    }

    /// Takes the changes that come just before tick `tick` runs (with any earlier one not taken
    /// yet), in their order. The span lasts until the schedule is changed or destroyed.
    std::span<const ScheduledChange> TakeDue(std::int64_t tick);

private:
    std::vector<ScheduledChange> changes_;
    std::size_t next_ = 0; ///< the first change not taken yet
};

} // namespace mirl
