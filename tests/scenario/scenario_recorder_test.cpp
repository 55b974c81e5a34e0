/*
 * Records scenarios to real files through ScenarioRecorder and reads them back with the scenario
 * reader, so that writer and reader are checked against each other. A recording goes through
 * Start, which writes the head, then RecordChange for each edit, then Finish, which adds the end
 * state. Opening supplies the starting scenario, StartedMarket turns it into a model to compare
 * with, and ReadBack parses the file. The remaining tests stop that sequence at different points:
 * no Finish, a target that cannot be written, a change cut short, and a file that reaches its size
 * or count bound.
 */
#include "mirl/scenario/scenario_recorder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "file_size_limit.hpp"
#include "mirl/model/market_variables.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/model/value_rule.hpp"
#include "mirl/scenario/scenario_parser.hpp"
#include "mirl/scenario/scenario_writer.hpp"
#include "temporary_directory.hpp"

namespace mirl {
namespace {

using test::FileSizeLimit;
using test::ReadFile;
using test::TemporaryDirectory;
using test::WriteFile;

/// What the window knows at start: a title, every control's text, a variable set.
Scenario Opening() {
    Scenario opening;
    opening.title = "Recorded";
    for (const ParameterControl& control : kControls) {
        // Gives each control in the table a text, which StartedMarket relies on when it
        // dereferences the optional texts unchecked.
        opening.controls[Index(control.id)] = std::to_string(control.defaultValue);
    }
    opening.controls[Index(ControlId::SrefVm)] = "700";
    opening.start = {{&Market::Rm, 250}};
    return opening;
}

Market StartedMarket(const Scenario& opening) {
    Market market;
    market.InitModel([&](ControlId id) {
        // The control's minimum goes along as the second argument of ValueOf, just as when a
        // change is applied later, so start texts and changed texts are read by one rule.
        return ValueOf(*opening.controls[Index(id)], ControlOf(id).minValue);
    });
    // Start values go in after InitModel and in list order, so a variable listed twice would end
    // with its later value.
    for (const VariableSetting& setting : opening.start)
        market.*setting.member = setting.value;
    return market;
}

Scenario ReadBack(const std::string& path) {
    Result<Scenario> result = ReadScenarioFile(path);
    // The error is only touched when the result holds none of a scenario. A failure is reported
    // with ADD_FAILURE because ASSERT macros need a function returning void; the test then goes on
    // with an empty scenario.
    if (const Error* error = result ? nullptr : &result.error()) {
        ADD_FAILURE() << error->Text();
        return {};
    }
    return std::move(result).value();
}

TEST(ScenarioRecorderTest, RecordsTheStartEachChangeAndTheEnd) {
    TemporaryDirectory directory;
    const std::string path = directory.File("run.toml");
    const Scenario opening = Opening();
    Market market = StartedMarket(opening);

    ScenarioRecorder recorder;
    const Status started = recorder.Start(path, opening);
    ASSERT_TRUE(started) << started.error().Text();
    EXPECT_TRUE(recorder.recording());
    // The head must already be in the file when Start returns, not held back until the first
    // change or Finish.
    EXPECT_EQ(ReadFile(path), FormatScenarioHead(opening));

    // Changes as the window makes them: before the first tick, during the run, two at once,
    // and one once the last tick has run.
    const std::vector<ScheduledChange> changes = {
        {1, ControlId::SgainVm, "10"},
        {31, ControlId::SrefVm, "900"},
        {31, ControlId::Sw, "abc"},
        {51, ControlId::SrefRk, ""},
        {51, ControlId::SrefRk, "7", "Zo\u00e9 (capital-income consumer)"},
    };
    std::int64_t ticks = 0;
    for (const ScheduledChange& change : changes) {
        // A change for tick t takes effect before that tick runs, so t - 1 ticks must be done
        // first. For tick 31 the loop stops at 30, and RecordChange(30, ...) has to come back as
        // tick 31. The second change at 31 runs no further tick.
        for (; ticks < change.tick - 1; ++ticks)
            market.Tick();
        // The model gets the same change as the recorder, otherwise its final state could not be
        // compared with the recorded end.
        ApplyControlValue(market, change.control,
                          ValueOf(change.text, ControlOf(change.control).minValue));
        ASSERT_TRUE(recorder.RecordChange(ticks, change.control, change.text, change.by));
    }
    ASSERT_TRUE(recorder.Finish(ticks, market)) << recorder.error();
    EXPECT_FALSE(recorder.recording());

    const Scenario read = ReadBack(path);
    EXPECT_EQ(read.title, opening.title);
    EXPECT_EQ(read.controls, opening.controls);
    EXPECT_EQ(read.start, opening.start);
    // Compares order as well as content: two changes share tick 31 and two share tick 51, and an
    // empty text and a name in the last field must survive too.
    EXPECT_EQ(read.changes, changes);
    ASSERT_TRUE(read.end.has_value());
    // The last change is for tick 51, so 50 ticks were run.
    EXPECT_EQ(read.end->ticks, 50);
    // The values are compared exactly, without a tolerance, so the file has to carry each double
    // in full.
    EXPECT_EQ(read.end->values, EndState::Of(market, 50).values);
}

TEST(ScenarioRecorderTest, ARecordingCutAfterAnyChangeStillReads) {
    TemporaryDirectory directory;
    const std::string path = directory.File("cut.toml");
    ScenarioRecorder recorder;
    const Status started = recorder.Start(path, Opening());
    ASSERT_TRUE(started) << started.error().Text();
    EXPECT_TRUE(ReadBack(path).changes.empty());

    // The file as a killed program would leave it: no end, each change whole.
    for (std::int64_t done = 0; done < 5; ++done) {
        // Writes changes for ticks 1, 11, 21, 31 and 41. The file is read after each one while the
        // recorder is still open, so a change must have reached the file by the time RecordChange
        // returns.
        ASSERT_TRUE(recorder.RecordChange(done * 10, ControlId::SrefVm, std::to_string(done)));
        const Scenario read = ReadBack(path);
        ASSERT_EQ(read.changes.size(), static_cast<std::size_t>(done + 1));
        EXPECT_EQ(read.changes.back(),
                  (ScheduledChange{done * 10 + 1, ControlId::SrefVm, std::to_string(done)}));
        EXPECT_FALSE(read.end.has_value());
    }
}

// The recording takes the place of its file as every output of the programs does; a link that
// dangles, say, stays a link to the recording.
TEST(ScenarioRecorderTest, RecordsThroughADanglingLinkKeepingTheLink) {
    TemporaryDirectory directory;
    const std::string link = directory.File("link.toml");
    // The target is relative, so it resolves beside the link, and made.toml does not exist yet.
    ASSERT_EQ(symlink("made.toml", link.c_str()), 0);
    ScenarioRecorder recorder;
    const Status started = recorder.Start(link, Opening());
    ASSERT_TRUE(started) << started.error().Text();
    ASSERT_TRUE(recorder.RecordChange(0, ControlId::Sw, "1"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // Reads by the target's own name, which shows that the recording landed there and not in place
    // of the link.
    EXPECT_EQ(ReadBack(directory.File("made.toml")).changes.size(), 1U);
    // Only the link and its target may be left, with no temporary file beside them.
    EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"link.toml", "made.toml"}));
}

TEST(ScenarioRecorderTest, AFileThatCannotBeWrittenFailsBeforeAnythingStarts) {
    TemporaryDirectory directory;
    const std::string path = directory.File("keep.toml");
    WriteFile(path, "precious\n");
    struct Case {
        std::string path;
        std::string error;
    };
    // The two cases fail at different stages: a missing folder cannot hold a file at all, while
    // /dev/full can be opened but refuses the data written to it.
    const Case cases[] = {
        {directory.File("no/such/folder.toml"),
         "cannot write '" + directory.File("no/such/folder.toml") + "': No such file or directory"},
        {"/dev/full", "cannot write '/dev/full': No space left on device"},
    };
    for (const Case& c : cases) {
        ScenarioRecorder recorder;
        const Status started = recorder.Start(c.path, Opening());
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error().Text(), c.error);
        EXPECT_FALSE(recorder.recording());
        // After a failed Start the recorder refuses changes by returning false.
        EXPECT_FALSE(recorder.RecordChange(0, ControlId::Sw, "1"));
    }
    {
        // The head cannot be written in full: the old file stays, and no temporary file.
        const FileSizeLimit limit(10);
        // Declared after the limit, so it is destroyed first and its cleanup also runs with the
        // limit in force.
        ScenarioRecorder recorder;
        const Status started = recorder.Start(path, Opening());
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error().Text(), "cannot write '" + path + "': File too large");
    }
    // Checked once the limit's scope has ended. The earlier content must be untouched although
    // Start was asked to record to this very path.
    EXPECT_EQ(ReadFile(path), "precious\n");
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"keep.toml"});
}

