#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mirl/base/option_reader.hpp"

namespace mirl {

/// Names comma-separated and wrapped to lines indented like the help's descriptions, for the
/// lists at the end of --help.
std::string NameList(std::span<const std::string_view> names);

/// The names mirl-sim's completion offers: the controls, the variables, the measures' kinds.
std::vector<CompletionWords> NameWords();

} // namespace mirl
