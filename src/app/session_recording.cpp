#include "mirl/app/session_recording.hpp"

#include "mirl/app/mirl005_window.hpp"
#include "mirl/platform/application.hpp"

namespace mirl {

Status SessionRecording::Start(const std::string& path, TMirl005& window) {
    // The recorder writes the session's head only; its changes come one by one from now on.
    if (Status started = recorder_.Start(path, window.Session()); !started) return started;
    started_ = true;
    window.sessionLog().SetFollower([this](const ScheduledChange& change) { Record(change); });
    return {};
}

void SessionRecording::Record(const ScheduledChange& change) {
    if (!recorder_.recording()) return;
    if (!recorder_.RecordChange(change.tick - 1, change.control, change.text)) ReportFailure();
}

bool SessionRecording::Finish(TMirl005& window) {
    window.sessionLog().SetFollower({});
    if (!started_) return true;
    const bool whole =
        recorder_.recording() && recorder_.Finish(window.ticksDone(), window.market());
    if (!whole) ReportFailure();
    return whole;
}

void SessionRecording::ReportFailure() {
    if (reported_) return;
    reported_ = true;
    // The box is modal: the window waits, without ticking, until it is confirmed.
    application_.ReportError(Error("recording stopped: " + recorder_.error()));
}

} // namespace mirl
