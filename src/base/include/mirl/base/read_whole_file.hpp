#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "mirl/base/error.hpp"

namespace mirl {

/// The whole content of the file at `path`: a regular file, or a pipe or a device read until it
/// ends. A file that holds more than `largest` bytes is refused with the Error `tooLarge` (a
/// regular file by its size, before anything is read; anything else once `largest` bytes are
/// read), so that reading never takes more memory than that. Any other failure is the Error
/// "cannot read: REASON". Both name `path` as the file.
Result<std::string> ReadWholeFile(const std::string& path, std::size_t largest,
                                  std::string_view tooLarge);

} // namespace mirl
