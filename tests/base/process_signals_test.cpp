#include "mirl/base/process_signals.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "mirl/base/file_replacement.hpp"
#include "temporary_directory.hpp"

namespace mirl {
namespace {

using test::ReadFile;
using test::TemporaryDirectory;
using test::WriteFile;

/// A child process that runs `body`, which writes a byte to the descriptor it is given each
/// time it is ready for the parent's next step.
class Child {
public:
    explicit Child(const std::function<void(int ready)>& body) {
        if (pipe(ready_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready_[0]);
            body(ready_[1]);
            _exit(0);
        }
        close(ready_[1]);
    }
    ~Child() {
        close(ready_[0]);
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    /// Waits for the child's next sign of being ready; false when it ended first.
    bool Ready() {
        char byte = 0;
        return read(ready_[0], &byte, 1) == 1;
    }
    void Send(int signal) const { kill(pid_, signal); }
    /// The signal that ended the child, or 0 when it exited (its status in `exitCode`).
    int Wait(int* exitCode = nullptr) {
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        if (exitCode != nullptr) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

private:
    int ready_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool waited_ = false;
};

void Signal(int ready) {
    (void)!write(ready, "x", 1);
}

/// Starts replacing `target` with half a content, in a hidden temporary file when not `unnamed`.
void StartReplacing(FileReplacement& file, const std::string& target) {
    if (!file.Open(target) || !file.Write("half")) _exit(3);
}

// A program ended by a signal while it writes leaves the old file and nothing beside it, and ends
// by that very signal.
TEST(ProcessSignalsTest, AnEndingSignalLeavesTheOldFileAndNothingElse) {
    for (const bool unnamed : {true, false}) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGKILL}) {
            SCOPED_TRACE("signal " + std::to_string(signal) + (unnamed ? ", unnamed" : ""));
            TemporaryDirectory directory;
            const std::string target = directory.File("out.csv");
            WriteFile(target, "old\n");
            Child child([&](int ready) {
                HandleEndingSignals();
                FileReplacement file(unnamed);
                StartReplacing(file, target);
                Signal(ready);
                for (;;)
                    pause();
            });
            ASSERT_TRUE(child.Ready());
            child.Send(signal);
            EXPECT_EQ(child.Wait(), signal);
            EXPECT_EQ(ReadFile(target), "old\n");
            if (signal == SIGKILL && !unnamed) continue; // nothing can remove a named file then
            EXPECT_EQ(directory.Entries(), std::vector<std::string>{"out.csv"});
        }
    }
}

// Long work stops at the first signal and takes back what it wrote; the program then ends by
// that signal, or at once by a second one.
TEST(ProcessSignalsTest, AStopSignalRaisesTheFlagFirst) {
    for (const bool secondSignal : {false, true}) {
        SCOPED_TRACE(secondSignal ? "a second signal" : "the work ends the program");
        TemporaryDirectory directory;
        const std::string target = directory.File("out.csv");
        Child child([&](int ready) {
            StopSignals stop;
            FileReplacement file(false);
            StartReplacing(file, target);
            Signal(ready);
            while (!stop.flag().load())
                pause();
            if (stop.received() != SIGTERM) _exit(4);
            Signal(ready);
            if (secondSignal) {
                for (;;)
                    pause();
            }
            file.Abandon();
            stop.EndProgram();
        });
        ASSERT_TRUE(child.Ready());
        child.Send(SIGTERM);
        ASSERT_TRUE(child.Ready()) << "the flag was raised and the program goes on";
        if (secondSignal) child.Send(SIGINT);
        EXPECT_EQ(child.Wait(), secondSignal ? SIGINT : SIGTERM);
        EXPECT_EQ(directory.Entries(), std::vector<std::string>{});
    }
}

TEST(ProcessSignalsTest, ASignalIgnoredAtStartStaysIgnored) {
    Child child([](int ready) {
        signal(SIGHUP, SIG_IGN);
        HandleEndingSignals();
        StopSignals stop;
        raise(SIGHUP);
        Signal(ready);
        _exit(stop.received() == 0 ? 0 : 5);
    });
    EXPECT_TRUE(child.Ready());
    int exitCode = -1;
    EXPECT_EQ(child.Wait(&exitCode), 0);
    EXPECT_EQ(exitCode, 0);
}

TEST(ProcessSignalsTest, ABrokenPipeIsAFailedWriteOnceIgnored) {
    Child child([](int) {
        IgnoreBrokenPipes();
        int ends[2];
        if (pipe(ends) != 0) _exit(6);
        close(ends[0]);
        _exit(write(ends[1], "x", 1) < 0 && errno == EPIPE ? 0 : 7);
    });
    int exitCode = -1;
    EXPECT_EQ(child.Wait(&exitCode), 0) << "not ended by SIGPIPE";
    EXPECT_EQ(exitCode, 0);
}

} // namespace
} // namespace mirl
