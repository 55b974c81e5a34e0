#pragma once

#include <cstddef>
#include <cstdint>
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
// A session started again (Reset, or Open in the trends window) ends the file with its [end], as
// a close does, and the recording goes on in a file of its own for the new session, named as the
// first with a number: class.toml, then class-2.toml, class-3.toml, skipping names already taken.
// Each file replays on its own to its own end. A pipe or a device holds one session only: its
// recording ends with the first session.
//
// A file that holds as much as a scenario can (see ScenarioRecorder) ends with its [end] before
// the change that did not fit, which is said in the standard error box; the window goes on
// unrecorded until its session starts again, and then records the next file.
//
// A recording that fails while the window runs (a full disk) is reported once, in the standard
// error box, and the window goes on without it.

/// The name of the `number`-th file of a recording to `path` (number >= 2): the number after a
/// "-" before the file name's last extension ("class.toml" -> "class-2.toml", "run" -> "run-2",
/// ".hidden" -> ".hidden-2").
std::string NumberedRecordingPath(const std::string& path, int number);

class SessionRecording {
public:
    explicit SessionRecording(Application& application) : application_(application) {}

    /// Starts recording the session of `window`, which has just opened, to `path` (its head as
    /// TMirl005::Session gives it), and follows its changes from now on. The error names the
    /// file and the reason; the window is then not followed and `path` is as it was.
    Status Start(const std::string& path, TMirl005& window);

    /// The window's session ends, to start again: the file gets its [end] now.
    void EndSession(TMirl005& window);

    /// The window's new session has begun: its recording starts in the next numbered file,
    /// unless the last one did not end whole or was no regular file.
    void BeginSession(TMirl005& window);

    /// Records the end of the window's run: its ticks and its market now. Returns true when the
    /// recording is whole, or none was started; otherwise reports why it is not (unless that was
    /// reported already) and returns false.
    bool Finish(TMirl005& window);

    /// True while a file is being recorded.
    bool recording() const { return recorder_.recording(); }

    /// The file being recorded, or recorded last, as it is named; empty before Start.
    const std::string& path() const { return path_; }

    /// The changes written to that file so far.
    std::size_t changes() const { return recorder_.changes(); }

    /// Why the recording stopped early: one line naming the file and the reason; empty while
    /// all goes well, and again once the next file has started after a full one.
    const std::string& error() const { return failure_; }

private:
    void Follow(TMirl005& window);
    void Record(const ScheduledChange& change, TMirl005& window);
    /// Ends the file, full, before `change`, and says so.
    void EndFull(const ScheduledChange& change, TMirl005& window);
    void ReportFailure(const std::string& reason);
    /// The next numbered name not yet taken.
    std::string NextPath();

    Application& application_;
    ScenarioRecorder recorder_;
    std::size_t follower_ = 0;
    std::string firstPath_;
    std::string path_;
    int number_ = 1;
    bool started_ = false;
    /// The last file ended whole and no other follows it (a pipe or a device).
    bool ended_ = false;
    bool reported_ = false;
    /// The last file ended full; the next session records the next file.
    bool full_ = false;
    std::string failure_;
};

} // namespace mirl
