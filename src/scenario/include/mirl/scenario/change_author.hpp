#pragma once

#include <string_view>

#include "mirl/base/error.hpp"

namespace mirl {

/// Checks who a change names as its author ("Ana (plant)"): valid UTF-8 of 1 to kLongestAuthor
/// characters, so that whatever a file or a program gives reads back the same.
Status CheckChangeAuthor(std::string_view by);

} // namespace mirl
