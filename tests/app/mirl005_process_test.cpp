// The built mirl005 run as a separate process with no display at all: --help and --version answer
// before anything of the window starts, and a command line it cannot use gets one escaped line on
// standard error and status 2. On the offscreen platform: a recording into a pipe whose reader
// has gone does not end the program.
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "mirl/app/window_options.hpp"
#include "mirl/app/window_program.hpp"
#include "process_runner.hpp"
#include "temporary_directory.hpp"

namespace mirl {
namespace {

/// No display of any kind: a program that started Qt's window system would fail.
const test::EnvironmentChanges kNoDisplay{
    {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", "xcb"}};

TEST(Mirl005ProcessTest, HelpAndVersionNeedNoDisplay) {
    const struct {
        const char* option;
        std::string out;
    } cases[] = {{"--help", WindowHelpText()}, {"--version", WindowVersionText()}};
    for (const auto& c : cases) {
        const test::ProcessResult result = test::RunProcess(MIRL005_PATH, {c.option}, kNoDisplay);
        EXPECT_EQ(result.exitCode, 0) << c.option;
        EXPECT_EQ(result.out, c.out) << c.option;
        EXPECT_EQ(result.err, "") << c.option;
    }
}

/// `prefix` and then `count` times `c`.
std::string Long(std::string_view prefix, std::size_t count, char c) {
    std::string text(prefix);
    text.append(count, c);
    return text;
}

/// `count` bytes 0x80 as a message shows them.
std::string StrayBytesShown(int count) {
    std::string shown;
    for (int i = 0; i < count; ++i)
        shown += "\\x80";
    return shown;
}

TEST(Mirl005ProcessTest, ABadCommandLineGetsOneLineAndStatus2) {
    // A malformed command line adds one hint to --help; a refused value does not.
    const std::string kTry = "Try 'mirl005 --help' for more information.\n";
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"--bogus"}, "mirl005: unrecognized option '--bogus'\n" + kTry},
        {{"--record"}, "mirl005: option '--record' requires an argument\n" + kTry},
        {{"--\x1b[2J\n"}, "mirl005: unrecognized option '--\\x1b[2J\\n'\n" + kTry},
        {{"--record="}, "mirl005: empty file name in --record\n"},
        // Cut after 60 characters as they are shown, as mirl-sim cuts them.
        {{Long("--", 100'000, 'x')},
         "mirl005: unrecognized option '--" + std::string(58, 'x') + "...'\n" + kTry},
        {{Long("--", 100'000, '\x80')},
         "mirl005: unrecognized option '--" + StrayBytesShown(14) + "...'\n" + kTry},
        {{Long("-", 100'000, 'y')},
         "mirl005: unrecognized option '-" + std::string(59, 'y') + "...'\n" + kTry},
        {{"--scenario", "a.toml", std::string(100'000, 'z')},
         "mirl005: unexpected argument '" + std::string(60, 'z') + "...'\n" + kTry},
        // "--" ends the options: what follows is an argument, which the window takes none of.
        {{"--", "--trends"}, "mirl005: unexpected argument '--trends'\n" + kTry},
        {{"--", Long("--", 100'000, 'w')},
         "mirl005: unexpected argument '--" + std::string(58, 'w') + "...'\n" + kTry},
    };
    for (const auto& c : cases) {
        const test::ProcessResult result = test::RunProcess(MIRL005_PATH, c.arguments, kNoDisplay);
        SCOPED_TRACE(c.err.substr(0, 40));
        EXPECT_EQ(result.exitCode, kWindowFailureStatus) << c.err;
        EXPECT_EQ(result.out, "") << c.err;
        EXPECT_EQ(result.err, c.err);
    }
}

/// True when the process has ended; it is left to be waited for.
bool Ended(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

/// The first line that comes through the pipe, read from `fd` (opened without blocking).
std::string FirstLine(int fd) {
    std::string text;
    pollfd ready{fd, POLLIN, 0};
    while (text.find('\n') == std::string::npos && poll(&ready, 1, 30'000) > 0) {
        char buffer[256];
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count <= 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text.substr(0, text.find('\n'));
}

// The reader of a recording goes away while the window runs: the next change fails with EPIPE
// and is reported (the recording stops and lets go of the pipe), and the window goes on.
TEST(Mirl005ProcessTest, ARecordingWhoseReaderQuitsDoesNotEndTheProgram) {
    test::TemporaryDirectory folder;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(0xffffff);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder.File("Mirl004a.bmp")), "BMP"));
    // A change every few ticks for minutes, so that one comes soon after the reader has gone.
    {
        std::ofstream scenario(folder.File("changes.toml"));
        for (int tick = 10; tick <= 200'000; tick += 10) {
            scenario << "[[change]]\ntick = " << tick << "\ncontrol = \"SrefVm\"\ntext = \""
                     << 500 + tick % 400 << "\"\n";
        }
    }
    const std::string fifo = folder.File("recording");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path()); // where the window looks for its picture
    const auto program = test::StartProcess(
        MIRL005_PATH, {"--scenario", folder.File("changes.toml"), "--record", fifo},
        {{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_RUNTIME_DIR", folder.path().string()}});
    std::filesystem::current_path(previous);

    EXPECT_FALSE(FirstLine(reader).empty()) << "the recording's head came through";
    close(reader);
    EXPECT_TRUE(test::WaitFor([&] {
        const std::vector<std::string> open = test::OpenFiles(program->pid());
        return std::find(open.begin(), open.end(), fifo) == open.end();
    })) << "the recording lets go of the pipe";
    EXPECT_FALSE(Ended(program->pid())) << "the window goes on";
    kill(program->pid(), SIGKILL);
    int signal = 0;
    program->Wait(&signal);
    EXPECT_EQ(signal, SIGKILL) << "ended by the test, not by the broken pipe";
}

} // namespace
} // namespace mirl
