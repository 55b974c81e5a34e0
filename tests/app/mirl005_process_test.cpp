// The built mirl005 run as a separate process with no display at all: --help and --version answer
// before anything of the window starts, and a command line it cannot use gets one escaped line on
// standard error and status 2. On the offscreen platform: a recording into a pipe whose reader
// has gone does not end the program.
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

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

TEST(Mirl005ProcessTest, ABadCommandLineGetsOneLineAndStatus2) {
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"--bogus"}, "mirl005: unrecognized option '--bogus' (see mirl005 --help)\n"},
        {{"--record"}, "mirl005: option '--record' requires an argument (see mirl005 --help)\n"},
        {{"--\x1b[2J\n"}, "mirl005: unrecognized option '--\\x1b[2J\\n' (see mirl005 --help)\n"},
    };
    for (const auto& c : cases) {
        const test::ProcessResult result = test::RunProcess(MIRL005_PATH, c.arguments, kNoDisplay);
        EXPECT_EQ(result.exitCode, kWindowFailureStatus) << c.err;
        EXPECT_EQ(result.out, "") << c.err;
        EXPECT_EQ(result.err, c.err);
    }
}

/// True once `done` holds, asked again every few milliseconds for at most half a minute.
template <typename Done> bool WaitFor(Done done) {
    for (int i = 0; i < 3000; ++i) {
        if (done()) return true;
        poll(nullptr, 0, 10);
    }
    return done();
}

/// True when the process has ended; it is left to be waited for.
bool Ended(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

/// True when the process holds `path` open.
bool HoldsOpen(pid_t pid, const std::string& path) {
    std::error_code error;
    const std::filesystem::path folder = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (std::filesystem::read_symlink(entry.path(), error) == path) return true;
    }
    return false;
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
    EXPECT_TRUE(WaitFor([&] { return !HoldsOpen(program->pid(), fifo); }))
        << "the recording lets go of the pipe";
    EXPECT_FALSE(Ended(program->pid())) << "the window goes on";
    kill(program->pid(), SIGKILL);
    int signal = 0;
    const test::ProcessResult result = program->Wait(&signal);
    EXPECT_EQ(signal, SIGKILL) << "ended by the test, not by the broken pipe";
    EXPECT_EQ(result.err, "");
}

} // namespace
} // namespace mirl
