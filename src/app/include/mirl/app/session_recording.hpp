#pragma once

#include <string>

#include "mirl/base/error.hpp"
#include "mirl/scenario/scenario_recorder.hpp"
#include "mirl/scenario/scheduled_change.hpp"

namespace mirl {

class Application;
class TMirl005;

// The window's session recorded as a scenario (--record). The file starts with what the window
// opened with: the opening scenario's title, description and [start], and the text every control
// holds. From then on it follows the window's session log, and each change logged there is
// appended as a [[change]] at once (see ScenarioRecorder); a normal close adds the [end].
// Replayed by the headless runner, the file gives the very state the window ended in.
//
// A recording that fails while the window runs (a full disk) is reported once, in the standard
// error box, and the window goes on without it.

class SessionRecording {
public:
    explicit SessionRecording(Application& application) : application_(application) {}

    /// Starts recording the session of `window`, which has just opened, to `path` (its head as
    /// TMirl005::Session gives it), and follows its changes from now on. The error names the
    /// file and the reason; the window is then not followed and `path` is as it was.
    Status Start(const std::string& path, TMirl005& window);

    /// Records the end of the window's run: its ticks and its market now. Returns true when the
    /// recording is whole, or none was started; otherwise reports why it is not (unless that was
    /// reported already) and returns false.
    bool Finish(TMirl005& window);

    /// True from a successful Start until Finish or a failure.
    bool recording() const { return recorder_.recording(); }

private:
    void Record(const ScheduledChange& change);
    void ReportFailure();

    Application& application_;
    ScenarioRecorder recorder_;
    bool started_ = false;
    bool reported_ = false;
};

} // namespace mirl
