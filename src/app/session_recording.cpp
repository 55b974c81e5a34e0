#include "mirl/app/session_recording.hpp"

#include "mirl/app/mirl005_window.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/platform/application.hpp"
#include "mirl/platform/spin_edit.hpp"

namespace mirl {

bool SessionRecording::Start(const std::string& path, const Scenario& opening, TMirl005& window,
                             std::string& error) {
    Scenario head;
    head.title = opening.title;
    head.description = opening.description;
    for (const ParameterControl& control : kControls) {
        head.controls[Index(control.id)] = window.Edit(control.id).text().toStdString();
    }
    head.start = opening.start;
    if (!recorder_.Start(path, head, error)) return false;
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
