#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mirl/base/appending_file.hpp"
#include "mirl/base/error.hpp"
#include "mirl/model/control_id.hpp"
#include "mirl/model/market.hpp"
#include "mirl/scenario/scenario.hpp"

namespace mirl {

// Records a scenario file while the window runs. The file is complete TOML after every step: the
// head goes first, then each change is appended as a whole [[change]] block the moment it
// happens, then [end] at a normal end. Each block goes out in one write() with nothing held back
// in the program, so a program that is killed loses nothing already recorded, and the file it
// leaves reads back as a scenario without an end. A block that fails to go out whole (a full
// disk) is cut off again, the recording stops, and the file keeps every block before it.
//
// A file holds what its reader takes: at most kMostChanges changes in kLargestScenarioFile bytes,
// room for the [end] kept. A change beyond that is not written: the recorder says the file is
// full, and the file stays open for its end, the state before that change.
//
// An existing file is replaced only once the recording has started: the head replaces it as any
// output of the programs does (FileReplacement: links, permissions, what is no regular file), and
// the recording goes on through the same descriptor.

class ScenarioRecorder {
public:
    ScenarioRecorder() = default;
    ScenarioRecorder(const ScenarioRecorder&) = delete;
    ScenarioRecorder& operator=(const ScenarioRecorder&) = delete;

    /// Starts recording to `path` with the head of `opening`: its title, description, control
    /// texts and [start] (its changes, run and end are not written). The error names the file
    /// and the reason; `path` is then as it was.
    Status Start(const std::string& path, const Scenario& opening);

    /// Records that the control's text became `text` after `ticksDone` ticks, that is just
    /// before tick ticksDone + 1, made by `by` (empty: not said). Returns false when the
    /// recording has stopped (see error()) or the change does not fit in the file (see full()).
    bool RecordChange(std::int64_t ticksDone, ControlId control, std::string_view text,
                      std::string_view by = {});

    /// Records the end, `market` after `ticksDone` ticks, flushes the file to disk and closes it.
    /// Returns false when that fails or the recording had already stopped (see error()).
    bool Finish(std::int64_t ticksDone, const Market& market);

    /// True from a successful Start until Finish or a failure.
    bool recording() const { return file_.isOpen(); }

    /// True once a change did not fit in the file; error() then says so. The recording goes on
    /// only to its end: Finish.
    bool full() const { return full_; }

    /// The changes written to the file since Start.
    std::size_t changes() const { return changes_; }

    /// True when the target is no regular file (a pipe, a device) and is written in place.
    bool inPlace() const { return file_.inPlace(); }

    /// Why the recording stopped early, or is full: one line naming the file and the reason.
    const std::string& error() const { return error_; }

private:
    /// Appends the block in `block_`; on failure the file keeps its last whole block, the
    /// recording stops and the result is false.
    bool Append();

    AppendingFile file_; ///< closed when the recorder goes: a recording not finished keeps no [end]
    std::string block_;  ///< the block being written, kept to reuse its storage
    std::string error_;
    std::string path_;        ///< the file as the user named it
    std::size_t bytes_ = 0;   ///< written to the file so far
    std::size_t changes_ = 0; ///< changes written to the file so far
    bool full_ = false;
};

} // namespace mirl
