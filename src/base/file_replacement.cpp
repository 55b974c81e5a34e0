#include "mirl/base/file_replacement.hpp"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "mirl/base/write_all.hpp"

namespace mirl {

namespace {

/// The file a name leads to: symbolic links followed (a dangling one to where it points), the
/// folder made absolute with its own links resolved.
std::string Resolved(std::string path) {
    constexpr int kMostLinks = 40;
    for (int i = 0; i < kMostLinks; ++i) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
        std::vector<char> buffer(static_cast<std::size_t>(status.st_size) + 256);
        const ssize_t size = readlink(path.c_str(), buffer.data(), buffer.size());
        if (size < 0 || static_cast<std::size_t>(size) >= buffer.size()) break;
        const std::filesystem::path link(
            std::string(buffer.data(), static_cast<std::size_t>(size)));
        path = link.is_absolute() ? link.string()
                                  : (std::filesystem::path(path).parent_path() / link).string();
    }
    const std::filesystem::path file(path);
    std::error_code error;
    std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    folder = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, error), error);
    return (folder / file.filename()).lexically_normal().string();
}

/// The process's umask. Read from /proc where it can be, since setting it to read it back would
/// change it for a moment under the other threads.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        }
    }
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

/// A hidden name beside `target` that no file has yet: ".name.XXXXXX".
std::string HiddenName(const std::string& target) {
    static constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string hidden = folder + "." + name + ".";
    for (int i = 0; i < 6; ++i)
        hidden += kLetters[random() % kLetters.size()];
    return hidden;
}

// The hidden temporary files that a signal must remove, kept where a signal handler can read them
// without allocating: fixed slots of fixed size. A slot is taken, then filled, then marked ready,
// and the handler reads only ready slots, so it never sees half a name.
constexpr std::size_t kCleanupSlots = 16;
constexpr std::size_t kLongestPath = 4096;
enum class SlotState : int { Free, Filling, Ready };
struct CleanupSlot {
    std::array<char, kLongestPath> path{};
    std::atomic<SlotState> state{SlotState::Free};
};
static_assert(std::atomic<SlotState>::is_always_lock_free);
std::array<CleanupSlot, kCleanupSlots> cleanupSlots;

int RegisterForCleanup(const std::string& path) {
    if (path.size() >= kLongestPath) return -1;
    for (std::size_t i = 0; i < kCleanupSlots; ++i) {
        CleanupSlot& slot = cleanupSlots[i];
        SlotState free = SlotState::Free;
        if (!slot.state.compare_exchange_strong(free, SlotState::Filling)) continue;
        std::memcpy(slot.path.data(), path.c_str(), path.size() + 1);
        slot.state.store(SlotState::Ready);
        return static_cast<int>(i);
    }
    return -1;
}

void UnregisterForCleanup(int& index) {
    if (index >= 0) cleanupSlots[static_cast<std::size_t>(index)].state.store(SlotState::Free);
    index = -1;
}

/// Holds SIGINT, SIGTERM and SIGHUP back while the targets are replaced, so that a commit is done
/// or undone whole; a signal that came meanwhile acts once they are let through again.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_{};
};

/// Exchanges two names in one step; false where the file system cannot (errno says why).
bool Exchange(const std::string& a, const std::string& b) {
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

/// Makes a rename in `folder` last: a crash right after the commit keeps the new name.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    [[maybe_unused]] const int synced = fsync(fd);
    close(fd);
}

} // namespace

FileReplacement::~FileReplacement() {
    Abandon();
}

Error FileReplacement::Failed(int error) const {
    return Failed(std::strerror(error));
}

Error FileReplacement::Failed(std::string_view reason) const {
    Error failure;
    failure.what = "cannot write '" + shownPath_ + "': ";
    failure.what += reason;
    return failure;
}

