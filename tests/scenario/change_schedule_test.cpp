/*
 * Checks how a ChangeSchedule hands out text changes as the ticks pass. Since TakeDue uses up what
 * it returns, each step of a test depends on the calls before it. Reading nextTick in between
 * shows which tick the schedule waits for.
 */
#include "mirl/scenario/change_schedule.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace mirl {
namespace {

// Copies the due changes into a vector, which EXPECT_EQ can compare with an expected list.
std::vector<ScheduledChange> Taken(ChangeSchedule& schedule, std::int64_t tick) {
    const auto due = schedule.TakeDue(tick);
    return {due.begin(), due.end()};
}

TEST(ChangeScheduleTest, HandsOutEachChangeOnceWhenItsTickComes) {
    const std::vector<ScheduledChange> changes = {{1, ControlId::Sw, "a"},
                                                  {3, ControlId::SEp, "b"},
                                                  {3, ControlId::Sw, "c"},
                                                  {8, ControlId::SUk, "d"}};
    ChangeSchedule schedule(changes);
    EXPECT_EQ(schedule.nextTick(), 1);
    EXPECT_EQ(Taken(schedule, 1), (std::vector<ScheduledChange>{changes[0]}));
    EXPECT_TRUE(Taken(schedule, 1).empty());
    EXPECT_TRUE(Taken(schedule, 2).empty());
    // Asking at tick 2 took nothing, so both changes of tick 3 are still to come.
    EXPECT_EQ(schedule.nextTick(), 3);
    EXPECT_EQ(Taken(schedule, 3), (std::vector<ScheduledChange>{changes[1], changes[2]}));
    // A caller that skipped ticks still gets what it missed, in order.
    EXPECT_EQ(Taken(schedule, 20), (std::vector<ScheduledChange>{changes[3]}));
    EXPECT_EQ(schedule.nextTick(), ChangeSchedule::kNoMoreChanges);
    EXPECT_TRUE(Taken(schedule, 21).empty());
}

TEST(ChangeScheduleTest, AnEmptyScheduleHasNothingToCome) {
    ChangeSchedule schedule;
    EXPECT_EQ(schedule.nextTick(), ChangeSchedule::kNoMoreChanges);
    EXPECT_TRUE(schedule.TakeDue(1).empty());
}

} // namespace
} // namespace mirl
