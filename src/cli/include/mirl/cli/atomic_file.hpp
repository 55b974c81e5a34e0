#pragma once

#include <string>
#include <string_view>

namespace mirl {

// A file that appears whole or not at all. The content goes into a temporary file beside the
// target (same directory, so the final rename stays on one file system); Commit flushes it to
// disk and renames it over the target. Until then the target keeps its old content; if the
// object dies uncommitted, the temporary file is removed. A target that exists but is no regular
// file (a device such as /dev/null, a pipe) cannot be replaced and is written in place.

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// Creates the temporary file for `target`. On failure returns false and sets `error` to a
    /// line naming the file and the reason.
    bool Open(const std::string& target, std::string& error);

    /// The temporary file's descriptor, for writing.
    int fd() const { return fd_; }

    /// Writes all of `data`; on failure records the reason for Commit to report.
    bool Write(std::string_view data);

    /// Flushes the temporary file to disk and renames it over the target.
    bool Commit(std::string& error);

    /// Removes the temporary file, leaving the target as it was.
    void Abandon();

private:
    std::string shownPath_; ///< the target as the user named it, for messages
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    int writeErrno_ = 0;
    bool direct_ = false; ///< the target is no regular file and is written in place
};

} // namespace mirl
