#pragma once

#include <string>
#include <string_view>

namespace mirl {

/// `text` with every character a terminal could act on shown as an escape: the control
/// characters as \n, \t, \r, \\xHH, the C1 controls as \\u0080..\\u009f, and any byte that is no
/// part of valid UTF-8 as \\xHH. The result is one inert line, whatever the text held. Both
/// programs pass whatever they echo from the command line or a file through it.
std::string Escaped(std::string_view text);

} // namespace mirl
