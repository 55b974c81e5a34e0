#include "mirl/cli/atomic_file.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "temporary_directory.hpp"

namespace mirl {
namespace {

using test::ReadFile;
using test::TemporaryDirectory;
using test::WriteFile;

TEST(AtomicFileTest, CommitReplacesTheTargetAndKeepsItsPermissions) {
    TemporaryDirectory directory;
    const std::string target = directory.File("out.csv");
    WriteFile(target, "old content\n");
    chmod(target.c_str(), 0640);

    AtomicFile file;
    std::string error;
    ASSERT_TRUE(file.Open(target, error)) << error;
    EXPECT_EQ(ReadFile(target), "old content\n"); // untouched until the commit
    EXPECT_TRUE(file.Write("new "));
    EXPECT_TRUE(file.Write("content\n"));
    ASSERT_TRUE(file.Commit(error)) << error;

    EXPECT_EQ(ReadFile(target), "new content\n");
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640U);
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"out.csv"});
}

TEST(AtomicFileTest, NewFileGetsTheUsualPermissions) {
    TemporaryDirectory directory;
    const std::string target = directory.File("new.csv");
    const mode_t mask = umask(022);
    AtomicFile file;
    std::string error;
    ASSERT_TRUE(file.Open(target, error)) << error;
    EXPECT_TRUE(file.Write("x"));
    ASSERT_TRUE(file.Commit(error)) << error;
    umask(mask);
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644U);
}

TEST(AtomicFileTest, AnUncommittedFileLeavesTheTargetAsItWas) {
    TemporaryDirectory directory;
    const std::string target = directory.File("out.csv");
    WriteFile(target, "precious\n");
    {
        AtomicFile file;
        std::string error;
        ASSERT_TRUE(file.Open(target, error)) << error;
        EXPECT_TRUE(file.Write("half a fi"));
        EXPECT_EQ(directory.Entries().size(), 2U); // the target and the temporary file
    }
    EXPECT_EQ(ReadFile(target), "precious\n");
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"out.csv"});
}

TEST(AtomicFileTest, UnwritablePlacesFailAtOpenNamingTheFile) {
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
        std::string error;
        EXPECT_FALSE(file.Open(c.target, error)) << c.target;
        EXPECT_EQ(error, "cannot write '" + c.target + "': " + c.reason);
    }
    EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"folder", "plain"}));
}

TEST(AtomicFileTest, ASymbolicLinkStaysALinkToTheNewContent) {
    TemporaryDirectory directory;
    const std::string real = directory.File("real.csv");
    const std::string link = directory.File("link.csv");
    WriteFile(real, "old\n");
    std::filesystem::create_symlink(real, link);

    AtomicFile file;
    std::string error;
    ASSERT_TRUE(file.Open(link, error)) << error;
    EXPECT_TRUE(file.Write("new\n"));
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "new\n");
}

TEST(AtomicFileTest, APipeIsWrittenInPlace) {
    TemporaryDirectory directory;
    const std::string fifo = directory.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    AtomicFile file;
    std::string error;
    ASSERT_TRUE(file.Open(fifo, error)) << error;
    EXPECT_TRUE(file.Write("through the pipe"));
    ASSERT_TRUE(file.Commit(error)) << error;

    char buffer[64] = {};
    const ssize_t count = read(reader, buffer, sizeof buffer);
    close(reader);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(count, 0))),
              "through the pipe");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"fifo"});
}

} // namespace
} // namespace mirl
