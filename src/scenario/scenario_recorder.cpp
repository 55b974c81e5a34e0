/*
 * Writes a scenario file while a run is going on. Start puts the head in place through a file
 * replacement and keeps the descriptor open; RecordChange then appends a block for each change,
 * and Finish appends the end state and closes the file. Append keeps bytes_ in step with what was
 * written, which the size limit in RecordChange relies on.
 */
#include "mirl/scenario/scenario_recorder.hpp"

#include <utility>

#include "mirl/base/file_replacement.hpp"
#include "mirl/scenario/scenario_writer.hpp"

namespace mirl {

Status ScenarioRecorder::Start(const std::string& path, const Scenario& opening) {
    file_ = AppendingFile();
    error_.clear();
    full_ = false;
    changes_ = 0;

    // The head replaces the file as any output does; the changes then go on through the same
    // descriptor.
    const std::string head = FormatScenarioHead(opening);
    FileReplacement replacement;
    Status written = replacement.Open(path);
    if (written) written = replacement.Write(head);
    Result<AppendingFile> committed =
        written ? replacement.CommitForAppending() : Result<AppendingFile>(written.error());
    if (!committed) return committed.error();
    file_ = std::move(committed).value();
    path_ = path;
    bytes_ = head.size();
    return {};
}

bool ScenarioRecorder::RecordChange(std::int64_t ticksDone, ControlId control,
                                    std::string_view text, std::string_view by) {
    if (!file_.isOpen() || full_) return false;
    block_.clear();
    // A change takes effect before the next tick: after 10 ticks done it is recorded for tick 11,
    // the tick at which ScenarioRun applies it.
    AppendChangeBlock(block_, ticksDone + 1, control, text, by);
    // Room for the end block stays reserved, since Finish appends without checking the size.
    if (changes_ == kMostChanges || bytes_ + block_.size() + kEndBlockRoom > kLargestScenarioFile) {
        // Stays set until the next Start, so a later, shorter change cannot slip in after a lost
        // one.
        full_ = true;
        error_ = "'" + path_ + "' is full: a scenario file holds at most " +
                 std::to_string(kMostChanges) + " changes in " +
                 std::to_string(kLargestScenarioFile >> 20U) + " MiB";
        return false;
    }
    if (!Append()) return false;
    ++changes_;
    return true;
}

bool ScenarioRecorder::Finish(std::int64_t ticksDone, const Market& market) {
    if (!file_.isOpen()) return false;
    block_.clear();
    AppendEndBlock(block_, EndState::Of(market, ticksDone));
    if (!Append()) return false;
    if (const Status closed = file_.Close(); !closed) {
        error_ = closed.error().Text();
        return false;
    }
    return true;
}

bool ScenarioRecorder::Append() {
    if (const Status appended = file_.Append(block_); !appended) {
        error_ = appended.error().Text();
        return false;
    }
    bytes_ += block_.size();
    return true;
}

} // namespace mirl
