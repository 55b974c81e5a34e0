#include "mirl/app/session_recording.hpp"

#include <filesystem>
#include <system_error>

#include "mirl/app/mirl005_window.hpp"
#include "mirl/platform/application.hpp"

namespace mirl {

std::string NumberedRecordingPath(const std::string& path, int number) {
    const std::size_t nameStart = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    std::size_t dot = path.rfind('.');
    // A dot that opens the name (".hidden") or stands in a folder's name is no extension.
    if (dot == std::string::npos || dot <= nameStart) dot = path.size();
    return path.substr(0, dot) + "-" + std::to_string(number) + path.substr(dot);
}

Status SessionRecording::Start(const std::string& path, TMirl005& window) {
    // The recorder writes the session's head only; its changes come one by one from now on.
    if (Status started = recorder_.Start(path, window.Session()); !started) return started;
    started_ = true;
    firstPath_ = path_ = path;
    Follow(window);
    return {};
}

void SessionRecording::Follow(TMirl005& window) {
    follower_ = window.sessionLog().Follow(
        [this, &window](const ScheduledChange& change) { Record(change, window); });
}

void SessionRecording::Record(const ScheduledChange& change, TMirl005& window) {
    if (!recorder_.recording()) return;
    if (recorder_.RecordChange(change.tick - 1, change.control, change.text, change.by)) return;
    if (recorder_.full()) {
        EndFull(change, window);
    } else {
        ReportFailure(recorder_.error());
    }
}

void SessionRecording::EndFull(const ScheduledChange& change, TMirl005& window) {
    // The file ends where its last change left the market: the change that did not fit has
    // stored its value already, so the end is the market from just before it.
    const std::string full = recorder_.error();
    const bool inPlace = recorder_.inPlace();
    const std::int64_t ticksDone = change.tick - 1;
    if (!recorder_.Finish(ticksDone, window.marketBeforeLastChange())) {
        ReportFailure(recorder_.error());
        return;
    }
    ended_ = inPlace;
    full_ = true;
    failure_ = full + "; it replays to tick " + std::to_string(ticksDone) +
               (inPlace ? "" : ", and Reset starts the next file");
    application_.ReportError(Error("recording stopped: " + failure_));
}

void SessionRecording::EndSession(TMirl005& window) {
    window.sessionLog().Unfollow(follower_);
    if (!recorder_.recording()) return;
    const bool inPlace = recorder_.inPlace();
    if (!recorder_.Finish(window.ticksDone(), window.market())) {
        ReportFailure(recorder_.error());
        return;
    }
    ended_ = inPlace;
}

void SessionRecording::BeginSession(TMirl005& window) {
    if (!started_ || reported_ || ended_ || recorder_.recording()) return;
    const std::string next = NextPath();
    path_ = next;
    if (const Status started = recorder_.Start(next, window.Session()); !started) {
        ReportFailure(started.error().Text());
        return;
    }
    full_ = false;
    failure_.clear();
    Follow(window);
}

std::string SessionRecording::NextPath() {
    // Taken is what exists in any form, a dangling link included: nothing already there is lost.
    for (;;) {
        const std::string candidate = NumberedRecordingPath(firstPath_, ++number_);
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) {
            return candidate;
        }
    }
}

bool SessionRecording::Finish(TMirl005& window) {
    window.sessionLog().Unfollow(follower_);
    if (!started_) return true;
    if ((ended_ || full_) && !recorder_.recording()) return true;
    const bool whole =
        recorder_.recording() && recorder_.Finish(window.ticksDone(), window.market());
    if (!whole) ReportFailure(recorder_.error());
    return whole;
}

void SessionRecording::ReportFailure(const std::string& reason) {
    if (reported_) return;
    reported_ = true;
    failure_ = reason;
    // The box is modal: the window waits, without ticking, until it is confirmed.
    application_.ReportError(Error("recording stopped: " + reason));
}

} // namespace mirl
