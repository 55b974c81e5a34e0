#include "mirl/scenario/scenario_recorder.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "mirl/scenario/scenario_writer.hpp"

namespace mirl {

namespace {

std::string Failure(const std::string& path, int error) {
    return "cannot write '" + path + "': " + std::strerror(error);
}

/// The path a recording should replace: a symbolic link's final target, so that the link stays.
std::string ResolvedTarget(const std::string& target) {
    struct stat status {};
    if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return target;
    char* resolved = realpath(target.c_str(), nullptr);
    if (resolved == nullptr) return target;
    std::string path(resolved);
    std::free(resolved);
    return path;
}

mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

/// Writes all of `data`: one write() unless the system takes less at once. Returns 0 or errno.
int WriteWhole(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace

ScenarioRecorder::~ScenarioRecorder() {
    if (fd_ >= 0) close(fd_);
}

bool ScenarioRecorder::Start(const std::string& path, const Scenario& opening, std::string& error) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    error_.clear();
    shownPath_ = path;
    const std::string target = ResolvedTarget(path);
    const std::string head = FormatScenarioHead(opening);

    // The new file gets the old one's permissions, or those a newly created file would get.
    mode_t mode = static_cast<mode_t>(0666) & ~CurrentUmask();
    struct stat status {};
    if (stat(target.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            error = Failure(path, EISDIR);
            return false;
        }
        if (!S_ISREG(status.st_mode)) {
            const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
            const int failure = fd < 0 ? errno : WriteWhole(fd, head);
            if (failure != 0) {
                if (fd >= 0) close(fd);
                error = Failure(path, failure);
                return false;
            }
            fd_ = fd;
            direct_ = true;
            length_ = static_cast<std::int64_t>(head.size());
            return true;
        }
        if (access(target.c_str(), W_OK) != 0) {
            error = Failure(path, errno);
            return false;
        }
        mode = status.st_mode & static_cast<mode_t>(07777);
    }

    const std::size_t slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string pattern = directory + "." + name + ".XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = Failure(path, errno);
        return false;
    }
    int failure = 0;
    if (fchmod(fd, mode) != 0) failure = errno;
    if (failure == 0) failure = WriteWhole(fd, head);
    if (failure == 0 && fsync(fd) != 0) failure = errno;
    if (failure == 0 && std::rename(temporary.data(), target.c_str()) != 0) failure = errno;
    if (failure != 0) {
        close(fd);
        unlink(temporary.data());
        error = Failure(path, failure);
        return false;
    }
    fd_ = fd;
    direct_ = false;
    length_ = static_cast<std::int64_t>(head.size());
    return true;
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
        error_ = Failure(shownPath_, errno);
        return false;
    }
    return true;
}

bool ScenarioRecorder::Append() {
    if (const int failure = WriteWhole(fd_, block_); failure != 0) {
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
    error_ = Failure(shownPath_, reason);
    close(fd_);
    fd_ = -1;
}

} // namespace mirl
