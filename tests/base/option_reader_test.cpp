// The one command-line reader: GNU long options read from a table of rows, --help and the
// completion listing printed from the same rows.
#include "mirl/base/option_reader.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirl/base/option_values.hpp"

namespace mirl {
namespace {

/// A table whose handlers write down what they were given: "name=value" for each option in turn,
/// "+argument" for a positional argument, "qt:argument" for a foreign one. Names share prefixes
/// so that abbreviations and ambiguity can be tried; --level may be given without its value, 5.
class Recorder {
public:
    // The handlers built here capture this, so a Recorder has to stay where it was constructed: a
    // copy's table would still write into the first object's list. The captured name is a view as
    // well, and stays valid because each name passed to note is a string literal.
    explicit Recorder(bool positional = false, bool foreign = false) {
        const auto note = [this](std::string_view name) {
            return [this, name](std::string_view value) -> Status {
                // The value "bad" stands for one that a handler refuses. It returns before the
                // push, so a refused value is not in the list, and it makes a plain Error, so a
                // test can tell it from the reader's own usage errors.
                if (value == "bad") return Error("bad value in --" + std::string(name));
                taken.push_back(std::string(name) + "=" + std::string(value));
                return {};
            };
        };
        table.usage = "Usage: test [OPTION]... FILE...\n";
        table.description = "Test the reader.\n\n";
        // The order of the rows matters to the tests: ambiguous names are listed in it, help and
        // completions are printed in it, and the completion test reaches rows by index. An empty
        // second field means the option takes no value, so its handler is given an empty string
        // and notes "gentle=". The last field of the level row is the value used when none is
        // given.
        table.sections.push_back({"Options:",
                                  {{"class", "ADDRESS", "where the class is", note("class")},
                                   {"class-code", "DIGITS", "its code", note("class-code")},
                                   {"count", "N", "how many", note("count")},
                                   {"gentle", {}, "wait, do not poll", note("gentle")},
                                   {"level", "N", "how loud", note("level"), {}, "5"}}});
        if (positional) {
            table.positional = {"FILE",
                                [this](std::string_view argument) -> Status {
                                    taken.push_back("+" + std::string(argument));
                                    return {};
                                },
                                "file:toml"};
        }
        if (foreign) {
            // The result is the number of arguments taken, counted from position at. Zero leaves
            // the argument to the reader's own rules, and two covers the option and its value, so
            // that reading goes on after both.
            table.foreign = [this](std::span<const std::string_view> arguments,
                                   std::size_t at) -> Result<std::size_t> {
                if (arguments[at] != "-platform") return std::size_t{0};
                // The end has to be tested before the element at + 1 is read. Error::Usage sets
                // the usage flag that a plain Error leaves unset.
                if (at + 1 == arguments.size()) return Error::Usage("-platform needs a name");
                taken.push_back("qt:" + std::string(arguments[at + 1]));
                return std::size_t{2};
            };
        }
    }

    Result<OptionAction> Read(const std::vector<std::string_view>& arguments) {
        return ReadOptions(table, arguments);
    }

