#include "mirl/cli/atomic_file.hpp"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "mirl/cli/cli_error.hpp"
#include "mirl/cli/write_all.hpp"

namespace mirl {

namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
    throw CliError("cannot write '" + path + "': " + std::strerror(error));
}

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

mode_t CurrentUmask() {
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
    static std::mt19937_64 random{std::random_device{}()};
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string hidden = folder + "." + name + ".";
    for (int i = 0; i < 6; ++i)
        hidden += kLetters[random() % kLetters.size()];
    return hidden;
}

// The hidden temporary files that a signal must remove, kept where a signal handler can read them
// without allocating: fixed slots of fixed size, a slot's path complete before it is marked used.
constexpr std::size_t kCleanupSlots = 16;
constexpr std::size_t kLongestPath = 4096;
struct CleanupSlot {
    std::array<char, kLongestPath> path{};
    std::atomic<bool> used{false};
};
std::array<CleanupSlot, kCleanupSlots> cleanupSlots;

int RegisterForCleanup(const std::string& path) {
    if (path.size() >= kLongestPath) return -1;
    for (std::size_t i = 0; i < kCleanupSlots; ++i) {
        CleanupSlot& slot = cleanupSlots[i];
        if (slot.used.load()) continue;
        std::memcpy(slot.path.data(), path.c_str(), path.size() + 1);
        slot.used.store(true);
        return static_cast<int>(i);
    }
    return -1;
}

void UnregisterForCleanup(int& index) {
    if (index >= 0) cleanupSlots[static_cast<std::size_t>(index)].used.store(false);
    index = -1;
}

extern "C" void RemoveTemporaryFiles(int signal) {
    for (CleanupSlot& slot : cleanupSlots) {
        if (slot.used.load()) unlink(slot.path.data());
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

constexpr std::array<int, 3> kCleanupSignals{SIGINT, SIGTERM, SIGHUP};

/// Holds SIGINT, SIGTERM and SIGHUP back while the targets are replaced, so that a commit is done
/// or undone whole; a signal that came meanwhile acts once they are let through again.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : kCleanupSignals)
            sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_{};
};

/// Exchanges two names in one step; false where the file system cannot (errno says why).
bool Exchange(const std::string& a, const std::string& b) {
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

} // namespace

AtomicFile::~AtomicFile() {
    Abandon();
}

void AtomicFile::Open(const std::string& target) {
    Abandon();
    shownPath_ = target;
    target_ = Resolved(target);

    // The new file gets the old one's permissions, or those a newly created file would get.
    mode_t mode = static_cast<mode_t>(0666) & ~CurrentUmask();
    struct stat status {};
    if (stat(target_.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) Fail(target, EISDIR);
        if (!S_ISREG(status.st_mode)) {
            // A device or a pipe (/dev/null, a FIFO) cannot be replaced; it is written directly.
            fd_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd_ < 0) Fail(target, errno);
            direct_ = true;
            return;
        }
        if (access(target_.c_str(), W_OK) != 0) Fail(target, errno);
        mode = status.st_mode & static_cast<mode_t>(07777);
    }

    if (allowUnnamed_) {
        fd_ = open(FolderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        // Without support for unnamed files the call fails with EOPNOTSUPP, EISDIR or EINVAL
        // (older kernels); any other failure is the folder's and is reported.
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            Fail(target, errno);
        }
        unnamed_ = fd_ >= 0;
    }
    if (fd_ < 0) {
        std::string pattern = HiddenName(target_);
        pattern.replace(pattern.size() - 6, 6, "XXXXXX");
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        fd_ = mkostemp(buffer.data(), O_CLOEXEC);
        if (fd_ < 0) Fail(target, errno);
        temporary_.assign(buffer.data());
        cleanupSlot_ = RegisterForCleanup(temporary_);
    }
    if (fchmod(fd_, mode) != 0) {
        const int error = errno;
        Abandon();
        Fail(target, error);
    }
}

