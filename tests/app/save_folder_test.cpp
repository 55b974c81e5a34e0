// The folder the trends window's save dialogs open in: the current folder where the user may write
// there, else the documents folder, else home. Each case runs in a child process as a user who may
// not write everywhere (the tests run as root, who may), in a folder of the test's own.
#include "mirl/app/save_folder.hpp"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mirl::test {
namespace {

/// The user the cases run as when the tests run as root.
constexpr uid_t kNobody = 65534;

/// SaveDialogFolder() in `current` with `home` as the home folder, as an unprivileged user.
std::string SaveFolderIn(const std::string& current, const std::string& home) {
    int channel[2];
    if (pipe(channel) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::string result = "cannot give up root";
        if (geteuid() != 0 || (setgid(kNobody) == 0 && setuid(kNobody) == 0)) {
            setenv("HOME", home.c_str(), 1);
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("XDG_DOCUMENTS_DIR");
            result = chdir(current.c_str()) == 0 ? SaveDialogFolder().toStdString() : "no folder";
        }
        (void)!write(channel[1], result.data(), result.size());
        _exit(0);
    }
    close(channel[1]);
    std::string result;
    char buffer[512];
    for (ssize_t count; (count = read(channel[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(count));
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return result;
}

TEST(SaveDialogFolder, TheCurrentFolderWhereItTakesFilesElseTheDocumentsOrHome) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const std::string base = root.path().toStdString();
    ASSERT_EQ(chmod(base.c_str(), 0755), 0);
    const auto folder = [&](const std::string& name, mode_t mode) {
        const std::string path = base + "/" + name;
        EXPECT_EQ(mkdir(path.c_str(), mode), 0) << path;
        EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
        return path;
    };
    const std::string writable = folder("work", 0777);
    const std::string readOnly = folder("data", 0555);
    const std::string home = folder("home", 0755);
    const std::string documents = folder("home/Documents", 0777);
    const std::string bareHome = folder("bare", 0755);

    const struct {
        const char* what;
        std::string current;
        std::string home;
        std::string expected;
    } cases[] = {
        {"a folder the user may write in", writable, home, writable},
        {"the package's data folder: the documents", readOnly, home, documents},
        {"no documents folder: home", readOnly, bareHome, bareHome},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaveFolderIn(c.current, c.home), c.expected) << c.what;
    }
}

} // namespace
} // namespace mirl::test
