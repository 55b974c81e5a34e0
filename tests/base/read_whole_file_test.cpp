#include "mirl/base/read_whole_file.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "temporary_directory.hpp"

namespace mirl {
namespace {

using test::TemporaryDirectory;
using test::WriteFile;

constexpr std::size_t kLargest = 1000;
constexpr std::string_view kTooLarge = "larger than 1000 bytes";

TEST(ReadWholeFileTest, ReadsEveryByteUpToTheLargest) {
    TemporaryDirectory directory;
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"a line", "title = 'x'\n"},
        {"bytes of any value", std::string("a\0\xff\n", 4)},
        {"the largest it takes", std::string(kLargest, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = directory.File("file");
        WriteFile(path, c.content);
        const Result<std::string> read = ReadWholeFile(path, kLargest, kTooLarge);
        ASSERT_TRUE(read) << read.error().Text();
        EXPECT_EQ(*read, c.content);
    }
}

TEST(ReadWholeFileTest, AFileThatCannotBeReadOrIsTooLargeIsAnErrorNamingIt) {
    TemporaryDirectory directory;
    const std::string large = directory.File("large");
    WriteFile(large, std::string(kLargest + 1, 'x'));
    const std::string missing = directory.File("missing");
    const struct {
        std::string path;
        std::string text;
    } cases[] = {
        {missing, missing + ": cannot read: No such file or directory"},
        {directory.path().string(), directory.path().string() + ": cannot read: Is a directory"},
        {large, large + ": larger than 1000 bytes"},
    };
    for (const auto& c : cases) {
        const Result<std::string> read = ReadWholeFile(c.path, kLargest, kTooLarge);
        ASSERT_FALSE(read) << c.path;
        EXPECT_EQ(read.error().Text(), c.text);
        EXPECT_EQ(read.error().file, c.path);
    }
}

// What has no size to be told by (a pipe) is read until it ends, and refused once it has given
// more than the largest: reading it never holds much more than that.
TEST(ReadWholeFileTest, APipeIsReadToItsEndOrUntilItGivesTooMuch) {
    TemporaryDirectory directory;
    const std::string fifo = directory.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A reader that stops early makes the rest of the write fail with EPIPE, not end the test.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    for (const std::size_t size : {kLargest, kLargest + 1, 100 * kLargest}) {
        SCOPED_TRACE(size);
        std::thread writer([&] {
            const int fd = open(fifo.c_str(), O_WRONLY);
            const std::string content(size, 'p');
            // The reader may stop reading early and close: the rest cannot go, which is fine.
            (void)!write(fd, content.data(), content.size());
            close(fd);
        });
        const Result<std::string> read = ReadWholeFile(fifo, kLargest, kTooLarge);
        writer.join();
        if (size <= kLargest) {
            ASSERT_TRUE(read) << read.error().Text();
            EXPECT_EQ(read->size(), size);
        } else {
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error().what, kTooLarge);
        }
    }
    std::signal(SIGPIPE, previous);
}

} // namespace
} // namespace mirl
