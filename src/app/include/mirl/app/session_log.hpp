#pragma once

#include <functional>
#include <span>
#include <utility>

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

    SessionLog() = default;
    /// The head of the session; its changes, run and end are not used.
    explicit SessionLog(Scenario head);

    /// Logs that a control's text changed just before tick `change.tick`, and hands the change to
    /// the follower.
    void Log(ScheduledChange change);

    /// Follows the changes logged from now on; an empty follower stops following.
    void SetFollower(Follower follower) { follower_ = std::move(follower); }

    /// What the session opened with, without its changes.
    Scenario Head() const;

    /// Every change logged so far, in order.
    std::span<const ScheduledChange> changes() const { return session_.changes; }

    /// The session so far as a scenario, ended with `end`.
    Scenario Session(const EndState& end) const;

private:
    Scenario session_;
    Follower follower_;
};

} // namespace mirl