TEST(ScenarioRecorderTest, AChangeThatCannotBeWrittenWholeIsCutOffAndStopsTheRecording) {
    TemporaryDirectory directory;
    const std::string path = directory.File("full.toml");
    ScenarioRecorder recorder;
    const Status started = recorder.Start(path, Opening());
    ASSERT_TRUE(started) << started.error().Text();
    ASSERT_TRUE(recorder.RecordChange(3, ControlId::SrefVm, "800"));
    const std::string before = ReadFile(path);
    {
        // Room for part of the next change only.
        const FileSizeLimit limit(before.size() + 40);
        // The text alone is 1000 characters against 40 bytes of room, so the change cannot fit
        // whole.
        EXPECT_FALSE(recorder.RecordChange(4, ControlId::SrefRk, std::string(1000, '7')));
    }
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(recorder.error(), "cannot write '" + path + "': File too large");
    // Equality with the earlier snapshot means that no part of the failed change remains, which
    // would otherwise make the file unreadable.
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(ReadBack(path).changes.size(), 1U);
    // Nothing more is written once the recording has stopped.
    EXPECT_FALSE(recorder.RecordChange(5, ControlId::Sw, "1"));
    // Finish is refused as well, so a stopped recording stays without an end, like one that was
    // cut off.
    EXPECT_FALSE(recorder.Finish(5, Market{}));
    EXPECT_EQ(ReadFile(path), before);
}

