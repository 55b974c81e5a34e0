/*
 * Keeps the running session as a scenario whose list of changes grows with each Log, hands each
 * change to the numbered followers once it is stored, and gives out copies with or without the
 * changes.
 */
#include "mirl/app/session_log.hpp"

namespace mirl {

// Keeps everything of `head` but its changes, run and end; followers and their numbers carry over.
void SessionLog::Begin(Scenario head) {
    session_ = std::move(head);
    session_.changes.clear();
    session_.run = {};
    session_.end.reset();
}

void SessionLog::Log(ScheduledChange change) {
    session_.changes.push_back(std::move(change));
    // A follower may stop following while it is called: call a copy of the list.
    const auto followers = followers_;
    for (const auto& [number, follower] : followers) {
        follower(session_.changes.back());
    }
}

std::size_t SessionLog::Follow(Follower follower) {
    followers_.emplace_back(nextFollower_, std::move(follower));
    return nextFollower_++;
}

void SessionLog::Unfollow(std::size_t number) {
    std::erase_if(followers_, [number](const auto& entry) { return entry.first == number; });
}

Scenario SessionLog::Head() const {
    Scenario head = session_;
    head.changes.clear();
    return head;
}

Scenario SessionLog::Session(const EndState& end) const {
    Scenario session = session_;
    session.end = end;
    return session;
}

} // namespace mirl
