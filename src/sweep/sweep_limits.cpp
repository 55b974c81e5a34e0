#include "mirl/sweep/sweep_limits.hpp"

#include <algorithm>

namespace mirl {

std::int64_t RowWindowRuns(std::size_t measureCount) {
    const std::size_t slotBytes = (measureCount + 1) * sizeof(double);
    return static_cast<std::int64_t>(std::max<std::size_t>(kRowWindowBytes / slotBytes, 1));
}

} // namespace mirl
