/*
 * Runs a program as a child process, collects its output, exit state and peak memory, and looks at
 * a live process through /proc. StartProcess points the child's output at two temporary files and
 * hands them with the pid to a RunningProcess, which owns them from then on. Wait reaps the child,
 * then reads and closes both files, so it may be called only once; the destructor kills and waits
 * when that has not happened yet.
 */
#include "process_runner.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mirl::test {

namespace {

std::string TakeContents(std::FILE* file) {
    std::string contents;
    // The child wrote through a duplicate descriptor that shares this file's offset, so reading
    // would otherwise begin where its output ended.
    std::rewind(file);
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        contents.append(buffer, count);
    std::fclose(file);
    return contents;
}

// Names in `changes` are first left out of the inherited entries, then added back if they have a
// value, so a changed name appears at most once: {A: "1", B: nothing} gives A=1 and no B.
std::vector<std::string> ChildEnvironment(const EnvironmentChanges& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        if (changes.find(name) == changes.end()) entries.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (value) entries.push_back(name + "=" + *value);
    }
    return entries;
}

// The pointers lead into `texts`, which must stay alive and unchanged until the spawn; the null at
// the end closes the list as argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

std::unique_ptr<RunningProcess> StartProcess(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             const EnvironmentChanges& environment) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    if (out == nullptr || err == nullptr) throw std::runtime_error("no temporary file");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fileno(out), 1);
    posix_spawn_file_actions_adddup2(&actions, fileno(err), 2);
    // Every signal at its default action and none blocked, whatever the test runner set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = ChildEnvironment(environment);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envpPointers = Pointers(envp);

    pid_t child = 0;
    // The program is taken as a path, without a search of PATH, and a failure comes back as the
    // return value, not in errno.
    const int spawned = posix_spawn(&child, program.c_str(), &actions, &attributes,
                                    argvPointers.data(), envpPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
    return std::make_unique<RunningProcess>(child, out, err);
}

RunningProcess::~RunningProcess() {
    // Killing alone would leave a zombie and both files open; Wait clears up the two.
    if (!waited_) {
        kill(pid_, SIGKILL);
        Wait();
    }
}

ProcessResult RunningProcess::Wait(int* signal) {
    int status = 0;
    rusage usage{};
    // A signal caught by the caller can interrupt wait4, so it is asked again.
    while (wait4(pid_, &status, 0, &usage) < 0) {
    }
    waited_ = true;
    ProcessResult result;
    result.peakKilobytes = usage.ru_maxrss;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (signal != nullptr) *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // Read only now, when the child has ended and can write no more.
    result.out = TakeContents(out_);
    result.err = TakeContents(err_);
    return result;
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const EnvironmentChanges& environment) {
    // Wait marks the temporary object as waited for, so its destructor kills nothing when the
    // statement ends.
    return StartProcess(program, arguments, environment)->Wait();
}

bool WaitFor(const std::function<bool()>& done) {
    // 3000 pauses of 10 ms make the 30 seconds; the last call after the loop sees what came true
    // in the final pause.
    for (int i = 0; i < 3000; ++i) {
        if (done()) return true;
        poll(nullptr, 0, 10);
    }
    return done();
}

std::vector<std::string> OpenFiles(pid_t pid) {
    std::vector<std::string> files;
    std::error_code error;
    const std::filesystem::path folder = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // A descriptor may be closed between the listing and this read; its link then fails and is
        // left out.
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        if (!error) files.push_back(target.string());
    }
    return files;
}

int OpenFilesIn(pid_t pid, const std::string& folder) {
    int count = 0;
    for (const std::string& file : OpenFiles(pid)) {
        // The added slash keeps /tmp/a from counting files in /tmp/ab.
        if (file.starts_with(folder + "/")) ++count;
    }
    return count;
}

int ThreadCount(pid_t pid) {
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    int count = 0;
    // Stepping by increment(error) ends the loop when the process goes away, where ++ would throw.
    for (auto it = std::filesystem::directory_iterator(tasks, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count;
    }
    return count;
}

} // namespace mirl::test
