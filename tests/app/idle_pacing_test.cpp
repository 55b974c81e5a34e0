// The idle loop's pacing: the real-valued threshold of 1/1200 s and of the other paces, the order
// of reading and pumping, and the pacing point taken from the last reading.
#include "mirl/app/idle_pacing.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fake_counter.hpp"

namespace mirl::test {
namespace {

TEST(PacingIntervalPassed, ComparesElapsedCountsWithTheRealThreshold) {
    const struct {
        std::int64_t frequency;
        std::int64_t elapsed;
        bool passed;
    } cases[] = {
        {3'579'545, 2982, false}, // 2982.95...: an integer quotient would end here already
        {3'579'545, 2983, true},
        {2'400'000, 1999, false},
        {2'400'000, 2000, true},
        {1'000'000'000, 833'333, false},
        {1'000'000'000, 833'334, true},
        {0, 0, true},
        {0, 5, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PacingIntervalPassed(c.frequency, c.elapsed), c.passed)
            << c.frequency << " counts a second, " << c.elapsed << " elapsed";
    }
}

TEST(PacingIntervalPassed, TheIntervalIsOneTickOfThePace) {
    const struct {
        Pace pace;
        std::int64_t notYet; // counts at 1 GHz just short of one interval
    } cases[] = {
        {Pace::Normal, 833'333},
        {Pace::Tenth, 8'333'333},
        {Pace::TenTimes, 83'333},
    };
    for (const auto& c : cases) {
        const double rate = TicksPerSecondOf(c.pace);
        EXPECT_FALSE(PacingIntervalPassed(1'000'000'000, c.notYet, rate)) << rate;
        EXPECT_TRUE(PacingIntervalPassed(1'000'000'000, c.notYet + 1, rate)) << rate;
    }
    // As fast as possible: every interval has passed at once.
    EXPECT_TRUE(PacingIntervalPassed(1'000'000'000, 0, TicksPerSecondOf(Pace::Fastest)));
}

struct PacingCase {
    const char* what;
    std::int64_t frequency;
    std::int64_t pacingPoint;
    std::deque<std::int64_t> readings;
    std::string order; // r: a counter reading, p: a pump
    std::int64_t nextPacingPoint;
};

TEST(PaceTicks, ReadsThenPumpsUntilTheIntervalHasPassed) {
    const PacingCase cases[] = {
        {"2982 counts at 3,579,545 keep pumping", 3'579'545, 0, {100, 2982, 2983}, "rprprp", 2983},
        {"2983 counts at 3,579,545 end the loop", 3'579'545, 0, {2983}, "rp", 2983},
        {"measured from the pacing point",
         3'579'545,
         1'000'000,
         {1'002'982, 1'002'983},
         "rprp",
         1'002'983},
        {"exactly 2000 counts at 2,400,000", 2'400'000, 0, {1999, 2000}, "rprp", 2000},
        {"frequency 0: one pump, no pacing", 0, 40, {40}, "rp", 40},
        {"the first call, long after start-up",
         1'000'000'000,
         5,
         {9'000'000'000},
         "rp",
         9'000'000'000},
        {"a late call does not catch up", 2'400'000, 0, {50'000}, "rp", 50'000},
    };
    for (const PacingCase& c : cases) {
        FakeCounter counter(c.frequency, c.readings);
        std::string order;
        counter.onRead = [&](int) { order += 'r'; };
        PacingState state{c.frequency, c.pacingPoint, 0};
        PaceTicks(state, counter, [&] { order += 'p'; });
        EXPECT_EQ(order, c.order) << c.what;
        EXPECT_EQ(state.pacingPoint, c.nextPacingPoint) << c.what;
        EXPECT_EQ(state.counterNow, c.nextPacingPoint) << c.what;
    }
}

TEST(PaceTicks, ThePacingPointIsTheReadingTakenBeforeTheLastPump) {
    FakeCounter counter(1200, {0}); // threshold: 1 count
    PacingState state{1200, 0, 0};
    int pumps = 0;
    // The counter moves on during each pump; the loop must keep the reading from before it.
    PaceTicks(state, counter, [&] {
        ++pumps;
        counter.Script({pumps == 1 ? std::int64_t{1} : std::int64_t{99}});
    });
    EXPECT_EQ(pumps, 2);
    EXPECT_EQ(state.pacingPoint, 1);
}

} // namespace
} // namespace mirl::test
