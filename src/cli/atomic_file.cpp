/*
 * Wraps the file replacement's status results so that a failure surfaces as a CliError, commits
 * several files through one joint call, and installs signal handlers that delete temporary files
 * before the process ends.
 */
#include "mirl/cli/atomic_file.hpp"

#include <array>
#include <csignal>
#include <vector>

#include "mirl/cli/cli_error.hpp"

namespace mirl {

namespace {

void Check(const Status& status) {
    if (!status) throw CliError(status.error().Text());
}

constexpr std::array<int, 3> kCleanupSignals{SIGINT, SIGTERM, SIGHUP};

extern "C" void OnCleanupSignal(int signal) {
    RemoveTemporaryFiles();
    std::signal(signal, SIG_DFL);
    // The signal is blocked while its handler runs, so this one stays pending and ends the process
    // by the default action once the handler returns.
    std::raise(signal);
}

} // namespace

void AtomicFile::Open(const std::string& target) {
    Check(file_.Open(target));
}

void AtomicFile::Write(std::string_view data) {
    Check(file_.Write(data));
}

void AtomicFile::Commit() {
    Check(file_.Commit());
}

void CommitAll(std::span<AtomicFile* const> files) {
    std::vector<FileReplacement*> replacements;
    replacements.reserve(files.size());
    for (AtomicFile* file : files)
        replacements.push_back(&file->replacement());
    Check(CommitAll(replacements));
}

void InstallTemporaryFileCleanup() {
    for (const int signal : kCleanupSignals) {
        struct sigaction action {};
        action.sa_handler = OnCleanupSignal;
        sigemptyset(&action.sa_mask);
        // Blocking all three keeps a second one from interrupting the removal.
        for (const int other : kCleanupSignals)
            sigaddset(&action.sa_mask, other);
        // A signal ignored when the program started (nohup) stays ignored.
        struct sigaction previous {};
        sigaction(signal, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

} // namespace mirl
