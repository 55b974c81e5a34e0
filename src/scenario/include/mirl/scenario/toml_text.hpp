#pragma once

#include <string>
#include <string_view>

namespace mirl {

// The pieces of TOML the scenario writer puts together. Written here rather than by toml++'s own
// formatter because its floats carry 17 significant digits ("0.10000000000000001"), its tables
// come out in key order rather than the program's, and a scenario file should read well.

/// Appends a double as a TOML float that reads back as the identical double: the shortest
/// digits that do (std::to_chars), with ".0" after a whole number so that it stays a float
/// ("1.0", "-0.0", "1e+21"); "inf", "-inf" or "nan" for a value that is no finite number.
void AppendTomlFloat(std::string& out, double value);

/// Appends a text as a one-line TOML basic string. Quotes, backslashes and control characters
/// are escaped; a byte that is not part of a valid UTF-8 character (TOML holds UTF-8 only)
/// becomes U+FFFD.
void AppendTomlString(std::string& out, std::string_view text);

/// As AppendTomlString, but a text with line breaks becomes a multi-line string that shows
/// them as lines.
void AppendTomlText(std::string& out, std::string_view text);

} // namespace mirl
