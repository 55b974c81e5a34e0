#include "mirl/base/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace mirl {
namespace {

// Whatever an argument holds, a message that echoes it stays one line that a terminal only shows.
TEST(EscapedTest, ControlCharactersAndBrokenUtf8BecomeVisibleEscapes) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain text, 1.5e3 $/day", "plain text, 1.5e3 $/day"},
        {"5\n6", "5\\n6"},
        {"a\tb\rc", "a\\tb\\rc"},
        {"\x1b[2J\x1b[31mred", "\\x1b[2J\\x1b[31mred"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x88", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x88"},
        {"\xc2\x9b"
         "31m",
         "\\u009b31m"},                               // the one-character CSI of C1
        {"\xc2\xa0", "\xc2\xa0"},                     // a no-break space is text
        {"\xff\xfe", "\\xff\\xfe"},                   // bytes that start no character
        {"\xc3", "\\xc3"},                            // a character cut short
        {"\xc0\xaf", "\\xc0\\xaf"},                   // an overlong form
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},          // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"}, // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Escaped(c.text), c.shown);
    }
}

} // namespace
} // namespace mirl
