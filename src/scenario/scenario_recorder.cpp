#include "mirl/scenario/scenario_recorder.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "mirl/base/file_replacement.hpp"
#include "mirl/base/write_all.hpp"
#include "mirl/scenario/scenario_writer.hpp"

namespace mirl {

namespace {

std::string CannotWrite(const std::string& path, int error) {
    return "cannot write '" + path + "': " + std::strerror(error);
}

} // namespace

ScenarioRecorder::~ScenarioRecorder() {
    if (fd_ >= 0) close(fd_);
}

Status ScenarioRecorder::Start(const std::string& path, const Scenario& opening) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    error_.clear();
    shownPath_ = path;
    const std::string head = FormatScenarioHead(opening);

    // The head replaces the file as any output does; the changes then go on through the same
    // descriptor.
    FileReplacement file;
    Status written = file.Open(path);
    if (written) written = file.Write(head);
    const bool inPlace = file.inPlace();
    Result<int> committed = written ? file.CommitKeepingOpen() : Result<int>(written.error());
    if (!committed) return committed.error();
    fd_ = *committed;
    direct_ = inPlace;
    length_ = static_cast<std::int64_t>(head.size());
    return {};
}

bool ScenarioRecorder::RecordChange(std::int64_t ticksDone, ControlId control,
                                    std::string_view text) {
    if (fd_ < 0) return false;
    block_.clear();
    AppendChangeBlock(block_, ticksDone + 1, control, text);
    return Append();
}

bool ScenarioRecorder::Finish(std::int64_t ticksDone, const Market& market) {
    if (fd_ < 0) return false;
    block_.clear();
    AppendEndBlock(block_, EndState::Of(market, ticksDone));
    if (!Append()) return false;
    if (!direct_ && fsync(fd_) != 0) {
        Stop(errno);
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) {
        error_ = CannotWrite(shownPath_, errno);
        return false;
    }
    return true;
}

bool ScenarioRecorder::Append() {
    if (const int failure = WriteAll(fd_, block_); failure != 0) {
        // Part of the block may have gone out: the file is cut back to its last whole block.
        // Should the cut fail too, the write's failure is still the one to report.
        if (!direct_) {
            [[maybe_unused]] const int cut = ftruncate(fd_, static_cast<off_t>(length_));
        }
        Stop(failure);
        return false;
    }
    length_ += static_cast<std::int64_t>(block_.size());
    return true;
}

void ScenarioRecorder::Stop(int reason) {
    error_ = CannotWrite(shownPath_, reason);
    close(fd_);
    fd_ = -1;
}

} // namespace mirl
