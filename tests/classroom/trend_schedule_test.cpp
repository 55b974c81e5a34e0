// When the sectors' trend pictures are drawn: each followed sector about once a second, one at a
// time, spread over the second; on a clock the test moves.
#include "mirl/classroom/trend_schedule.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace mirl {
namespace {

using namespace std::chrono_literals;

const ClassroomTime kStart = ClassroomTime{} + 1000s;

constexpr std::array<bool, 3> kNone{false, false, false};
constexpr std::array<bool, 3> kPlant{true, false, false};
constexpr std::array<bool, 3> kWage{false, true, false};
constexpr std::array<bool, 3> kPlantAndWage{true, true, false};
constexpr std::array<bool, 3> kPlantAndCapital{true, false, true};
constexpr std::array<bool, 3> kAll{true, true, true};

/// Asked at `at` ms from the start, with the sectors `followed`: the sector drawn, if one is.
struct Ask {
    int at;
    std::array<bool, 3> followed;
    std::optional<Sector> drawn;
};

struct Scenario {
    const char* what;
    std::vector<Ask> asks;
};

constexpr std::optional<Sector> kNothing = std::nullopt;
constexpr Sector kP = Sector::Plant;
constexpr Sector kW = Sector::WageConsumer;
constexpr Sector kC = Sector::CapitalConsumer;

const Scenario kScenarios[] = {
    {"nothing is drawn while no student follows a sector",
     {{0, kNone, kNothing}, {5000, kNone, kNothing}}},
    {"a sector followed alone is drawn once a second",
     {{0, kPlant, kP},
      {40, kPlant, kNothing},
      {500, kPlant, kNothing},
      {999, kPlant, kNothing},
      {1000, kPlant, kP},
      {1999, kPlant, kNothing},
      {2000, kPlant, kP}}},
    {"three sectors are drawn in turn, a third of a second apart, each once a second",
     {{0, kAll, kP},
      {42, kAll, kNothing},
      {333, kAll, kNothing},
      {334, kAll, kW},
      {667, kAll, kNothing},
      {668, kAll, kC},
      {1000, kAll, kNothing},
      {1002, kAll, kP},
      {1336, kAll, kW},
      {1670, kAll, kC}}},
    {"a sector followed later is drawn once the gap allows, the first keeps its turn",
     {{0, kPlant, kP},
      {100, kPlantAndWage, kNothing},
      {400, kPlantAndWage, kW},
      {1000, kPlantAndWage, kP},
      {1400, kPlantAndWage, kW}}},
    {"a sector nobody follows any more is left out",
     {{0, kPlantAndWage, kP},
      {400, kPlantAndWage, kW},
      {1000, kWage, kNothing},
      {1400, kWage, kW},
      {2400, kWage, kW}}},
    {"of two sectors due, the one drawn longer ago goes first",
     {{0, kWage, kW}, {400, kPlant, kP}, {1500, kPlantAndWage, kW}, {1900, kPlantAndWage, kP}}},
    {"a sector never drawn goes before one drawn long ago",
     {{0, kPlant, kP}, {5000, kPlantAndCapital, kC}, {5400, kPlantAndCapital, kP}}},
    {"a clock that goes back draws nothing until it has come round again",
     {{1000, kPlant, kP}, {500, kAll, kNothing}, {1334, kAll, kW}}},
};

TEST(TrendScheduleTest, EachScenarioDrawsWhatItSays) {
    for (const Scenario& scenario : kScenarios) {
        TrendSchedule schedule(1000ms);
        for (const Ask& ask : scenario.asks) {
            EXPECT_EQ(schedule.Next(kStart + std::chrono::milliseconds(ask.at), ask.followed),
                      ask.drawn)
                << scenario.what << ", at " << ask.at << " ms";
        }
    }
}

TEST(TrendScheduleTest, ThreeSectorsAtEveryRedrawForAMinuteAreDrawnThreeTimesASecond) {
    // Redraws come 24 times a second: over a minute each sector is drawn about 60 times, and no
    // two drawings are less than a third of a second apart.
    TrendSchedule schedule;
    std::array<int, 3> drawings{};
    std::optional<ClassroomTime> last;
    ClassroomClock::duration shortestGap = 1h;
    for (int redraw = 0; redraw < 24 * 60; ++redraw) {
        const ClassroomTime now = kStart + redraw * 1000ms / 24;
        if (const std::optional<Sector> sector = schedule.Next(now, kAll)) {
            ++drawings[static_cast<std::size_t>(*sector)];
            if (last) shortestGap = std::min(shortestGap, now - *last);
            last = now;
        }
    }
    for (const int count : drawings) {
        EXPECT_GE(count, 50);
        EXPECT_LE(count, 60);
    }
    EXPECT_GE(shortestGap, 1000ms / 3);
}

} // namespace
} // namespace mirl
