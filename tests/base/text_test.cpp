#include "mirl/base/text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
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

TEST(Utf8Test, OnlyWellFormedCharactersAreValid) {
    const struct {
        std::string text;
        bool valid;
        std::size_t firstLength; ///< Utf8CharacterLength of the text
    } cases[] = {
        {"", true, 0},
        {std::string("a\0b", 3), true, 1},
        {"\x7f", true, 1},
        {"\xc2\x80", true, 2},         // U+0080, the first two-byte character
        {"\xdf\xbf", true, 2},         // U+07FF
        {"\xe0\xa0\x80", true, 3},     // U+0800
        {"\xef\xbf\xbd", true, 3},     // U+FFFD
        {"\xf0\x90\x80\x80", true, 4}, // U+10000
        {"\xf4\x8f\xbf\xbf", true, 4}, // U+10FFFF, the last
        {"caf\xc3\xa9", true, 1},
        {"\x80", false, 0},                 // a continuation byte alone
        {"1\x80\x80", false, 1},            // stray bytes after a digit
        {"\xc3", false, 0},                 // cut short
        {"\xe2\x82", false, 0},             // cut short
        {"\xc3(", false, 0},                // a lead byte before no continuation
        {"\xc0\xaf", false, 0},             // overlong
        {"\xe0\x9f\xbf", false, 0},         // overlong
        {"\xf0\x8f\xbf\xbf", false, 0},     // overlong
        {"\xed\xa0\x80", false, 0},         // a surrogate
        {"\xf4\x90\x80\x80", false, 0},     // beyond U+10FFFF
        {"\xf8\x88\x80\x80\x80", false, 0}, // five bytes
        {"\xff", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Escaped(c.text));
        EXPECT_EQ(IsValidUtf8(c.text), c.valid);
        EXPECT_EQ(Utf8CharacterLength(c.text), c.firstLength);
    }
}

TEST(ShortenedTest, CutsAfter60CharactersAsTheyAreShown) {
    std::string accents;
    for (int i = 0; i < 70; ++i)
        accents += "\xc3\xa9";
    const struct {
        const char* name;
        std::string text;
        std::string shortened;
        std::string shown; ///< what Shown gives: the shortened text, escaped
    } cases[] = {
        {"60 letters stay", std::string(60, 'a'), std::string(60, 'a'), std::string(60, 'a')},
        {"61 letters are cut", std::string(61, 'a'), std::string(60, 'a') + "...",
         std::string(60, 'a') + "..."},
        {"two-byte characters count one", accents, accents.substr(0, 120) + "...",
         accents.substr(0, 120) + "..."},
        {"100 KB of stray bytes, each shown as \\x80", std::string(100'000, '\x80'),
         std::string(15, '\x80') + "...",
         "\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80..."},
        {"15 stray bytes fill the line", std::string(15, '\x80'), std::string(15, '\x80'),
         "\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80"},
        {"escape characters, each shown as \\x1b", std::string(20, '\x1b'),
         std::string(15, '\x1b') + "...",
         "\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b..."},
        {"never inside an escape", std::string(58, 'a') + "\n\x80", std::string(58, 'a') + "\n...",
         std::string(58, 'a') + "\\n..."},
        {"C1 controls, each shown as \\u009b",
         "\xc2\x9b\xc2\x9b\xc2\x9b\xc2\x9b\xc2\x9b\xc2\x9b\xc2\x9b\xc2\x9b"
         "\xc2\x9b\xc2\x9b\xc2\x9b",
         "\xc2\x9b\xc2\x9b\xc2\x9b\xc2\x9b\xc2\x9b\xc2\x9b\xc2\x9b\xc2\x9b\xc2\x9b\xc2\x9b...",
         "\\u009b\\u009b\\u009b\\u009b\\u009b\\u009b\\u009b\\u009b\\u009b\\u009b..."},
        {"a name from a file with a control character and a line break",
         "a\x01"
         "b\nc",
         "a\x01"
         "b\nc",
         "a\\x01b\\nc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shortened(c.text), c.shortened);
        EXPECT_EQ(Shown(c.text), c.shown);
        EXPECT_LE(CharacterCount(Shown(c.text)), 63U);
        EXPECT_EQ(Quoted(c.text), "'" + c.shown + "'");
    }
}

/// The double a text reads back as, all of the text, or NaN with a failure when it is not one.
double ReadBack(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) {
        ADD_FAILURE() << "'" << text << "' is not one number";
        return std::numeric_limits<double>::quiet_NaN();
    }
    return value;
}

TEST(ShortestTextTest, NumbersAreTheShortestTextThatReadsBackExactly) {
    const struct {
        double value;
        std::string text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {100, "100"},
        {250, "250"},
        {0.1, "0.1"},
        {995.3, "995.3"},
        {1.0 / 3, "0.3333333333333333"},
        {1.7347234759768071e-17, "1.734723475976807e-17"},
        {1e21, "1e+21"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {-std::numeric_limits<double>::min(), "-2.2250738585072014e-308"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases) {
        const std::string text = ShortestText(c.value);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(ReadBack(text)),
                  std::bit_cast<std::uint64_t>(c.value))
            << text;
        std::string appended = "x=";
        AppendShortest(appended, c.value);
        EXPECT_EQ(appended, "x=" + c.text);
    }
    EXPECT_EQ(ShortestText(std::numeric_limits<double>::quiet_NaN()), "nan");
}

// The buffer form writes no further than the room it promises, whatever the double: the longest
// texts are negative, with 17 digits and a three-digit negative exponent.
TEST(ShortestTextTest, EveryDoubleFitsTheRoom) {
    const double longest[] = {-2.2250738585072014e-308, -1.0000000000000002e-300,
                              -1.7976931348623157e+308, -4.9406564584124654e-324,
                              -std::numeric_limits<double>::quiet_NaN()};
    for (const double value : longest) {
        char room[kShortestTextRoom + 8];
        std::fill(std::begin(room), std::end(room), '#');
        const char* end = AppendShortest(room, value);
        EXPECT_LE(end - room, static_cast<std::ptrdiff_t>(kShortestTextRoom));
        EXPECT_EQ(room[kShortestTextRoom], '#');
    }
    EXPECT_EQ(ShortestText(-2.2250738585072014e-308).size(), kShortestTextRoom);
}

} // namespace
} // namespace mirl
