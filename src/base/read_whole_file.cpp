/*
 * Reads a file into a string up to a size limit, and reports a failure as an error that carries
 * the path. A regular file's size is checked before reading, and the bytes read are counted as
 * well, since a pipe has no size to ask for and a file can grow meanwhile.
 */
#include "mirl/base/read_whole_file.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirl {

namespace {

Error FileError(const std::string& path, std::string what) {
    Error error;
    error.what = std::move(what);
    error.file = path;
    return error;
}

/// Closes the descriptor when the reading ends, however it ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    // A copy would close the same descriptor a second time.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

Result<std::string> ReadWholeFile(const std::string& path, std::size_t largest,
                                  std::string_view tooLarge) {
    const auto cannotRead = [&path](int error) {
        return FileError(path, std::string("cannot read: ") + std::strerror(error));
    };
    const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return cannotRead(errno);
    struct stat status {};
    // A failed fstat isn't an error: mode 0 counts as not regular, which leaves the limit to the
    // loop.
    if (fstat(file.get(), &status) != 0) status.st_mode = 0;
    const bool regular = S_ISREG(status.st_mode);
    if (regular && static_cast<std::uintmax_t>(status.st_size) > largest) {
        return FileError(path, std::string(tooLarge));
    }
    std::string text;
    if (regular) text.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    while (true) {
        const ssize_t got = read(file.get(), buffer, sizeof buffer);
        // A signal interrupted the call before any data came; it is simply repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return cannotRead(errno);
        if (got == 0) return text;
        text.append(buffer, static_cast<std::size_t>(got));
        // Checked after each piece, so the text exceeds the limit by at most one buffer. A file of
        // exactly `largest` bytes is accepted.
        if (text.size() > largest) return FileError(path, std::string(tooLarge));
    }
}

} // namespace mirl
