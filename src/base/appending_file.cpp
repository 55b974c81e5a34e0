/*
 * Appends blocks to a descriptor it owns, which FileReplacement::CommitForAppending hands over
 * with the length already written. The first failed write closes the descriptor, so later calls
 * report EBADF. Close reports sync and close errors, which the destructor drops.
 */
#include "mirl/base/appending_file.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

#include "mirl/base/write_all.hpp"

namespace mirl {

AppendingFile::AppendingFile(int fd, bool inPlace, std::int64_t length, std::string shownPath)
    : fd_(fd), inPlace_(inPlace), length_(length), shownPath_(std::move(shownPath)) {}

AppendingFile::~AppendingFile() {
    CloseNow();
}

// The source is left with -1, so its destructor closes nothing.
AppendingFile::AppendingFile(AppendingFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), inPlace_(other.inPlace_), length_(other.length_),
      shownPath_(std::move(other.shownPath_)) {}

AppendingFile& AppendingFile::operator=(AppendingFile&& other) noexcept {
    if (this != &other) {
        CloseNow();
        fd_ = std::exchange(other.fd_, -1);
        inPlace_ = other.inPlace_;
        length_ = other.length_;
        shownPath_ = std::move(other.shownPath_);
    }
    return *this;
}

Error AppendingFile::Failed(int error) const {
    Error failure;
    failure.what = "cannot write '" + shownPath_ + "': " + std::strerror(error);
    return failure;
}

void AppendingFile::CloseNow() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

Status AppendingFile::Append(std::string_view block) {
    if (fd_ < 0) return Failed(EBADF);
    if (const int failure = WriteAll(fd_, block); failure != 0) {
        // Part of the block may have gone out. Should the cut fail too, the write's failure is
        // still the one to report.
        if (!inPlace_) {
            // With length_ 100, a 50-byte block failing after 20 bytes is cut from 120 back to
            // 100.
            [[maybe_unused]] const int cut = ftruncate(fd_, static_cast<off_t>(length_));
        }
        CloseNow();
        return Failed(failure);
    }
    length_ += static_cast<std::int64_t>(block.size());
    return {};
}

Status AppendingFile::Close() {
    if (fd_ < 0) return Failed(EBADF);
    // Content written in place is not synced: fsync on a pipe fails with EINVAL.
    if (!inPlace_ && fsync(fd_) != 0) {
        const int error = errno;
        CloseNow();
        return Failed(error);
    }
    // fd_ becomes -1 even when close fails, so the destructor cannot close a reused number.
    if (close(std::exchange(fd_, -1)) != 0) return Failed(errno);
    return {};
}

} // namespace mirl
