// The idle loop's pacing: the real-valued threshold of 1/1200 s and of the other paces, the order
// of reading and pumping, and the pacing point taken from the last reading; and gentle pacing,
// which waits for the due time of a timetable instead of polling.
#include "mirl/app/idle_pacing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

/// A clock for gentle pacing: the time moves only when the test says so (a tick's work, a wait).
class SimulatedClock final : public PerformanceCounter {
public:
    explicit SimulatedClock(std::int64_t frequency) : frequency_(frequency) {}
    std::int64_t Frequency() override { return frequency_; }
    std::int64_t Now() override {
        log += 'r';
        return now;
    }

    std::int64_t now = 0;
    std::string log; ///< r: a reading; p: a pump; w: a wait

private:
    std::int64_t frequency_;
};

class GentlePacingTest : public ::testing::Test {
protected:
    /// 1,200,000 counts a second: an interval of the normal pace is 1000 counts.
    static constexpr std::int64_t kFrequency = 1'200'000;

    /// One tick that takes `work` counts, then gentle pacing with wake-ups `late` counts after
    /// the time asked for.
    void Tick(std::int64_t work, std::int64_t late = 0) {
        clock.now += work;
        PaceTicksGently(
            state, clock, [this] { clock.log += 'p'; },
            [this, late](std::int64_t counts) {
                clock.log += 'w';
                waits.push_back(counts);
                clock.now += counts + late;
            });
        pacingPoints.push_back(state.pacingPoint);
    }

    SimulatedClock clock{kFrequency};
    PacingState state{kFrequency, 0, 0};
    std::vector<std::int64_t> waits;
    std::vector<std::int64_t> pacingPoints;
};

// However late each wake-up, the ticks stay on their timetable of whole intervals: the next wait is
// shorter by the lateness, and nothing drifts.
TEST_F(GentlePacingTest, TicksAreDueAtWholeIntervalsHoweverLateEachWakeUp) {
    for (int i = 0; i < 5; ++i)
        Tick(50, 300);
    EXPECT_EQ(waits, (std::vector<std::int64_t>{950, 650, 650, 650, 650}));
    EXPECT_EQ(pacingPoints, (std::vector<std::int64_t>{1300, 2300, 3300, 4300, 5300}));
    EXPECT_EQ(state.counterNow, 5300);
}

TEST_F(GentlePacingTest, EachTickPumpsOnceThenWaitsWithoutPolling) {
    Tick(50);
    Tick(50);
    EXPECT_EQ(clock.log, "prwrprwr") << "a pump, a reading, one wait to the due time, a reading";
}

// A wait that events end early is followed by another for the rest of the interval.
TEST_F(GentlePacingTest, AWaitEndedEarlyByEventsWaitsAgainForTheRest) {
    clock.now = 50;
    PaceTicksGently(
        state, clock, [this] { clock.log += 'p'; },
        [this](std::int64_t counts) {
            clock.log += 'w';
            waits.push_back(counts);
            clock.now += counts > 400 ? 400 : counts; // an event after 400 counts
        });
    EXPECT_EQ(waits, (std::vector<std::int64_t>{950, 550, 150}));
    EXPECT_EQ(clock.log, "prwrwrwr");
    EXPECT_EQ(state.pacingPoint, 1000);
}

// A wake-up later than a whole interval is made up by the next tick, which does not wait.
TEST_F(GentlePacingTest, AWakeUpLaterThanAnIntervalIsMadeUpByTheNextTick) {
    Tick(50, 1500);
    Tick(50);
    Tick(50);
    EXPECT_EQ(waits, (std::vector<std::int64_t>{950, 400}));
    EXPECT_EQ(pacingPoints, (std::vector<std::int64_t>{2500, 2550, 3000}));
    EXPECT_EQ(clock.log, "prwrprprwr") << "the late tick still pumps once";
}

// Behind by more than a tenth of a second (a modal box, a stall), the timetable starts again from
// the latest reading rather than run the missed ticks in a burst.
TEST_F(GentlePacingTest, BehindByMoreThanATenthOfASecondItStartsAgainFromNow) {
    Tick(1000 + 120'000 + 1);
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(state.pacingPoint, 121'001);
    Tick(50);
    EXPECT_EQ(waits, (std::vector<std::int64_t>{950}));
    EXPECT_EQ(state.pacingPoint, 122'001);

    // Just within the tenth of a second the ticks are made up.
    Tick(120'000 + 1000);
    Tick(10);
    EXPECT_EQ(waits.size(), 1u);
    EXPECT_EQ(pacingPoints.back(), 243'011);
}

TEST_F(GentlePacingTest, AnotherPaceStartsTheTimetableAgain) {
    Tick(50);
    state.ticksPerSecond = TicksPerSecondOf(Pace::Tenth);
    Tick(50);
    state.ticksPerSecond = TicksPerSecondOf(Pace::TenTimes);
    Tick(50);
    // Normal: due at 1000; a tenth: due 10,000 after 1000; ten times: 100 after 11,000.
    EXPECT_EQ(waits, (std::vector<std::int64_t>{950, 9950, 50}));
    EXPECT_EQ(pacingPoints, (std::vector<std::int64_t>{1000, 11'000, 11'100}));
}

TEST_F(GentlePacingTest, AsFastAsPossibleOrWithoutAFrequencyItPumpsOnceAndNeverWaits) {
    state.ticksPerSecond = TicksPerSecondOf(Pace::Fastest);
    Tick(50);
    Tick(50);
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(clock.log, "prpr");
    EXPECT_EQ(state.pacingPoint, 100);

    SimulatedClock stopped(0);
    PacingState unpaced{0, 0, 0};
    int waited = 0;
    PaceTicksGently(
        unpaced, stopped, [] {}, [&](std::int64_t) { ++waited; });
    EXPECT_EQ(waited, 0);
    EXPECT_EQ(stopped.log, "r");
}

// The timetable's due times are real multiples of the interval, rounded up once: at 3,579,545
// counts a second an interval is 2982.95 counts, and the tenth tick is due 29,830 counts on.
TEST_F(GentlePacingTest, DueTimesAreRealMultiplesOfTheInterval) {
    SimulatedClock qpc(3'579'545);
    PacingState paced{3'579'545, 0, 0};
    std::int64_t lastWaitEnd = 0;
    for (int i = 0; i < 10; ++i) {
        PaceTicksGently(
            paced, qpc, [] {},
            [&](std::int64_t counts) {
                qpc.now += counts;
                lastWaitEnd = qpc.now;
            });
    }
    EXPECT_EQ(lastWaitEnd, 29'830); // 10 x 2982.954..., rounded up
    EXPECT_EQ(paced.pacingPoint, 29'830);
}

} // namespace
} // namespace mirl::test
