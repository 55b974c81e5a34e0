#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "mirl/model/control_id.hpp"
#include "mirl/scenario/scenario.hpp"

namespace mirl {

/// Changes of a scenario picked by when they come and, if it is given, by their control: those
/// made just before ticks `from` to `to`.
struct ChangeSelection {
    std::int64_t from = 1;
    std::int64_t to = 1;
    std::optional<ControlId> control;

    bool Holds(const ScheduledChange& change) const {
        return change.tick >= from && change.tick <= to && (!control || change.control == *control);
    }
};

/// Takes the changes `selection` picks out of `scenario`, and returns how many it took. A
/// recording that loses a change no longer ends as its [end] says: the end goes, and the run
/// keeps its length in [run] unless [run] gives one already.
std::size_t DropChanges(Scenario& scenario, const ChangeSelection& selection);

} // namespace mirl
