#include "mirl/scenario/toml_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include <toml++/toml.h>

namespace mirl {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string FloatText(double value) {
    std::string text;
    AppendTomlFloat(text, value);
    return text;
}

/// The value of `x` in a TOML document "x = <value>", as toml++ reads it.
toml::table ReadBack(const std::string& value) {
    return toml::parse(std::string_view("x = " + value + "\n"), std::string_view("test"));
}

/// The key of the i-th value in a document of many.
std::string Key(std::size_t i) {
    std::string key = "x";
    key += std::to_string(i);
    return key;
}

struct FloatCase {
    double value;
    std::string_view text;
};

TEST(TomlTextTest, FloatsTakeTheShortestFormThatStaysAFloat) {
    const FloatCase cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0, "1.0"},
        {-100.0, "-100.0"},
        {123456789.0, "123456789.0"},
        {399.25, "399.25"},
        {0.1, "0.1"},
        {0.30000000000000004, "0.30000000000000004"},
        {1e16, "1e+16"},
        {1e21, "1e+21"},
        {1e-7, "1e-07"},
        {1e308, "1e+308"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {kInf, "inf"},
        {-kInf, "-inf"},
        {kNaN, "nan"},
    };
    for (const FloatCase& c : cases) {
        EXPECT_EQ(FloatText(c.value), c.text);
        // What is written is a TOML float, not an integer, and reads back as the same bits.
        const toml::table table = ReadBack(FloatText(c.value));
        ASSERT_TRUE(table["x"].is_floating_point()) << c.text;
        const double read = *table["x"].value<double>();
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(read));
        } else {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(c.value))
                << c.text;
        }
    }
}

TEST(TomlTextTest, AnyFiniteDoubleReadsBackAsTheSameBits) {
    // Random bit patterns cover every exponent; a third keep only the sign and fraction, so that
    // subnormal numbers are well represented too. One document holds a batch, as a file would.
    std::mt19937_64 random(20240521);
    for (int batch = 0; batch < 20; ++batch) {
        std::vector<double> values;
        std::string document;
        while (values.size() < 5000) {
            std::uint64_t bits = random();
            if (values.size() % 3 == 0) bits &= 0x800F'FFFF'FFFF'FFFFULL;
            const double value = std::bit_cast<double>(bits);
            if (!std::isfinite(value)) continue;
            document += Key(values.size()) + " = " + FloatText(value) + "\n";
            values.push_back(value);
        }
        const toml::table table = toml::parse(document, std::string_view("test"));
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::optional<double> read = table[Key(i)].value<double>();
            ASSERT_TRUE(read.has_value()) << FloatText(values[i]);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(values[i]))
                << FloatText(values[i]);
        }
    }
}

/// Every text a user could type, or a file could hold, that needs care in TOML.
std::vector<std::string> AwkwardTexts() {
    std::vector<std::string> texts = {
        "",
        "600",
        "say \"hi\"",
        "\"",
        "ends with a quote\"",
        "\"\"\" three quotes \"\"\"\"",
        "'''",
        "back\\slash\\",
        "\\n is no line break",
        "tab\there",
        "line\nbreak\n",
        "\n",
        "windows\r\nline\r\n",
        "line ending backslash \\\nnext",
        "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
        "del \x7F",
        std::string("nul \0 inside", 12),
    };
    std::string controls;
    for (char c = 1; c < 0x20; ++c)
        controls += c;
    texts.push_back(controls);
    return texts;
}

TEST(TomlTextTest, StringsReadBackAsWritten) {
    for (const std::string& text : AwkwardTexts()) {
        std::string oneLine;
        AppendTomlString(oneLine, text);
        EXPECT_EQ(oneLine.find('\n'), std::string::npos) << oneLine;
        EXPECT_EQ(ReadBack(oneLine)["x"].value<std::string>(), text) << oneLine;

        std::string lines;
        AppendTomlText(lines, text);
        EXPECT_EQ(ReadBack(lines)["x"].value<std::string>(), text) << lines;
    }
}

TEST(TomlTextTest, TextWithLineBreaksShowsThemAsLines) {
    std::string text;
    AppendTomlText(text, "first line\nsecond \"line\"\n");
    EXPECT_EQ(text, "\"\"\"\nfirst line\nsecond \\\"line\\\"\n\"\"\"");
    text.clear();
    AppendTomlText(text, "one line");
    EXPECT_EQ(text, "\"one line\"");
}

struct Utf8Case {
    std::string bytes;
    std::string readBack;
};

TEST(TomlTextTest, BytesThatAreNoUtf8BecomeReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD"; // U+FFFD
    const Utf8Case cases[] = {
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, // a valid 4-byte character
        {"\xED\x9F\xBF", "\xED\x9F\xBF"},         // U+D7FF, just below the surrogates
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"}, // U+10FFFF, the last character
        {"a\xFF"
         "b",
         "a" + r + "b"},                     // no UTF-8 byte at all
        {"\x80", r},                         // a stray continuation byte
        {"a\xC3", "a" + r},                  // cut short at the end
        {"\xE2\x82x", r + r + "x"},          // cut short before a letter
        {"\xC0\xAF", r + r},                 // an overlong '/'
        {"\xE0\x80\xAF", r + r + r},         // overlong in 3 bytes
        {"\xED\xA0\x80", r + r + r},         // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r}, // above U+10FFFF
        {"\xF5\x80\x80\x80", r + r + r + r},
    };
    for (const Utf8Case& c : cases) {
        std::string text;
        AppendTomlString(text, c.bytes);
        EXPECT_EQ(ReadBack(text)["x"].value<std::string>(), c.readBack) << text;
    }
}

} // namespace
} // namespace mirl
