#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mirl/base/error.hpp"

namespace mirl {

// A file that grows by whole blocks at its end, as a recording does: each block goes out in one
// write with nothing held back in the program, so a program that is killed loses nothing already
// appended. A block that fails to go out whole (a full disk) is cut off again and the file is
// closed, so that it keeps every whole block before it. A target that is no regular file (a pipe,
// a device) can be neither cut back nor synced: what went out of a failed block stays out.
//
// Made by FileReplacement::CommitForAppending, which puts its first part in place of the target.
// Every failure is an Error whose text reads "cannot write 'TARGET': reason".

class AppendingFile {
public:
    AppendingFile() = default;
    /// Takes `fd`, open for writing at the end of the file, which holds `length` bytes;
    /// `inPlace` for a target that is no regular file. `shownPath` names it in errors.
    AppendingFile(int fd, bool inPlace, std::int64_t length, std::string shownPath);
    /// Closes the file as it is.
    ~AppendingFile();
    AppendingFile(AppendingFile&& other) noexcept;
    AppendingFile& operator=(AppendingFile&& other) noexcept;
    AppendingFile(const AppendingFile&) = delete;
    AppendingFile& operator=(const AppendingFile&) = delete;

    /// True until Close or a failure.
    bool isOpen() const { return fd_ >= 0; }

    /// True for a target that is no regular file, written in place.
    bool inPlace() const { return inPlace_; }

    /// Appends all of `block`. On a failure the file is cut back to its length before the block
    /// and closed.
    Status Append(std::string_view block);

    /// Flushes the file to disk (a regular file) and closes it.
    Status Close();

private:
    Error Failed(int error) const;
    void CloseNow();

    int fd_ = -1;
    bool inPlace_ = false;
    std::int64_t length_ = 0; ///< bytes in the file: whole blocks only
    std::string shownPath_;
};

} // namespace mirl