void AtomicFile::Write(std::string_view data) {
    if (const int error = WriteAll(fd_, data); error != 0) Fail(shownPath_, error);
}

void AtomicFile::Commit() {
    AtomicFile* self = this;
    CommitAll(std::span<AtomicFile* const>(&self, 1));
}

void AtomicFile::Abandon() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    UnregisterForCleanup(cleanupSlot_);
    temporary_.clear();
    unnamed_ = direct_ = swapped_ = created_ = false;
}

/// Syncs the content to disk; a file written in place is closed, which ends its commit.
void AtomicFile::Finish() {
    if (fd_ < 0) Fail(shownPath_, EBADF);
    if (direct_) {
        const int result = close(fd_);
        fd_ = -1;
        direct_ = false;
        if (result != 0) Fail(shownPath_, errno);
        return;
    }
    if (fsync(fd_) != 0) Fail(shownPath_, errno);
}

/// Gives an unnamed file its hidden name, linking it into the target's folder.
void AtomicFile::Name() {
    if (!unnamed_) return;
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string hidden = HiddenName(target_);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = hidden;
            unnamed_ = false;
            return;
        }
        if (errno != EEXIST) Fail(shownPath_, errno);
    }
    Fail(shownPath_, EEXIST);
}

/// Puts the content in place of the target: exchanged with it when it exists, so that the old
/// content stays at the hidden name until the commit is through.
void AtomicFile::Swap() {
    // An exchange would swap with anything, a folder too: only a regular file is replaced.
    struct stat status {};
    if (stat(target_.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        Fail(shownPath_, S_ISDIR(status.st_mode) ? EISDIR : EEXIST);
    }
    if (Exchange(temporary_, target_)) {
        swapped_ = true;
        return;
    }
    if (errno != ENOENT && errno != EINVAL && errno != ENOSYS) Fail(shownPath_, errno);
    // No target yet, or a file system that cannot exchange: a plain rename, which for an existing
    // target cannot be undone.
    const bool existed = access(target_.c_str(), F_OK) == 0;
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(shownPath_, errno);
    created_ = !existed;
    temporary_.clear();
}

/// Puts back what the target held before Swap.
void AtomicFile::Undo() {
    if (swapped_ && Exchange(temporary_, target_)) swapped_ = false;
    if (created_) unlink(target_.c_str());
    created_ = false;
}

/// After a commit: closes the file and removes the old content.
void AtomicFile::Forget() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (swapped_ && !temporary_.empty()) unlink(temporary_.c_str());
    UnregisterForCleanup(cleanupSlot_);
    temporary_.clear();
    unnamed_ = direct_ = swapped_ = created_ = false;
}

void CommitAll(std::span<AtomicFile* const> files) {
    try {
        for (AtomicFile* file : files)
            file->Finish();
    } catch (const CliError&) {
        for (AtomicFile* file : files)
            file->Abandon();
        throw;
    }
    const SignalsHeld held;
    std::size_t done = 0;
    try {
        for (; done < files.size(); ++done) {
            AtomicFile& file = *files[done];
            if (file.fd_ < 0) continue; // written in place, already closed
            file.Name();
            file.Swap();
        }
    } catch (const CliError&) {
        for (std::size_t i = done; i-- > 0;)
            files[i]->Undo();
        for (AtomicFile* file : files)
            file->Abandon();
        throw;
    }
    for (AtomicFile* file : files)
        file->Forget();
}

bool SameTarget(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    return Resolved(a) == Resolved(b);
}

void InstallTemporaryFileCleanup() {
    for (const int signal : kCleanupSignals) {
        struct sigaction action {};
        action.sa_handler = RemoveTemporaryFiles;
        sigemptyset(&action.sa_mask);
        for (const int other : kCleanupSignals)
            sigaddset(&action.sa_mask, other);
        // A signal ignored when the program started (nohup) stays ignored.
        struct sigaction previous {};
        sigaction(signal, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

} // namespace mirl
