/*
 * Feeds TOML texts to CheckTomlBounds and checks both of its limits, how deep keys and arrays may
 * nest and how many values a text may hold. The first test goes through Checked, which turns a
 * Status into one string, so accepted and refused texts share one table and one comparison. The
 * second calls CheckTomlBounds directly, since it needs a different bound for each text. Both pin
 * the line and column of the refusal as well as its message, so the scan has to stop at the first
 * token that goes too far.
 */
#include "mirl/scenario/toml_bounds.hpp"

#include <gtest/gtest.h>

#include <string>

namespace mirl {
namespace {

std::string Repeated(std::string_view text, std::size_t count) {
    std::string repeated;
    // Reserving the full size first lets the loop append up to 50,000 pieces without growing the
    // buffer again.
    repeated.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

/// `a.a.a...` of `parts` parts.
std::string DottedKey(std::size_t parts) {
    // The first part has no dot, so `parts` must be at least 1: parts - 1 is unsigned and would
    // wrap at 0. Part n starts at column 2n - 1 of the key, which puts the 65th at column 129.
    std::string key(1, 'a');
    key += Repeated(".a", parts - 1);
    return key;
}

std::string Checked(std::string_view text) {
    // Only `deepest` is set here; the bound on values keeps its default, so the long texts below
    // also rely on the nesting being refused first.
    const Status checked = CheckTomlBounds(text, TomlBounds{.deepest = 64});
    if (checked) return "";
    const Error& fault = checked.error();
    // Line and column count from 1, and a byte order mark takes no column.
    return std::to_string(fault.line) + ":" + std::to_string(fault.column) + ": " + fault.what;
}

// Keys, headers and arrays share one level count. In `x = [[[...` the key is level 1, so the 64th
// bracket is level 65 and is refused at column 4 + 64 = 68. An array of tables takes one level
// besides its parts: a header of 60 parts leaves room for 3 more under `[[...]]`, but for 4 under
// `[...]`. An inline table that would go too deep is refused at its opening brace, before any key
// in it.
TEST(TomlBoundsTest, RefusesNestingDeeperThanTheBoundWhereItGoesBeyond) {
    const struct {
        const char* name;
        std::string text;
        std::string fault; ///< "LINE:COLUMN: message", or empty when the text keeps its bounds
    } cases[] = {
        {"a key of 64 parts", DottedKey(64) + " = 1\n", ""},
        {"a key of 65 parts: the 65th is one too many", DottedKey(65) + " = 1\n",
         "1:129: keys nested deeper than 64"},
        {"a key of 50,000 parts", DottedKey(50'000) + " = 1\n",
         "1:129: keys nested deeper than 64"},
        {"a table header of 50,000 parts", "\n[" + DottedKey(50'000) + "]\nx = 1\n",
         "2:130: keys nested deeper than 64"},
        {"an array of tables of 50,000 parts", "[[" + DottedKey(50'000) + "]]\n",
         "1:129: keys nested deeper than 64"},
        {"spaces around the dots", "a . a\t. " + DottedKey(63) + " = 1\n",
         "1:133: keys nested deeper than 64"},
        {"quoted parts", "'a'.\"b\"." + DottedKey(62) + ".\"c\\\"d\".e = 1\n",
         "1:133: keys nested deeper than 64"},
        {"keys under a deep table header", "[" + DottedKey(60) + "]\n" + DottedKey(5) + " = 1\n",
         "2:9: keys nested deeper than 64"},
        {"keys under a deep array of tables",
         "[[" + DottedKey(60) + "]]\n" + DottedKey(4) + " = 1\n",
         "2:7: keys nested deeper than 64"},
        {"a table header resets the level",
         "[" + DottedKey(60) + "]\n[b]\n" + DottedKey(63) + " = 1\n", ""},
        {"arrays 63 deep", "x = " + Repeated("[", 63) + Repeated("]", 63) + "\n", ""},
        {"arrays 64 deep", "x = " + Repeated("[", 64) + Repeated("]", 64) + "\n",
         "1:68: arrays nested deeper than 64"},
        {"arrays 50,000 deep, never closed", "x = " + Repeated("[", 50'000),
         "1:68: arrays nested deeper than 64"},
        {"arrays over several lines with comments", "x = [ # a\n  1,\n  [\n" + Repeated("[\n", 70),
         "65:1: arrays nested deeper than 64"},
        {"inline tables 50,000 deep", "x = " + Repeated("{a=", 50'000),
         "1:194: keys nested deeper than 64"},
        {"dotted keys in inline tables", "x = {" + DottedKey(63) + " = {a = 1}}\n",
         "1:134: keys nested deeper than 64"},
        {"after an empty array and an empty table", "x = [[], {}, " + Repeated("[", 70),
         "1:76: arrays nested deeper than 64"},
        // Text that only looks nested.
        {"dots in a quoted key", "\"" + DottedKey(100) + "\" = 1\n", ""},
        {"dots in a literal key", "'" + DottedKey(100) + "' = 1\n", ""},
        {"brackets in a string", "x = \"" + Repeated("[{", 100) + "\"\n", ""},
        {"brackets in a literal string", "x = '" + Repeated("[{", 100) + "\\'\n", ""},
        {"brackets in a multi-line string", "x = \"\"\"\n" + Repeated("[\n", 100) + "\"\"\"\n", ""},
        {"an escaped quote in a string", "x = [\"\\\", " + Repeated("[", 100) + "\"]\n", ""},
        {"an escaped quote in a multi-line string",
         "x = [\"\"\"\\\"\"\", " + Repeated("[", 100) + "\"\"\"]\n", ""},
        {"brackets in a comment",
         "# " + Repeated("[", 100) + "\nx = 1 # " + Repeated("{", 100) + "\n", ""},
        {"floats and dates", "x = [1.5, 2e3, 1979-05-27 07:32:00.25Z, inf]\n", ""},
        {"the scenario's own nesting",
         "[[change]]\ntick = 1\ncontrol = \"Sw\"\ntext = \"2\"\n[run]\nvars = [\"Vm\"]\n", ""},
        // Strings that end as TOML ends them, with what follows still scanned.
        {"a multi-line string ending in quotes", "x = ['''a''''', " + Repeated("[", 70),
         "1:79: arrays nested deeper than 64"},
        {"a basic string ending in quotes", "x = [\"\"\"a\"\"\"\"\", " + Repeated("[", 70),
         "1:79: arrays nested deeper than 64"},
        {"an empty string", "x = [\"\", " + Repeated("[", 70),
         "1:72: arrays nested deeper than 64"},
        {"a byte order mark", "\xEF\xBB\xBF" + DottedKey(65) + " = 1\n",
         "1:129: keys nested deeper than 64"},
        {"columns count characters", "\"\xC3\xA9\xC3\xA9\"." + DottedKey(64) + " = 1\n",
         "1:132: keys nested deeper than 64"},
    };
    for (const auto& c : cases) {
        // The trace names the case in a failure, as texts of 50,000 parts tell little by
        // themselves.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Checked(c.text), c.fault);
    }
}

// A dotted key is one value however many parts it has, and an array or inline table given to a key
// is counted with that key. As an element it counts itself: `a = [1, [2, 3], 'x']` makes a, 1, the
// inner array, 2, 3 and 'x', so 6.
TEST(TomlBoundsTest, CountsEachKeyElementAndHeaderAsOneValue) {
    const struct {
        const char* name;
        std::string text;
        std::size_t values; ///< the values in the text: a bound of one fewer refuses it
        std::string place;  ///< where the last one stands
    } cases[] = {
        {"keys", "a = 1\nb.c = 'x'\n", 2, "2:1"},
        {"table headers", "[a]\nx = 1\n[[b]]\n[[b]]\n", 4, "4:1"},
        {"array elements", "a = [1, [2, 3], 'x']\n", 6, "1:17"},
        {"an empty array", "a = []\n", 1, "1:1"},
        {"inline tables", "a = {b = 1, c = {}}\nd = [{e = 2}]\n", 6, "2:7"},
        {"arrays over lines", "a = [\n  1, # one\n  2,\n]\n", 3, "3:3"},
        {"not in strings or comments", "a = '[1, 2]' # b = 3\n", 1, "1:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(CheckTomlBounds(c.text, TomlBounds{.mostValues = c.values}));
        // The two calls together fix the count exactly: the text passes at its own number and
        // fails at one fewer. `values` must be at least 1 for the subtraction; with 1 the bound
        // becomes 0, which refuses the first value.
        const Status checked = CheckTomlBounds(c.text, TomlBounds{.mostValues = c.values - 1});
        // Stops the test here when the text is accepted, because error() below needs a failed
        // Status.
        ASSERT_FALSE(checked);
        const Error& fault = checked.error();
        EXPECT_EQ(std::to_string(fault.line) + ":" + std::to_string(fault.column), c.place);
        EXPECT_EQ(fault.what, "more values than a scenario holds (at most " +
                                  std::to_string(c.values - 1) + ")");
    }
}

} // namespace
} // namespace mirl
