/*
 * Forks a child that drops root if it has it, runs the work and sends the text back through a
 * pipe.
 */
#include "unprivileged.hpp"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mirl::test {

namespace {

/// The user the work runs as when the tests run as root.
constexpr uid_t kNobody = 65534;

} // namespace

std::string RunUnprivileged(const std::function<std::string()>& work) {
    int channel[2];
    if (pipe(channel) != 0) return "no pipe";
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return "no child";
    }
    if (child == 0) {
        close(channel[0]);
        std::string result = "cannot give up root";
        // The group goes first: once the user is no longer root, setgid would be refused.
        if (geteuid() != 0 || (setgid(kNobody) == 0 && setuid(kNobody) == 0)) result = work();
        (void)!write(channel[1], result.data(), result.size());
        _exit(0);
    }
    // While the parent holds a write end, read never reports the end. Reading precedes waitpid
    // because a child filling the pipe would block.
    close(channel[1]);
    std::string result;
    char buffer[512];
    for (ssize_t count; (count = read(channel[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(count));
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return result;
}

} // namespace mirl::test
