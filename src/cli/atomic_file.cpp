/*
 * Passes file operations on to the underlying replacement and turns each failed Status into a
 * thrown Failure, so callers need not look at results.
 */
#include "mirl/cli/atomic_file.hpp"

#include <vector>

#include "mirl/base/error.hpp"

namespace mirl {

namespace {

void Check(const Status& status) {
    if (!status) throw Failure(status.error());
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
    // The vector of FileReplacement pointers selects the other overload, so this is not recursion.
    Check(CommitAll(replacements));
}

} // namespace mirl
