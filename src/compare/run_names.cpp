/*
 * Picks a plain name for each run, then numbers the repeats.
 */
#include "mirl/compare/run_names.hpp"

#include <algorithm>

namespace mirl {

std::vector<std::string> RunNames(std::span<const RunSource> sources) {
    std::vector<std::string> plain;
    for (const RunSource& source : sources)
        plain.push_back(source.title && !source.title->empty() ? *source.title : source.path);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // The count covers the plain names before i, not the numbered ones, so a third "session"
        // finds two and becomes "session (3)".
        const auto earlier =
            std::count(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(i), plain[i]);
        names.push_back(earlier == 0 ? plain[i]
                                     : plain[i] + " (" + std::to_string(earlier + 1) + ")");
    }
    return names;
}

} // namespace mirl