Status FileReplacement::Open(const std::string& target) {
    Abandon();
    shownPath_ = target;
    target_ = Resolved(target);

    // The new file gets the old one's permissions, or those a newly created file would get.
    mode_t mode = static_cast<mode_t>(0666) & ~CurrentUmask();
    struct stat status {};
    if (stat(target_.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return Failed(EISDIR);
        if (!S_ISREG(status.st_mode)) {
            // A device or a pipe (/dev/null, a FIFO) cannot be replaced; it is written directly.
            // It is opened without waiting, since a named pipe that nothing reads would hold the
            // program before it has shown anything; once open, writes wait for the reader.
            fd_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
            if (fd_ < 0 && errno == ENXIO && S_ISFIFO(status.st_mode)) {
                return Failed("no program is reading the pipe");
            }
            if (fd_ < 0) return Failed(errno);
            const int flags = fcntl(fd_, F_GETFL);
            if (flags < 0 || fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
                const int error = errno;
                Abandon();
                return Failed(error);
            }
            direct_ = true;
            return {};
        }
        if (access(target_.c_str(), W_OK) != 0) return Failed(errno);
        mode = status.st_mode & static_cast<mode_t>(07777);
    }

    if (allowUnnamed_) {
        fd_ = open(FolderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        // Without support for unnamed files the call fails with EOPNOTSUPP, EISDIR or EINVAL
        // (older kernels); any other failure is the folder's and is reported.
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return Failed(errno);
        }
        unnamed_ = fd_ >= 0;
    }
    if (fd_ < 0) {
        std::string pattern = HiddenName(target_);
        pattern.replace(pattern.size() - 6, 6, "XXXXXX");
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        fd_ = mkostemp(buffer.data(), O_CLOEXEC);
        if (fd_ < 0) return Failed(errno);
        temporary_.assign(buffer.data());
        cleanupSlot_ = RegisterForCleanup(temporary_);
    }
    if (fchmod(fd_, mode) != 0) {
        const int error = errno;
        Abandon();
        return Failed(error);
    }
    return {};
}

Status FileReplacement::Write(std::string_view data) {
    if (fd_ < 0) return Failed(EBADF);
    if (const int error = WriteAll(fd_, data); error != 0) return Failed(error);
    written_ += static_cast<std::int64_t>(data.size());
    return {};
}

Status FileReplacement::Commit() {
    FileReplacement* self = this;
    return CommitAll(std::span<FileReplacement* const>(&self, 1));
}

Result<AppendingFile> FileReplacement::CommitForAppending() {
    keepOpen_ = true;
    const int fd = fd_;
    const bool inPlace = direct_;
    const std::int64_t length = written_;
    if (Status committed = Commit(); !committed) {
        keepOpen_ = false;
        return committed.error();
    }
    keepOpen_ = false;
    return AppendingFile(fd, inPlace, length, shownPath_);
}

void FileReplacement::Abandon() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    UnregisterForCleanup(cleanupSlot_);
    temporary_.clear();
    unnamed_ = direct_ = swapped_ = created_ = false;
    written_ = 0;
}

/// Syncs the content to disk; a file written in place is closed, which ends its commit.
int FileReplacement::Finish() {
    if (fd_ < 0) return EBADF;
    if (direct_) {
        if (keepOpen_) return 0;
        const int result = close(fd_);
        fd_ = -1;
        return result != 0 ? errno : 0;
    }
    return fsync(fd_) != 0 ? errno : 0;
}

