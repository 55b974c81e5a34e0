#pragma once

#include <QString>

#include <string_view>

namespace mirl {

/// A UTF-8 text of the programs' own (a table's caption, a name, a message) as Qt's string. A
/// byte that is no part of valid UTF-8 becomes U+FFFD, as Qt's conversion makes it.
inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace mirl
