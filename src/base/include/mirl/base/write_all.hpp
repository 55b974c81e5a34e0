#pragma once

#include <string_view>

namespace mirl {

/// Writes all of `data` to a descriptor, retrying after interruptions and partial writes.
/// Returns 0, or the errno of the failure.
int WriteAll(int fd, std::string_view data);

} // namespace mirl