/// Gives an unnamed file its hidden name, linking it into the target's folder.
int FileReplacement::Name() {
    if (!unnamed_) return 0;
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string hidden = HiddenName(target_);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = hidden;
            unnamed_ = false;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

/// Puts the content in place of the target: exchanged with it when it exists, so that the old
/// content stays at the hidden name until the commit is through.
int FileReplacement::Swap() {
    // An exchange would swap with anything, a folder too: only a regular file is replaced.
    struct stat status {};
    if (stat(target_.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return S_ISDIR(status.st_mode) ? EISDIR : EEXIST;
    }
    if (Exchange(temporary_, target_)) {
        swapped_ = true;
        return 0;
    }
    if (errno != ENOENT && errno != EINVAL && errno != ENOSYS) return errno;
    // No target yet, or a file system that cannot exchange: a plain rename, which for an existing
    // target cannot be undone.
    const bool existed = access(target_.c_str(), F_OK) == 0;
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return errno;
    created_ = !existed;
    temporary_.clear();
    return 0;
}

/// Puts back what the target held before Swap.
void FileReplacement::Undo() {
    if (swapped_ && Exchange(temporary_, target_)) swapped_ = false;
    if (created_) unlink(target_.c_str());
    created_ = false;
}

/// After a commit: closes the file, unless its caller keeps it, and removes the old content.
void FileReplacement::Forget() {
    if (fd_ >= 0 && !keepOpen_) close(fd_);
    fd_ = -1;
    if (!direct_) SyncFolder(FolderOf(target_));
    if (swapped_ && !temporary_.empty()) unlink(temporary_.c_str());
    UnregisterForCleanup(cleanupSlot_);
    temporary_.clear();
    unnamed_ = direct_ = swapped_ = created_ = false;
    written_ = 0;
}

Status CommitAll(std::span<FileReplacement* const> files) {
    for (FileReplacement* file : files) {
        if (const int error = file->Finish(); error != 0) {
            const Error failure = file->Failed(error);
            for (FileReplacement* other : files)
                other->Abandon();
            return failure;
        }
    }
    const SignalsHeld held;
    for (std::size_t done = 0; done < files.size(); ++done) {
        FileReplacement& file = *files[done];
        if (file.direct_) continue; // written in place
        int error = file.Name();
        if (error == 0) error = file.Swap();
        if (error != 0) {
            const Error failure = file.Failed(error);
            for (std::size_t i = done; i-- > 0;)
                files[i]->Undo();
            for (FileReplacement* other : files)
                other->Abandon();
            return failure;
        }
    }
    for (FileReplacement* file : files)
        file->Forget();
    return {};
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    return Resolved(a) == Resolved(b);
}

void RemoveTemporaryFiles() noexcept {
    for (CleanupSlot& slot : cleanupSlots) {
        if (slot.state.load() == SlotState::Ready) unlink(slot.path.data());
    }
}

FolderReplacement::~FolderReplacement() {
    if (!committed_) Abandon();
    if (fd_ >= 0) close(fd_);
}

Status FolderReplacement::Open(const std::string& target) {
    shownPath_ = target;
    target_ = target;
    while (target_.size() > 1 && target_.back() == '/')
        target_.pop_back();
    const auto failed = [&](int error) {
        return Error("cannot write '" + shownPath_ + "': " + std::strerror(error));
    };
    struct stat status {};
    if (stat(target_.c_str(), &status) == 0) {
        if (!S_ISDIR(status.st_mode)) return failed(ENOTDIR);
        DIR* folder = opendir(target_.c_str());
        if (folder == nullptr) return failed(errno);
        bool empty = true;
        while (const dirent* entry = readdir(folder)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") empty = false;
        }
        closedir(folder);
        if (!empty) return Error("cannot write '" + shownPath_ + "': the folder is not empty");
    } else if (errno != ENOENT) {
        return failed(errno);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string hidden = HiddenName(target_);
        if (mkdir(hidden.c_str(), 0777) == 0) {
            hidden_ = hidden;
            break;
        }
        if (errno != EEXIST) return failed(errno);
    }
    if (hidden_.empty()) return failed(EEXIST);
    fd_ = open(hidden_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        rmdir(hidden_.c_str());
        hidden_.clear();
        return failed(error);
    }
    return {};
}

Result<int> FolderReplacement::Create(std::string_view name) const {
    const std::string file(name);
    const int fd = openat(fd_, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return Error("cannot write '" + shownPath_ + "/" + file + "': " + std::strerror(errno));
    }
    return fd;
}

Status FolderReplacement::Commit() {
    if (hidden_.empty()) return Error("cannot write '" + shownPath_ + "': it is not open");
    // The files' content reaches the disk before their folder gets its name.
    if (fsync(fd_) != 0 || rename(hidden_.c_str(), target_.c_str()) != 0) {
        return Error("cannot write '" + shownPath_ + "': " + std::strerror(errno));
    }
    committed_ = true;
    return {};
}

void FolderReplacement::Undo() {
    if (!committed_) return;
    if (rename(target_.c_str(), hidden_.c_str()) == 0) committed_ = false;
}

void FolderReplacement::Abandon() {
    if (committed_ || hidden_.empty()) return;
    if (DIR* folder = fdopendir(dup(fd_))) {
        while (const dirent* entry = readdir(folder)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") unlinkat(fd_, entry->d_name, 0);
        }
        closedir(folder);
    }
    close(fd_);
    fd_ = -1;
    rmdir(hidden_.c_str());
    hidden_.clear();
}

} // namespace mirl
