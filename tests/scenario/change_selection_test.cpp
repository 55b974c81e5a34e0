// Changes taken out of a scenario by their ticks and control; a recording that loses one keeps
// its length but not its end.
#include "mirl/scenario/change_selection.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace mirl {
namespace {

TEST(DropChanges, TakesTheChangesPickedOut) {
    // Tick 12 has changes of two controls, so the cases can tell a choice by tick from one by
    // control.
    const std::vector<ScheduledChange> changes{
        {10, ControlId::Sw, "2"},   {12, ControlId::Sw, "25"},      {12, ControlId::SEp, "300"},
        {14, ControlId::Sw, "250"}, {40, ControlId::SrefVm, "900"},
    };
    const struct {
        const char* name;
        // First tick, last tick and control. Both ticks are included, and no control means every
        // control: 10 to 14 for Sw takes three changes and leaves the SEp one at 12.
        ChangeSelection selection;
        std::vector<std::int64_t> keptTicks;
    } cases[] = {
        {"one tick, every control", {12, 12, std::nullopt}, {10, 14, 40}},
        {"one tick, one control", {12, 12, ControlId::Sw}, {10, 12, 14, 40}},
        {"a stretch of one control", {10, 14, ControlId::Sw}, {12, 40}},
        {"a stretch of every control", {1, 39, std::nullopt}, {40}},
        {"nothing there", {15, 39, std::nullopt}, {10, 12, 12, 14, 40}},
        {"another control", {40, 40, ControlId::Sw}, {10, 12, 12, 14, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario scenario;
        scenario.changes = changes;
        const std::size_t dropped = DropChanges(scenario, c.selection);
        // Only the ticks of what is left are compared, which also shows that the order is kept.
        std::vector<std::int64_t> kept;
        for (const ScheduledChange& change : scenario.changes)
            kept.push_back(change.tick);
        EXPECT_EQ(kept, c.keptTicks);
        EXPECT_EQ(dropped, changes.size() - kept.size());
    }
}

TEST(DropChanges, ARecordingKeepsItsLengthButNotItsEnd) {
    Scenario recording;
    recording.changes = {{5, ControlId::Sw, "250"}};
    recording.end = EndState{};
    recording.end->ticks = 700;
    // Copied before anything is dropped, so the case without a match starts from the same
    // recording.
    Scenario untouched = recording;
    EXPECT_EQ(DropChanges(untouched, {6, 9, std::nullopt}), 0u);
    EXPECT_TRUE(untouched.end.has_value()) << "nothing taken, the end still holds";

    EXPECT_EQ(DropChanges(recording, {5, 5, ControlId::Sw}), 1u);
    EXPECT_FALSE(recording.end.has_value());
    // The run had no length set, so it takes over the 700 ticks of the end that was removed.
    EXPECT_EQ(recording.run.ticks, 700);

    Scenario withRun;
    withRun.changes = {{5, ControlId::Sw, "250"}};
    // A length already set wins over the 700 ticks of the recorded end, which is dropped all the
    // same.
    withRun.run.ticks = 300;
    withRun.end = EndState{};
    withRun.end->ticks = 700;
    EXPECT_EQ(DropChanges(withRun, {5, 5, std::nullopt}), 1u);
    EXPECT_EQ(withRun.run.ticks, 300) << "its [run] says how long";
}

} // namespace
} // namespace mirl
