#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mirl {

/// Where a run of a comparison comes from: the file's name as given and its title, if it has one.
struct RunSource {
    std::string path;
    std::optional<std::string> title;
};

/// The name each run goes by in a comparison's CSV, summary and chart: the file's title, or its
/// name as given when it has none (or an empty one). A name that an earlier run already has gets
/// its place among the runs that share it: "session", "session (2)", "session (3)".
std::vector<std::string> RunNames(std::span<const RunSource> sources);

} // namespace mirl
