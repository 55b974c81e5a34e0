/*
 * Keeps a session as its starting scenario plus the changes logged since, and gives out copies of
 * it.
 */
#include "mirl/app/session_log.hpp"

namespace mirl {

SessionLog::SessionLog(Scenario head) : session_(std::move(head)) {
    session_.changes.clear();
    session_.run = {};
    session_.end.reset();
}

void SessionLog::Log(ScheduledChange change) {
    session_.changes.push_back(std::move(change));
    // The argument has been moved from, so the follower gets the stored copy.
    if (follower_) follower_(session_.changes.back());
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