// A file holds what its reader takes back, whichever bound a session reaches first: the change
// that would pass it is not written, and the file ends before it, whole, with the longest end
// there is.
TEST(ScenarioRecorderTest, AFullFileEndsBeforeTheChangeThatDoesNotFitAndReadsBack) {
    struct Case {
        const char* bound;
        std::string text;
    };
    // One-character texts reach the bound of 100000 changes first. With 32767 characters each, 16
    // MiB (16777216 bytes) holds no more than 512 texts even before the other fields are counted,
    // so the byte bound comes first.
    const Case cases[] = {
        {"changes", "7"},
        {"bytes", std::string(32767, '7')}, // as long as an edit without a limit takes
    };
    // This value needs a sign, 17 digits and a three-digit exponent, 24 characters in all. Given
    // to each variable, it makes the end section as long as it can get, so the recorder must have
    // kept enough room for it.
    Market longestEnd;
    for (const MarketVariable& variable : kMarketVariables)
        longestEnd.*variable.member = -2.2250738585072014e-308;

    for (const Case& test : cases) {
        SCOPED_TRACE(test.bound);
        TemporaryDirectory directory;
        const std::string path = directory.File("class.toml");
        ScenarioRecorder recorder;
        const Status started = recorder.Start(path, Opening());
        ASSERT_TRUE(started) << started.error().Text();

        std::int64_t ticks = 0;
        while (recorder.RecordChange(ticks, ControlId::SrefVm, test.text, "Ana (plant)"))
            ticks += 3;
        // The tick count grows by 3 only after an accepted change, so dividing by 3 gives the
        // number written: 300000 ticks would mean 100000 changes.
        const auto written = static_cast<std::size_t>(ticks / 3);
        EXPECT_TRUE(recorder.full());
        EXPECT_TRUE(recorder.recording()) << "open for its end";
        EXPECT_EQ(recorder.error(), "'" + path +
                                        "' is full: a scenario file holds at most 100000 "
                                        "changes in 16 MiB");
        if (test.text.size() == 1) {
            EXPECT_EQ(written, kMostChanges);
        } else {
            EXPECT_LT(written, kMostChanges);
        }
        const std::string before = ReadFile(path);
        // A much shorter change is tried on purpose: being full does not depend on whether the
        // next change would fit.
        EXPECT_FALSE(recorder.RecordChange(ticks, ControlId::Sw, "1")) << "full stays full";
        EXPECT_EQ(ReadFile(path), before);

        // Being full refuses changes but not the end, so Finish must succeed although error()
        // already has a text.
        ASSERT_TRUE(recorder.Finish(ticks, longestEnd)) << recorder.error();
        EXPECT_LE(std::filesystem::file_size(path), kLargestScenarioFile);
        const Scenario read = ReadBack(path);
        EXPECT_EQ(read.changes.size(), written);
        ASSERT_TRUE(read.end.has_value());
        EXPECT_EQ(read.end->ticks, ticks);
        EXPECT_EQ(read.end->values, EndState::Of(longestEnd, ticks).values);
    }
}

TEST(ScenarioRecorderTest, WritesInPlaceToWhatIsNoRegularFile) {
    ScenarioRecorder recorder;
    // A device cannot be swapped for a new file as a regular file can, so it is written directly.
    // What it receives is discarded, which leaves only the returned results to check.
    const Status started = recorder.Start("/dev/null", Opening());
    ASSERT_TRUE(started) << started.error().Text();
    EXPECT_TRUE(recorder.RecordChange(0, ControlId::Sw, "1"));
    EXPECT_TRUE(recorder.Finish(1, Market{})) << recorder.error();
}

} // namespace
} // namespace mirl
