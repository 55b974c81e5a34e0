#pragma once

#include <span>
#include <string>
#include <string_view>

namespace mirl {

// A file that appears whole or not at all. The content goes into a file without a name in the
// target's folder (O_TMPFILE), so that a run killed by any signal, SIGKILL included, leaves
// nothing behind; only when everything is written and synced does the file get a name, and that
// name is swapped with the target's in one step. Where the file system cannot make an unnamed
// file, a hidden temporary file beside the target takes its place, removed when the object dies
// uncommitted or the program is ended by SIGINT, SIGTERM or SIGHUP. Until the commit the target
// keeps its old content. A target that exists but is no regular file (a device such as
// /dev/null, a pipe) cannot be replaced and is written in place. A symbolic link stays a link:
// the file it points to is replaced.

class AtomicFile {
public:
    /// `allowUnnamed` false always takes the hidden temporary file (for tests of that path).
    explicit AtomicFile(bool allowUnnamed = true) : allowUnnamed_(allowUnnamed) {}
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// Creates the file that will replace `target`. Throws CliError naming the file and the
    /// reason.
    void Open(const std::string& target);

    /// The file's descriptor, for writing.
    int fd() const { return fd_; }

    /// The target as the user named it, for messages.
    const std::string& shownPath() const { return shownPath_; }

    /// Writes all of `data`; throws CliError on failure.
    void Write(std::string_view data);

    /// Puts the file in place of its target; throws CliError, leaving the target as it was.
    void Commit();

    /// Removes what was written, leaving the target as it was.
    void Abandon();

private:
    friend void CommitAll(std::span<AtomicFile* const> files);

    void Finish();
    void Name();
    void Swap();
    void Undo();
    void Forget();

    bool allowUnnamed_;
    std::string shownPath_; ///< the target as the user named it, for messages
    std::string target_;    ///< the file to replace: the target with its links followed
    std::string temporary_; ///< the name the content has before the commit, if any yet
    int fd_ = -1;
    int cleanupSlot_ = -1; ///< where temporary_ is registered for removal on a signal
    bool unnamed_ = false; ///< the content is in an O_TMPFILE file
    bool direct_ = false;  ///< the target is no regular file and is written in place
    bool swapped_ = false; ///< the commit exchanged the target with temporary_ (old content)
    bool created_ = false; ///< the commit created the target, which did not exist
};

/// Puts every file in place of its target, or none: all are written and synced first, then the
/// targets are replaced one after the other, and a failure part way puts back the targets already
/// replaced. Throws CliError naming the file that failed.
void CommitAll(std::span<AtomicFile* const> files);

/// True when the two names lead to the same file: the same device and inode where both exist, or
/// the same place once symbolic links and the folders on the way are resolved.
bool SameTarget(const std::string& a, const std::string& b);

/// Removes the hidden temporary files of uncommitted outputs when SIGINT, SIGTERM or SIGHUP ends
/// the program, which then ends by that signal as it would have. Called once at start.
void InstallTemporaryFileCleanup();

} // namespace mirl
