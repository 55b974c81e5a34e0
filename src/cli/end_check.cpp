/*
 * Compares two end states variable by variable and words the outcome as one line, built from the
 * first difference and the count of them all.
 */
#include "mirl/cli/end_check.hpp"

#include <bit>
#include <cstdint>

#include "mirl/base/text.hpp"
#include "mirl/model/market_variables.hpp"

namespace mirl {

namespace {

bool Identical(double a, double b) {
    // Comparing bits lets a NaN match the same NaN, which == never does.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace

EndCheck CheckEnd(const EndState& recorded, const EndState& reached) {
    const std::size_t count = kMarketVariables.size();
    const std::string after =
        " the recorded end after " + std::to_string(recorded.ticks) + " ticks";
    std::size_t first = count;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (Identical(recorded.values[i], reached.values[i])) continue;
        // Only the first difference sets `first`: with variables 3 and 7 differing, it stays 3
        // while `differing` reaches 2.
        if (differing++ == 0) first = i;
    }
    // Here `first` is still `count`, no valid index.
    if (differing == 0) {
        return {true, "all " + std::to_string(count) + " variables identical to" + after};
    }
    return {false, std::string(kMarketVariables[first].name) + " differs from" + after +
                       ": recorded " + ShortestText(recorded.values[first]) + ", this run " +
                       ShortestText(reached.values[first]) + " (" + std::to_string(differing) +
                       " of " + std::to_string(count) + " variables differ)"};
}

} // namespace mirl
