#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "mirl/compare/run_comparison.hpp"

namespace mirl {

/// The summary of one pair of a comparison over `steps` steps, as one line without the program's
/// name: "'A' and 'B' are identical over 41873 steps", or where they first part: "'A' and 'B'
/// first differ after step 20001 (day 20.001): w is 250 in 'A' and 200 in 'B'" ("at the start"
/// for step 0). `names` are the runs' names; the numbers are in their shortest exact form.
std::string PartingText(const Parting& parting, std::span<const std::string> names,
                        std::int64_t steps);

} // namespace mirl
