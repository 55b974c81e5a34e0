#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "mirl/scenario/scenario.hpp"
#include "mirl/scenario/scheduled_change.hpp"

namespace mirl {

/// The window's session as it goes, kept once: what the window opened with (the opening
/// scenario's title, description and [start], the text every control held) and every change of a
/// control's text since, in order. "Save scenario" writes it whole; a recording (--record)
/// follows it change by change.
class SessionLog {
public:
    /// Sees each change as it is logged.
    using Follower = std::function<void(const ScheduledChange& change)>;

    /// A new session from `head` (its changes, run and end are not used); the followers go on
    /// following.
    void Begin(Scenario head);

    /// Logs that a control's text changed just before tick `change.tick`, and hands the change to
    /// each follower, in the order they started following.
    void Log(ScheduledChange change);

    /// Follows the changes logged from now on; returns the follower's number for Unfollow, never 0.
    std::size_t Follow(Follower follower);
    /// Stops the follower numbered `number` (a number no follower has, 0 say: nothing happens).
    void Unfollow(std::size_t number);

    /// What the session opened with, without its changes.
    Scenario Head() const;

    /// Every change logged so far, in order.
    std::span<const ScheduledChange> changes() const { return session_.changes; }

    /// The session so far as a scenario, ended with `end`.
    Scenario Session(const EndState& end) const;

private:
    Scenario session_;
    std::vector<std::pair<std::size_t, Follower>> followers_;
    std::size_t nextFollower_ = 1;
};

} // namespace mirl
