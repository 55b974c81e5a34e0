/*
 * Erases the picked changes in place and, if any went, discards the recorded end.
 */
#include "mirl/scenario/change_selection.hpp"

namespace mirl {

std::size_t DropChanges(Scenario& scenario, const ChangeSelection& selection) {
    const std::size_t dropped = std::erase_if(
        scenario.changes, [&](const ScheduledChange& change) { return selection.Holds(change); });
    if (dropped > 0 && scenario.end) {
        // Copied before reset() discards it: an end at 40 ticks leaves run.ticks at 40.
        if (!scenario.run.ticks) scenario.run.ticks = scenario.end->ticks;
        scenario.end.reset();
    }
    return dropped;
}

} // namespace mirl
