/*
 * Tests an author's encoding before its length and returns an Error for the first test that fails.
 */
#include "mirl/scenario/change_author.hpp"

#include <string>

#include "mirl/base/text.hpp"
#include "mirl/scenario/scheduled_change.hpp"

namespace mirl {

Status CheckChangeAuthor(std::string_view by) {
    if (!IsValidUtf8(by)) return Error("author is not valid UTF-8");
    const std::size_t length = CharacterCount(by);
    // Both limits are allowed: 1 and kLongestAuthor characters pass, 0 does not.
    if (length == 0 || length > kLongestAuthor) {
        return Error("author of " + std::to_string(length) + " characters (1 to " +
                     std::to_string(kLongestAuthor) + " allowed)");
    }
    return {};
}

} // namespace mirl
