#include "mirl/app/session_recording.hpp"

#include "mirl/app/mirl005_window.hpp"
#include "mirl/platform/application.hpp"

namespace mirl {

bool SessionRecording::Start(const std::string& path, TMirl005& window, std::string& error) {
    // The recorder writes the session's head only; its changes come one by one from now on.
    if (!recorder_.Start(path, window.Session(), error)) return false;
    started_ = true;
    follower_ =
        window.sessionLog().Follow([this](const ScheduledChange& change) { Record(change); });
    return true;
}

void SessionRecording::Record(const ScheduledChange& change) {
    if (!recorder_.recording()) return;
    if (!recorder_.RecordChange(change.tick - 1, change.control, change.text, change.by))
        ReportFailure();
}

bool SessionRecording::Finish(TMirl005& window) {
    if (!started_) return true;
    window.sessionLog().Unfollow(follower_);
    const bool whole =
        recorder_.recording() && recorder_.Finish(window.ticksDone(), window.market());
    if (!whole) ReportFailure();
    return whole;
}

void SessionRecording::ReportFailure() {
    if (reported_) return;
    reported_ = true;
    // The box is modal: the window waits, without ticking, until it is confirmed.
    application_.ReportException("Recording stopped: " + recorder_.error());
}

} // namespace mirl
