#include "mirl/cli/atomic_file.hpp"

#include "mirl/cli/write_all.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mirl {

namespace {

std::string Failure(std::string_view verb, const std::string& path, int error) {
    return "cannot " + std::string(verb) + " '" + path + "': " + std::strerror(error);
}

/// The path a write should replace: a symbolic link's final target, so that the link stays.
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

} // namespace

AtomicFile::~AtomicFile() {
    Abandon();
}

bool AtomicFile::Open(const std::string& target, std::string& error) {
    Abandon();
    shownPath_ = target;
    target_ = ResolvedTarget(target);

    // The new file gets the old one's permissions, or those a newly created file would get.
    mode_t mode = static_cast<mode_t>(0666) & ~CurrentUmask();
    struct stat status {};
    if (stat(target_.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            error = Failure("write", target, EISDIR);
            return false;
        }
        if (!S_ISREG(status.st_mode)) {
            // A device or a pipe (/dev/null, a FIFO) cannot be replaced; it is written directly.
            fd_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd_ < 0) {
                error = Failure("write", target, errno);
                return false;
            }
            direct_ = true;
            writeErrno_ = 0;
            return true;
        }
        if (access(target_.c_str(), W_OK) != 0) {
            error = Failure("write", target, errno);
            return false;
        }
        mode = status.st_mode & static_cast<mode_t>(07777);
    }

    const std::size_t slash = target_.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string pattern = directory + "." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd_ = mkstemp(buffer.data());
    if (fd_ < 0) {
        error = Failure("write", target, errno);
        return false;
    }
    temporary_.assign(buffer.data());
    if (fchmod(fd_, mode) != 0) {
        error = Failure("write", target, errno);
        Abandon();
        return false;
    }
    writeErrno_ = 0;
    return true;
}

bool AtomicFile::Write(std::string_view data) {
    if (writeErrno_ != 0) return false;
    writeErrno_ = WriteAll(fd_, data);
    return writeErrno_ == 0;
}

bool AtomicFile::Commit(std::string& error) {
    if (fd_ < 0) {
        error = Failure("write", shownPath_, EBADF);
        return false;
    }
    int failure = writeErrno_;
    if (failure == 0 && !direct_ && fsync(fd_) != 0) failure = errno;
    if (close(fd_) != 0 && failure == 0) failure = errno;
    fd_ = -1;
    if (failure == 0 && !direct_ && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        error = Failure("write", shownPath_, failure);
        Abandon();
        return false;
    }
    temporary_.clear();
    direct_ = false;
    return true;
}

void AtomicFile::Abandon() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
    direct_ = false;
}

} // namespace mirl
