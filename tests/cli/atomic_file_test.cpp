#include "mirl/cli/atomic_file.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "mirl/cli/cli_error.hpp"
#include "temporary_directory.hpp"

namespace mirl {
namespace {

using test::ReadFile;
using test::TemporaryDirectory;
using test::WriteFile;

/// The message a failing call throws; empty when it does not throw.
template <typename Call> std::string ErrorOf(Call call) {
    try {
        call();
    } catch (const CliError& error) {
        return error.what();
    }
    return "";
}

// Each case runs with the unnamed file where the file system has it and with the hidden
// temporary file that takes its place elsewhere.
class AtomicFileTest : public ::testing::TestWithParam<bool> {
protected:
    AtomicFile MakeFile() const { return AtomicFile(GetParam()); }
};

TEST_P(AtomicFileTest, CommitReplacesTheTargetAndKeepsItsPermissions) {
    TemporaryDirectory directory;
    const std::string target = directory.File("out.csv");
    WriteFile(target, "old content\n");
    chmod(target.c_str(), 0640);

    AtomicFile file = MakeFile();
    file.Open(target);
    EXPECT_EQ(ReadFile(target), "old content\n"); // untouched until the commit
    file.Write("new ");
    file.Write("content\n");
    file.Commit();

    EXPECT_EQ(ReadFile(target), "new content\n");
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640U);
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"out.csv"});
}

TEST_P(AtomicFileTest, NewFileGetsTheUsualPermissions) {
    TemporaryDirectory directory;
    const std::string target = directory.File("new.csv");
    const mode_t mask = umask(022);
    AtomicFile file = MakeFile();
    file.Open(target);
    file.Write("x");
    file.Commit();
    umask(mask);
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644U);
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"new.csv"});
}

TEST_P(AtomicFileTest, AnUncommittedFileLeavesTheTargetAsItWas) {
    TemporaryDirectory directory;
    const std::string target = directory.File("out.csv");
    WriteFile(target, "precious\n");
    {
        AtomicFile file = MakeFile();
        file.Open(target);
        file.Write("half a fi");
    }
    EXPECT_EQ(ReadFile(target), "precious\n");
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"out.csv"});
}

TEST_P(AtomicFileTest, ASymbolicLinkStaysALinkToTheNewContent) {
    TemporaryDirectory directory;
    const std::string real = directory.File("real.csv");
    const std::string link = directory.File("link.csv");
    WriteFile(real, "old\n");
    std::filesystem::create_symlink(real, link);

    AtomicFile file = MakeFile();
    file.Open(link);
    file.Write("new\n");
    file.Commit();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "new\n");
    EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"link.csv", "real.csv"}));
}

// Two outputs of one run: when the second cannot take its place, the first is put back.
TEST_P(AtomicFileTest, CommittingSeveralFilesIsAllOrNothing) {
    TemporaryDirectory directory;
    const std::string first = directory.File("out.csv");
    const std::string second = directory.File("out.png");
    const std::string fresh = directory.File("fresh.txt");
    WriteFile(first, "old csv\n");
    WriteFile(second, "old png\n");

    AtomicFile csv = MakeFile();
    AtomicFile made = MakeFile();
    AtomicFile png = MakeFile();
    csv.Open(first);
    made.Open(fresh);
    png.Open(second);
    csv.Write("new csv\n");
    made.Write("new file\n");
    png.Write("new png\n");
    // The picture's place turns into a folder while the run goes on: it cannot be replaced.
    std::filesystem::remove(second);
    std::filesystem::create_directory(second);

    AtomicFile* const files[] = {&csv, &made, &png};
    EXPECT_NE(ErrorOf([&] { CommitAll(files); }).find("cannot write '" + second + "'"),
              std::string::npos);
    EXPECT_EQ(ReadFile(first), "old csv\n");
    EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"out.csv", "out.png"}));
}

