/*
 * Writes a whole buffer to a file descriptor, carrying on after partial writes and interrupted
 * calls; returns 0 or the failing errno.
 */
#include "mirl/base/write_all.hpp"

#include <cerrno>
#include <unistd.h>

namespace mirl {

int WriteAll(int fd, std::string_view data) {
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

} // namespace mirl
