/*
 * Joins an Error's place, as far as known, and its reason into one message.
 */
#include "mirl/base/error.hpp"

namespace mirl {

std::string Error::Text() const {
    if (file.empty()) return what;
    std::string text = file;
    if (line > 0) {
        text += ':' + std::to_string(line);
        // A column without a line is dropped.
        if (column > 0) text += ':' + std::to_string(column);
    }
    text += ": ";
    text += what;
    return text;
}

} // namespace mirl
