#include "mirl/app/session_recording.hpp"

#include "mirl/app/mirl005_window.hpp"
#include "mirl/platform/application.hpp"

namespace mirl {

bool SessionRecording::Start(const std::string& path, TMirl005& window, std::string& error) {
    // The recorder writes the session's head only; its changes come one by one from now on.
    if (!recorder_.Start(path, window.Session(), error)) return false;
    started_ = true;
    window.SetChangeObserver([this](std::int64_t ticksDone, ControlId control,
                                    const QString& text) { Record(ticksDone, control, text); });
    return true;
}

void SessionRecording::Record(std::int64_t ticksDone, ControlId control, const QString& text) {
    if (!recorder_.recording()) return;
    if (!recorder_.RecordChange(ticksDone, control, text.toStdString())) ReportFailure();
}

bool SessionRecording::Finish(TMirl005& window) {
    window.SetChangeObserver({});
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
    application_.ReportException("Recording stopped: " + recorder_.error());
}

} // namespace mirl