    // Public, so that a test can change columns, rows and commands before it reads or prints.
    OptionTable table;
    // One list for the three kinds of handler, so its order shows how options, positional and
    // foreign arguments were interleaved.
    std::vector<std::string> taken;
};

TEST(OptionReaderTest, ValuesAttachedOrSeparateNamesWholeOrAbbreviated) {
    using Taken = std::vector<std::string>;
    // The whole command line is matched, not just the first argument. "--co" fits count alone,
    // since class and class-code part from it at the second letter. An option that requires a
    // value takes the next argument even if it starts with dashes, while "--count=" already has
    // its value, the empty one, and so leaves "--gentle" to be read as an option.
    const struct {
        std::vector<std::string_view> arguments;
        Taken taken;
    } cases[] = {
        {{}, {}},
        {{"--count=3"}, {"count=3"}},
        {{"--count", "3"}, {"count=3"}},
        {{"--co", "3"}, {"count=3"}},
        {{"--class", "a:1"}, {"class=a:1"}},               // a whole name beats a longer one
        {{"--class-", "7"}, {"class-code=7"}},             // a prefix of one name only
        {{"--count", "--gentle"}, {"count=--gentle"}},     // the next argument, whatever it is
        {{"--count=", "--gentle"}, {"count=", "gentle="}}, // an empty value
        {{"--count=a=b", "--g"}, {"count=a=b", "gentle="}},
        {{"--gentle", "--"}, {"gentle="}},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, because taken only grows.
        Recorder recorder;
        const Result<OptionAction> action = recorder.Read(c.arguments);
        // The first case has no arguments, so the message prints the whole vector; front() would
        // be undefined on it.
        const std::string shown = testing::PrintToString(c.arguments);
        // An assertion that ends the test, because the next line dereferences the result.
        ASSERT_TRUE(action) << shown << ": " << action.error().Text();
        EXPECT_EQ(*action, OptionAction::Run) << shown;
        EXPECT_EQ(recorder.taken, c.taken) << shown;
    }
}

TEST(OptionReaderTest, AnOptionalValueIsTakenOnlyWhereItCanBeNothingElse) {
    using Taken = std::vector<std::string>;
    // A separate argument becomes the optional value if it doesn't start with a dash and the
    // command takes no positional arguments. So "--level 2" gives level=2 without positional
    // arguments, but "--level a.toml" with them gives level=5 and then the file. With positional
    // arguments a value has to be attached, as in "--level=2".
    const struct {
        std::vector<std::string_view> arguments;
        bool positional; ///< the command takes positional arguments
        Taken taken;
    } cases[] = {
        {{"--level"}, false, {"level=5"}},
        {{"--level=2"}, false, {"level=2"}},
        {{"--level="}, false, {"level="}}, // an empty value given is not the value left out
        {{"--level", "2"}, false, {"level=2"}},
        {{"--level", "--gentle"}, false, {"level=5", "gentle="}},
        {{"--count", "1", "--level"}, false, {"count=1", "level=5"}},
        {{"--level", "--"}, false, {"level=5"}},
        {{"--lev"}, false, {"level=5"}},
        {{"--le", "3"}, false, {"level=3"}},
        {{"--lev=a=b"}, false, {"level=a=b"}},
        {{"--level", "a.toml"}, true, {"level=5", "+a.toml"}},
        {{"a.toml", "--level=2", "b.toml"}, true, {"+a.toml", "level=2", "+b.toml"}},
        {{"--level", "--", "-x"}, true, {"level=5", "+-x"}},
    };
    for (const auto& c : cases) {
        Recorder recorder(c.positional);
        const Result<OptionAction> action = recorder.Read(c.arguments);
        const std::string shown = testing::PrintToString(c.arguments);
        ASSERT_TRUE(action) << shown << ": " << action.error().Text();
        EXPECT_EQ(recorder.taken, c.taken) << shown;
    }
    // A foreign option after it is not its value.
    Recorder foreign(false, true);
    // The dash of "-platform" ends the optional value, so level gets 5. The foreign handler then
    // takes the last two arguments together.
    ASSERT_TRUE(foreign.Read({"--level", "-platform", "xcb"}));
    EXPECT_EQ(foreign.taken, (Taken{"level=5", "qt:xcb"}));
}

TEST(OptionReaderTest, AMalformedCommandLineIsAUsageErrorAndAHandlersIsNot) {
    // Kept in a named string because the cases hold only views of their arguments. It is 102
    // characters long with its dashes, which count towards the limit of 60: two dashes and 58
    // letters are left.
    const std::string longOption = "--" + std::string(100, 'x');
    const struct {
        std::vector<std::string_view> arguments;
        std::string message;
        // True for what the reader itself refuses, false where the message comes from a row's
        // handler.
        bool usage;
    } cases[] = {
        {{"--bogus"}, "unrecognized option '--bogus'", true},
        {{"--bogus=3"}, "unrecognized option '--bogus=3'", true},
        {{"-c"}, "unrecognized option '-c'", true},
        {{"--c"},
         "option '--c' is ambiguous; possibilities: '--class' '--class-code' '--count'",
         true},
        {{"--cl=x"}, "option '--cl=x' is ambiguous; possibilities: '--class' '--class-code'", true},
        {{"--count"}, "option '--count' requires an argument", true},
        {{"--gentle=yes"}, "option '--gentle' doesn't allow an argument", true},
        {{"--help=me"}, "option '--help' doesn't allow an argument", true},
        {{"file.toml"}, "unexpected argument 'file.toml'", true},
        {{"-"}, "unexpected argument '-'", true},
        {{"--", "--"}, "unexpected argument '--'", true},
        {{"--", "--count=3"}, "unexpected argument '--count=3'", true},
        {{"--count", "bad"}, "bad value in --count", false},
        // After an option whose value may be left out, a dash starts an option still, and the
        // end of the options ends its value too.
        {{"--level", "-1"}, "unrecognized option '-1'", true},
        {{"--level", "-"}, "unexpected argument '-'", true},
        {{"--level", "--", "2"}, "unexpected argument '2'", true},
        {{"--level", "bad"}, "bad value in --level", false},
        // An argument echoed is cut after 60 characters as it would be shown.
        {{longOption}, "unrecognized option '--" + std::string(58, 'x') + "...'", true},
        // Hidden: only by its whole name.
        {{"--list-comp"}, "unrecognized option '--list-comp'", true},
        {{"--list-completions=x"}, "unrecognized option '--list-completions=x'", true},
    };
    for (const auto& c : cases) {
        // Needs at least one argument in each case. For a name shorter than 20 characters substr
        // gives what there is, and the long one doesn't flood the failure message.
        const std::string shown(c.arguments.front().substr(0, 20));
        Recorder recorder;
        const Result<OptionAction> action = recorder.Read(c.arguments);
        // Has to hold before error() is read below.
        ASSERT_FALSE(action) << shown;
        EXPECT_EQ(action.error().Text(), c.message) << shown;
        EXPECT_EQ(action.error().usage, c.usage) << shown;
    }
}

TEST(OptionReaderTest, HelpVersionAndCompletionsActWhenReached) {
    // Reading stops at the first of these options, so what follows is not checked: neither the
    // unknown "--bogus" nor the "--count" without its value makes an error. Handlers of options
    // that came earlier have already run, hence count=1. "--h" and "--vers" work because these
    // built-in names can be abbreviated like those of the rows.
    const struct {
        std::vector<std::string_view> arguments;
        OptionAction action;
        std::vector<std::string> taken;
    } cases[] = {
        {{"--help"}, OptionAction::ShowHelp, {}},
        {{"--h"}, OptionAction::ShowHelp, {}},
        {{"--vers"}, OptionAction::ShowVersion, {}},
        {{"--count", "1", "--help", "--bogus"}, OptionAction::ShowHelp, {"count=1"}},
        {{"--version", "--help"}, OptionAction::ShowVersion, {}},
        {{"--list-completions", "--count"}, OptionAction::ShowCompletions, {}},
    };
    for (const auto& c : cases) {
        Recorder recorder;
        const Result<OptionAction> action = recorder.Read(c.arguments);
        ASSERT_TRUE(action) << c.arguments.front();
        EXPECT_EQ(*action, c.action) << c.arguments.front();
        EXPECT_EQ(recorder.taken, c.taken) << c.arguments.front();
    }
    // An error before them counts first.
    Recorder recorder;
    // The arguments are read from left to right, so the unknown option ends the reading before
    // "--help" is reached.
    EXPECT_FALSE(recorder.Read({"--bogus", "--help"}));
}

// Each text is made only when its action asks for it; a run shows none.
TEST(OptionReaderTest, TheTextInsteadOfARunIsTheOneAskedFor) {
    // Static, so that the lambdas below can use it without a capture.
    static std::vector<std::string> made;
    // emplace_back returns a reference to the new element, but a lambda without a declared return
    // type returns a copy, so clearing the list later leaves no text dangling.
    const CommandTexts texts{
        [] { return made.emplace_back("help"); },
        [] { return made.emplace_back("version"); },
        [] { return made.emplace_back("completions"); },
    };
    const struct {
        OptionAction action;
        std::optional<std::string> text;
    } cases[] = {
        {OptionAction::Run, std::nullopt},
        {OptionAction::ShowHelp, "help"},
        {OptionAction::ShowVersion, "version"},
        {OptionAction::ShowCompletions, "completions"},
    };
    for (const auto& c : cases) {
        // The list outlives each case and has to be emptied for the count below to mean one call.
        made.clear();
        EXPECT_EQ(TextInsteadOfRun(c.action, texts), c.text);
        // One entry shows that just the text asked for was made, and none that a plain run made
        // nothing. The check must come after the call above.
        EXPECT_EQ(made.size(), c.text ? 1u : 0u);
    }
}

TEST(OptionReaderTest, PositionalArgumentsStandAnywhereAndAllAfterTheEnd) {
    Recorder recorder(true);
    // A lone "-" is a positional argument here, not an option. The "--" is consumed without being
    // recorded, and after it "--gentle" and "-x" reach the positional handler unchanged.
    const Result<OptionAction> action =
        recorder.Read({"a.toml", "--count", "2", "b.toml", "-", "--", "--gentle", "-x"});
    ASSERT_TRUE(action) << action.error().Text();
    EXPECT_EQ(recorder.taken, (std::vector<std::string>{"+a.toml", "count=2", "+b.toml", "+-",
                                                        "+--gentle", "+-x"}));
    // Without the end of the options a dash still starts an option.
    Recorder other(true);
    EXPECT_EQ(other.Read({"a.toml", "-x"}).error().Text(), "unrecognized option '-x'");
}

TEST(OptionReaderTest, ForeignOptionsAreAskedFirstUpToTheEndOfTheOptions) {
    Recorder recorder(false, true);
    // The table has no row for "-platform", which the reader would otherwise refuse as
    // unrecognized. The handler's answer of two makes it continue at "--gentle".
    const Result<OptionAction> action = recorder.Read({"-platform", "xcb", "--gentle"});
    ASSERT_TRUE(action) << action.error().Text();
    EXPECT_EQ(recorder.taken, (std::vector<std::string>{"qt:xcb", "gentle="}));

    Recorder missing(false, true);
    // The option is the last argument, so the handler returns its own error, which comes through
    // with text and usage flag unchanged.
    const Result<OptionAction> refused = missing.Read({"--gentle", "-platform"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().Text(), "-platform needs a name");
    EXPECT_TRUE(refused.error().usage);

    Recorder ended(false, true);
    // After "--" the foreign handler is no longer asked, and as this table takes no positional
    // arguments the name is refused.
    EXPECT_EQ(ended.Read({"--", "-platform", "xcb"}).error().Text(),
              "unexpected argument '-platform'");
}

TEST(OptionReaderTest, TheHelpIsMadeFromTheRows) {
    Recorder recorder;
    recorder.table.helpColumn = 20;
    // A line may fill the width exactly: "output version information and" has 30 characters and
    // starts after 20 columns, which makes 50.
    recorder.table.width = 50;
    // The handlers can be empty because the rows are only printed here. The "quiet" row has no
    // help text, and its line must end right after the name, without padding.
    recorder.table.sections.push_back(
        {"More:",
         {{"table",
           "KIND",
           "one of\n  first   the first one, and a longer text that wraps\n  second  the other",
           {}},
          {"a-rather-long-name", "VALUE", "beside nothing", {}},
          {"quiet", {}, "", {}}}});
    recorder.table.epilogue = "\nThe end.\n";
    // A name that reaches the help's column puts its help on the next line; a paragraph that
    // starts with spaces is a table whose text goes on under its second column.
    EXPECT_EQ(OptionHelp(recorder.table), "Usage: test [OPTION]... FILE...\n"
                                          "Test the reader.\n"
                                          "\n"
                                          "Options:\n"
                                          "      --class=ADDRESS\n"
                                          "                    where the class is\n"
                                          "      --class-code=DIGITS\n"
                                          "                    its code\n"
                                          "      --count=N     how many\n"
                                          "      --gentle      wait, do not poll\n"
                                          "      --level[=N]   how loud\n"
                                          "More:\n"
                                          "      --table=KIND  one of\n"
                                          "                        first   the first one, and\n"
                                          "                                a longer text that\n"
                                          "                                wraps\n"
                                          "                        second  the other\n"
                                          "      --a-rather-long-name=VALUE\n"
                                          "                    beside nothing\n"
                                          "      --quiet\n"
                                          "      --help        display this help and exit\n"
                                          "      --version     output version information and\n"
                                          "                      exit\n"
                                          "\n"
                                          "The end.\n");
}

// With a help column of 10, "--a" after its indent ends at 9 and keeps its help beside it. The
// first line then takes 10 + 15 = 25 of 26 columns; counted in bytes it would be 30. Lines that go
// on are indented by two more, so "three four." ends at 23, and two spaces with "Five" would reach
// 29. At such a break the two spaces are dropped.
TEST(OptionReaderTest, AHelpTextKeepsTwoSpacesAfterASentenceAndCountsCharacters) {
    OptionTable table;
    table.helpColumn = 10;
    table.width = 26;
    // Each "\xc3\xa9" is one character of two bytes: counted as bytes, the word would not fit.
    table.sections.push_back(
        {"",
         {{"a", {}, "One.  Two \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 three four.  Five", {}}}});
    const std::string help = OptionHelp(table);
    // Cuts off the built-in rows, which follow those of the table. If "--help" were not found,
    // substr would keep the whole text and the comparison would fail.
    EXPECT_EQ(help.substr(0, help.find("      --help")),
              "      --a One.  Two \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\n"
              "            three four.\n"
              "            Five\n");
}

TEST(OptionReaderTest, TheCompletionListingNamesEveryRowButTheHiddenOne) {
    Recorder recorder(true);
    // Indexes into the rows made by Recorder: 0 is class and 4 is level. Rows whose complete field
    // stays empty end after the value's name.
    recorder.table.sections.front().rows[0].complete = "folder";
    recorder.table.sections.front().rows[4].complete = "choice:1,5,9";
    recorder.table.commands = {"sweep", "compare"};
    static constexpr std::string_view kWords[] = {"SgainVm", "SrefVm"};
    recorder.table.words = {{"control", kWords}};
    // The order is fixed: options by row, the built-in help and version, the positional argument,
    // commands, then one line for each word. Brackets mark a value that may be left out.
    EXPECT_EQ(OptionCompletions(recorder.table), "option --class ADDRESS folder\n"
                                                 "option --class-code DIGITS\n"
                                                 "option --count N\n"
                                                 "option --gentle\n"
                                                 "option --level [N] choice:1,5,9\n"
                                                 "option --help\n"
                                                 "option --version\n"
                                                 "positional FILE file:toml\n"
                                                 "command sweep\n"
                                                 "command compare\n"
                                                 "word control SgainVm\n"
                                                 "word control SrefVm\n");
}

TEST(OptionValuesTest, ListsAreSplitAtEveryComma) {
    using Items = std::vector<std::string_view>;
    // There is one item more than there are commas, so empty items are kept: "Vm,,P," has three
    // commas and gives four items, and an empty text gives one empty item rather than none.
    EXPECT_EQ(SplitList("Vm,P,Rm"), (Items{"Vm", "P", "Rm"}));
    EXPECT_EQ(SplitList("Vm"), (Items{"Vm"}));
    EXPECT_EQ(SplitList(""), (Items{""}));
    EXPECT_EQ(SplitList("Vm,,P,"), (Items{"Vm", "", "P", ""}));
}

TEST(OptionValuesTest, AnEchoShowsTheOptionAndItsValueShortened) {
    EXPECT_EQ(Echo("set", "Rm=1x"), "--set Rm=1x");
    // The limit of 60 applies to the value alone: "--vars " is not counted, and 60 of the 70
    // letters stay before the dots.
    EXPECT_EQ(Echo("vars", std::string(70, 'V')), "--vars " + std::string(60, 'V') + "...");
}

} // namespace
} // namespace mirl
