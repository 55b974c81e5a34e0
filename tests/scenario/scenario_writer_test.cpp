/*
 * Checks the text that the scenario writer produces, in part against exact expected files and in
 * part by parsing it again and comparing the fields. Parsed does the reading back for the round
 * trips, and Bits compares doubles by representation instead of by value. The tests cover layout,
 * hard numbers and strings, repeated variables, an end state that cannot be stored, and the bounds
 * beyond which ScenarioFileText returns an error instead of a text.
 */
#include "mirl/scenario/scenario_writer.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "mirl/scenario/scenario_parser.hpp"

namespace mirl {
namespace {

Scenario Parsed(const std::string& text) {
    Result<Scenario> result = ParseScenario(text, "written.toml");
    // On a parse error the whole text is printed with the message, since it exists only in memory.
    // The caller then goes on with an empty scenario.
    if (const Error* error = result ? nullptr : &result.error()) {
        ADD_FAILURE() << error->Text() << "\n" << text;
        return {};
    }
    return std::move(result).value();
}

// Comparing with == would treat 0.0 and -0.0 as equal and so miss a lost sign.
std::uint64_t Bits(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

TEST(ScenarioWriterTest, WritesANeatFileInTheProgramsOrder) {
    Scenario scenario;
    scenario.title = "Wage shock";
    scenario.description = "Raised at day 5.\nWatch Rw.";
    // Set in the opposite order to the expected file, where Sw comes first: controls are stored by
    // index, so the order of assignment leaves no trace.
    scenario.controls[Index(ControlId::SrefRw)] = "1000";
    scenario.controls[Index(ControlId::Sw)] = "200";
    scenario.start = {{&Market::Rw, 500}, {&Market::P, 0.1}};
    // Both changes are for the same tick, so their order in the list is the order in which they
    // apply and has to be kept in the file.
    scenario.changes = {{5001, ControlId::SrefRw, "2000"}, {5001, ControlId::SgainRm, "say \"x\""}};
    scenario.run.ticks = 15000;
    scenario.run.every = 250;
    scenario.run.vars = {{*FindVariable("Rw"), *FindVariable("days")}};
    EndState end;
    end.ticks = 15000;
    // One value for all variables but the first lets the loop below build the expected lines,
    // while the different first value shows that values are matched to the right names.
    end.values.fill(0.5);
    end.values[0] = 399.25; // Vm
    scenario.end = end;

    std::string expected = R"(title = "Wage shock"
description = """
Raised at day 5.
Watch Rw."""

[controls]
Sw      = "200"
SrefRw  = "1000"

[start]
Rw      = 500.0
P       = 0.1

[[change]]
tick    = 5001
control = "SrefRw"
text    = "2000"

[[change]]
tick    = 5001
control = "SgainRm"
text    = "say \"x\""

[run]
ticks = 15000
every = 250
vars  = ["Rw", "days"]

[end]
ticks   = 15000
Vm      = 399.25
)";
    // Starts at 1 because the raw string already ends with the line for Vm. Names are padded to
    // seven characters, so Rw becomes Rw and five spaces before the equals sign. A name longer
    // than seven would be cut by resize, so this holds only for names that fit.
    for (std::size_t i = 1; i < kMarketVariables.size(); ++i) {
        std::string name(kMarketVariables[i].name);
        name.resize(7, ' ');
        expected += name + " = 0.5\n";
    }
    EXPECT_EQ(FormatScenario(scenario), expected);
}

TEST(ScenarioWriterTest, AnEmptyScenarioIsAnEmptyFile) {
    EXPECT_EQ(FormatScenario(Scenario{}), "");
    // With changes alone, no other section heading appears and no blank line comes before the
    // first entry.
    Scenario onlyChanges;
    onlyChanges.changes = {{3, ControlId::Sw, "1"}};
    EXPECT_EQ(FormatScenario(onlyChanges),
              "[[change]]\ntick    = 3\ncontrol = \"Sw\"\ntext    = \"1\"\n");
}

/// Doubles that are hard to write so that they read back the same.
std::vector<double> ExtremeDoubles() {
    using Limits = std::numeric_limits<double>;
    return {
        0.0,
        -0.0,
        0.1,
        1.0,
        -1.0,
        1e16,
        1e21,
        1e308,
        -1e308,
        Limits::max(),
        -Limits::max(),
        Limits::min(),        // the least normal number
        Limits::denorm_min(), // the least subnormal
        -Limits::denorm_min(),
        2.2250738585072009e-308, // the greatest subnormal
        0.30000000000000004,     // 17 digits
        1.0000000000000002,      // 1 and one unit in the last place
        2.0 / 3.0,
        9007199254740993.0, // 2^53 + 1, rounded
        123456789.123456789,
    };
}

TEST(ScenarioWriterTest, EveryVariablesExtremeDoublesReadBackAsTheSameBits) {
    const std::vector<double> extremes = ExtremeDoubles();
    for (std::size_t shift = 0; shift < extremes.size(); ++shift) {
        // Each variable gets a different extreme in each round, and every one in turn.
        Scenario scenario;
        EndState end;
        end.ticks = 7;
        for (std::size_t i = 0; i < kMarketVariables.size(); ++i) {
            // Rotates the 20 extremes over the variables. In round 18, for instance, variable 3
            // takes index 21 % 20 = 1, which is -0.0. After all rounds each variable has had each
            // extreme.
            const double value = extremes[(i + shift) % extremes.size()];
            end.values[i] = value;
            // A start section takes only values that pass the check, while the end takes each of
            // these finite doubles, so the start list can be shorter than the variable table.
            if (CheckStartValue(kMarketVariables[i], value)) {
                scenario.start.push_back({kMarketVariables[i].member, value});
            }
        }
        scenario.end = end;

        const Scenario read = Parsed(FormatScenario(scenario));
        ASSERT_TRUE(read.end.has_value());
        for (std::size_t i = 0; i < kMarketVariables.size(); ++i) {
            EXPECT_EQ(Bits(read.end->values[i]), Bits(end.values[i]))
                << kMarketVariables[i].name << " = " << end.values[i];
        }
        // Must stop the test on a mismatch, because the loop below indexes both lists by the same
        // size.
        ASSERT_EQ(read.start.size(), scenario.start.size());
        for (std::size_t i = 0; i < scenario.start.size(); ++i) {
            EXPECT_EQ(read.start[i].member, scenario.start[i].member);
            EXPECT_EQ(Bits(read.start[i].value), Bits(scenario.start[i].value));
        }
    }
}

TEST(ScenarioWriterTest, TextsReadBackAsWritten) {
    // These texts are awkward for TOML: quotes, backslashes, control characters, multi-byte UTF-8
    // and both kinds of triple quote. The one with a NUL is given its length, since the
    // constructor would otherwise stop at the zero byte.
    const std::vector<std::string> texts = {
        "",
        "600",
        " 600 ",
        "a \"quoted\" text",
        "back\\slash",
        "two\nlines\n",
        "tab\tcr\r",
        "caf\xC3\xA9 \xF0\x9F\x98\x80",
        std::string("nul\0", 4),
        "'''\"\"\"",
    };
    for (const std::string& text : texts) {
        Scenario scenario;
        scenario.title = text;
        scenario.description = text;
        scenario.controls[Index(ControlId::SrefVm)] = text;
        scenario.changes = {{1, ControlId::SgainVm, text}};
        const Scenario read = Parsed(FormatScenario(scenario));
        EXPECT_EQ(read.title, text);
        EXPECT_EQ(read.description, text);
        // Controls are optional, and an absent one does not equal an empty string, so even the
        // empty text must be written out.
        EXPECT_EQ(read.controls[Index(ControlId::SrefVm)], text);
        ASSERT_EQ(read.changes.size(), 1U);
        EXPECT_EQ(read.changes[0].text, text);
    }
}

TEST(ScenarioWriterTest, AVariableSetTwiceIsWrittenOnceWithItsLastValue) {
    Scenario scenario;
    // TOML does not allow a key twice in one table, so writing both Vm entries would give a file
    // that cannot be read. The later value, 3, wins, as it does when the settings are applied in
    // order.
    scenario.start = {{&Market::Vm, 1}, {&Market::Rm, 2}, {&Market::Vm, 3}};
    EXPECT_EQ(FormatScenario(scenario), "[start]\nVm      = 3.0\nRm      = 2.0\n");
}

TEST(ScenarioWriterTest, AnEndThatIsNoNumberIsKeptAsAComment) {
    Scenario scenario;
    EndState end;
    end.ticks = 20;
    end.values[3] = std::numeric_limits<double>::infinity(); // Qm
    end.values[5] = std::numeric_limits<double>::quiet_NaN();
    scenario.end = end;
    const std::string text = FormatScenario(scenario);
    // Two values are not finite, yet the message names only Qm, the first of them. The comment is
    // the entire output, so it still parses, as a scenario without an end.
    EXPECT_EQ(text, "# The run ended after 20 ticks with Qm = inf, which a scenario cannot hold, "
                    "so no [end] is kept.\n");
    EXPECT_FALSE(Parsed(text).end.has_value());
}

// A file is written only when its reader takes it back: the most changes, and the most bytes.
TEST(ScenarioWriterTest, AFileTheReaderWouldRefuseIsNotMade) {
    struct Case {
        const char* what;
        std::size_t changes;
        std::size_t textLength;
        std::string error; ///< how the error ends; empty: the file is made and reads back
    };
    // The long cases stay far below the count bound, so only bytes decide: 400 texts of 32767
    // characters make 13106800 bytes, under the 16777216 of 16 MiB, and 600 make 19660200, over
    // it.
    const Case cases[] = {
        {"the most changes", kMostChanges, 1, ""},
        {"one change more", kMostChanges + 1, 1,
         "100001 changes, more than a scenario holds (at most 100000)"},
        {"long texts, some 13 MB", 400, 32767, ""},
        {"long texts, some 20 MB", 600, 32767,
         " bytes, more than a scenario file holds (at most 16 MiB)"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Scenario scenario;
        for (std::size_t change = 0; change < test.changes; ++change) {
            scenario.changes.push_back({static_cast<std::int64_t>(change + 1), ControlId::SrefVm,
                                        std::string(test.textLength, '5'), "Ana (plant)"});
        }
        const Result<std::string> text = ScenarioFileText(scenario);
        if (test.error.empty()) {
            ASSERT_TRUE(text) << text.error().Text();
            // For an accepted scenario, the checked function must give exactly the text of the
            // unchecked one.
            EXPECT_EQ(*text, FormatScenario(scenario));
            EXPECT_EQ(Parsed(*text).changes.size(), test.changes);
        } else {
            ASSERT_FALSE(text);
            // Only the ending is compared, which leaves the exact byte count in front of it open.
            EXPECT_TRUE(text.error().Text().ends_with(test.error)) << text.error().Text();
        }
    }
}

} // namespace
} // namespace mirl
