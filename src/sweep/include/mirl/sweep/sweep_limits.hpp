#pragma once

#include <cstddef>
#include <cstdint>

namespace mirl {

// What a sweep may hold in memory. The results of a run wait in a window of slots only until the
// writer has taken them, so the memory of a sweep does not grow with its runs: the window holds
// what kRowWindowBytes hold, and the threads do not run ahead of the writer by more.

/// Bytes of the runs that are done, or under way, but not yet taken by the writer: one slot a
/// run, a value per measure and one to mark it done.
inline constexpr std::size_t kRowWindowBytes = std::size_t{16} << 20;

/// The runs the window holds for `measureCount` measures, at least one.
std::int64_t RowWindowRuns(std::size_t measureCount);

} // namespace mirl
