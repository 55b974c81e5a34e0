#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "mirl/base/appending_file.hpp"
#include "mirl/base/error.hpp"

namespace mirl {

// How every file the programs write takes the place of the old one: whole or not at all.
//
// The content goes into a file without a name in the target's folder (O_TMPFILE), so that a
// program killed by any signal, SIGKILL included, leaves nothing behind; only when everything is
// written and synced does the file get a name, and that name is swapped with the target's in one
// step. Where the file system cannot make an unnamed file, a hidden temporary file beside the
// target (".name.XXXXXX") takes its place, removed when the object dies uncommitted or the
// program is ended by a signal (RemoveTemporaryFiles). Both are close-on-exec. Until the commit
// the target keeps its old content.
//
// The rules, the same for every program and every file:
// - A symbolic link stays a link: the file it leads to is replaced, or created when the link
//   dangles. A link into a folder that does not exist fails as that folder would.
// - An existing file keeps its permissions; a new one gets those of any new file (0666 less the
//   umask).
// - A folder in the target's place is refused (EISDIR). Anything else that is no regular file (a
//   device such as /dev/null, a named pipe) cannot be replaced and is written in place. A named
//   pipe must have its reader already: opening it does not wait for one, which would hold the
//   program before it has shown anything.
// - Whether an output would overwrite one of the program's inputs is asked with SameFile, before
//   anything is opened, so that the message can name the options concerned.
//
// Every failure is an Error whose text reads "cannot write 'TARGET': reason", TARGET as the caller
// named it.

class FileReplacement {
public:
    /// `allowUnnamed` false always takes the hidden temporary file (for tests of that path).
    explicit FileReplacement(bool allowUnnamed = true) : allowUnnamed_(allowUnnamed) {}
    /// Abandons the file unless it was committed.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    /// Creates the file that will replace `target`. Nothing is changed on a failure.
    Status Open(const std::string& target);

    /// The file's descriptor, for writing; -1 when not open.
    int fd() const { return fd_; }

    /// True when the target is no regular file and is written in place.
    bool inPlace() const { return direct_; }

    /// Writes all of `data`.
    Status Write(std::string_view data);

    /// Puts the file in place of its target and closes it; on a failure the target is left as it
    /// was.
    Status Commit();

    /// Commit, keeping the file open for more, each block appended whole at the end of what is
    /// now the target's content.
    Result<AppendingFile> CommitForAppending();

    /// Removes what was written, leaving the target as it was.
    void Abandon();

private:
    friend Status CommitAll(std::span<FileReplacement* const> files);

    int Finish();
    int Name();
    int Swap();
    void Undo();
    void Forget();
    Error Failed(int error) const;
    Error Failed(std::string_view reason) const;

    bool allowUnnamed_;
    bool keepOpen_ = false;    ///< the commit leaves fd_ open for its caller
    std::string shownPath_;    ///< the target as the caller named it, for messages
    std::string target_;       ///< the file to replace: the target with its links followed
    std::string temporary_;    ///< the name the content has before the commit, if any yet
    std::int64_t written_ = 0; ///< bytes written so far
    int fd_ = -1;
    int cleanupSlot_ = -1; ///< where temporary_ is registered for removal on a signal
    bool unnamed_ = false; ///< the content is in an O_TMPFILE file
    bool direct_ = false;  ///< the target is no regular file and is written in place
    bool swapped_ = false; ///< the commit exchanged the target with temporary_ (old content)
    bool created_ = false; ///< the commit created the target, which did not exist
};

/// Puts every file in place of its target, or none: all are written and synced first, then the
/// targets are replaced one after the other, and a failure part way puts back the targets already
/// replaced. The error names the file that failed.
Status CommitAll(std::span<FileReplacement* const> files);

/// True when the two names lead to the same file: the same device and inode where both exist, or
/// the same place once symbolic links and the folders on the way are resolved (a file still to be
/// made through a dangling link, say).
bool SameFile(const std::string& a, const std::string& b);

/// A folder of new files that takes the place of its target whole or not at all, for an output of
/// many files. The target must not exist yet, or be an empty folder: a folder with anything in it
/// is refused rather than emptied, so nothing of the user's is ever lost. The files go into a
/// hidden folder beside the target (".name.XXXXXX", made as any new folder is, 0777 less the
/// umask), which the commit renames into place in one step; uncommitted, the hidden folder and
/// its files are removed. A program killed by SIGKILL leaves the hidden folder behind: no folder
/// can be made without a name.
class FolderReplacement {
public:
    FolderReplacement() = default;
    /// Abandons the folder unless it was committed.
    ~FolderReplacement();
    FolderReplacement(const FolderReplacement&) = delete;
    FolderReplacement& operator=(const FolderReplacement&) = delete;

    /// Makes the hidden folder that will replace `target`. Nothing is changed on a failure,
    /// which reads "cannot write 'TARGET': reason".
    Status Open(const std::string& target);

    /// Makes file `name` in the folder, for writing (close-on-exec, 0666 less the umask); returns
    /// its descriptor, which the caller closes. Safe to call from several threads.
    Result<int> Create(std::string_view name) const;

    /// Renames the folder into the target's place; on a failure the target is left as it was.
    Status Commit();

    /// Puts a committed folder back under its hidden name, so that Abandon removes it: for
    /// outputs committed together when a later one fails.
    void Undo();

    /// Removes the folder and what is in it, leaving the target as it was.
    void Abandon();

private:
    std::string shownPath_; ///< the target as the caller named it, for messages
    std::string target_;
    std::string hidden_; ///< the folder's name until the commit; empty when none is open
    int fd_ = -1;        ///< the hidden folder, open
    bool committed_ = false;
};

/// Removes the hidden temporary files of every uncommitted FileReplacement. Safe in a signal
/// handler: it allocates nothing and takes no lock.
void RemoveTemporaryFiles() noexcept;

} // namespace mirl