TEST_P(AtomicFileTest, CommittingSeveralFilesReplacesThemAll) {
    TemporaryDirectory directory;
    const std::string first = directory.File("a.csv");
    const std::string second = directory.File("b.png");
    WriteFile(first, "old a\n");
    AtomicFile a = MakeFile();
    AtomicFile b = MakeFile();
    a.Open(first);
    b.Open(second);
    a.Write("new a\n");
    b.Write("new b\n");
    AtomicFile* const files[] = {&a, &b};
    CommitAll(files);
    EXPECT_EQ(ReadFile(first), "new a\n");
    EXPECT_EQ(ReadFile(second), "new b\n");
    EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"a.csv", "b.png"}));
}

// A run ended by a signal while it writes leaves the old file and nothing beside it.
TEST_P(AtomicFileTest, ASignalLeavesNoTemporaryFileBehind) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        TemporaryDirectory directory;
        const std::string target = directory.File("out.csv");
        WriteFile(target, "old\n");
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            InstallTemporaryFileCleanup();
            AtomicFile file = MakeFile();
            file.Open(target);
            file.Write("half");
            (void)!write(ready[1], "x", 1);
            pause();
            _exit(0);
        }
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        close(ready[1]);
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal;
        EXPECT_EQ(ReadFile(target), "old\n");
        if (signal == SIGKILL && !GetParam()) continue; // nothing can remove a named file then
        EXPECT_EQ(directory.Entries(), std::vector<std::string>{"out.csv"}) << "signal " << signal;
    }
}

INSTANTIATE_TEST_SUITE_P(FileKinds, AtomicFileTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Unnamed" : "HiddenTemporary";
                         });

TEST(AtomicFileOpenTest, UnwritablePlacesFailAtOpenNamingTheFile) {
    TemporaryDirectory directory;
    WriteFile(directory.File("plain"), "");
    std::filesystem::create_directory(directory.path() / "folder");
    const struct {
        std::string target;
        std::string reason;
    } cases[] = {
        {directory.File("missing/out.csv"), "No such file or directory"},
        {directory.File("plain/out.csv"), "Not a directory"},
        {directory.File("folder"), "Is a directory"},
    };
    for (const auto& c : cases) {
        AtomicFile file;
        EXPECT_EQ(ErrorOf([&] { file.Open(c.target); }),
                  "cannot write '" + c.target + "': " + c.reason);
    }
    EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"folder", "plain"}));
}

TEST(AtomicFileOpenTest, APipeIsWrittenInPlace) {
    TemporaryDirectory directory;
    const std::string fifo = directory.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    AtomicFile file;
    file.Open(fifo);
    file.Write("through the pipe");
    file.Commit();

    char buffer[64] = {};
    const ssize_t count = read(reader, buffer, sizeof buffer);
    close(reader);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(count, 0))),
              "through the pipe");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"fifo"});
}

TEST(SameTargetTest, ComparesTheFilesNotTheNames) {
    TemporaryDirectory directory;
    const auto at = [&](const std::string& name) { return directory.File(name); };
    WriteFile(at("target.out"), "x");
    WriteFile(at("other.out"), "y");
    std::filesystem::create_directory(at("sub"));
    std::filesystem::create_symlink(at("target.out"), at("link.out"));
    std::filesystem::create_symlink("new.out", at("dangling.out")); // to a file still to come
    std::filesystem::create_hard_link(at("target.out"), at("hard.out"));
    std::filesystem::create_symlink(at("sub"), at("folder-link"));
    const struct {
        std::string a;
        std::string b;
        bool same;
    } cases[] = {
        {at("link.out"), at("target.out"), true},
        {at("hard.out"), at("target.out"), true},
        {at("dangling.out"), at("new.out"), true},
        {at("sub/../target.out"), at("target.out"), true},
        {at("folder-link/new.out"), at("sub/new.out"), true},
        {at("./new.out"), at("new.out"), true},
        {at("other.out"), at("target.out"), false},
        {at("new.out"), at("target.out"), false},
        {at("sub/new.out"), at("new.out"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameTarget(c.a, c.b), c.same) << c.a << " and " << c.b;
        EXPECT_EQ(SameTarget(c.b, c.a), c.same) << c.b << " and " << c.a;
    }
}

} // namespace
} // namespace mirl
