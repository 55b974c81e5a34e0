#include "mirl/cli/progress_line.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace mirl {
namespace {

using namespace std::chrono_literals;
using Clock = ProgressLine::Clock;

/// A progress line writing into a temporary file, read back as a whole.
class ProgressLineTest : public ::testing::Test {
protected:
    ProgressLineTest() : file_(std::tmpfile()) {}
    ~ProgressLineTest() override { std::fclose(file_); }

    int fd() const { return fileno(file_); }

    std::string Written() {
        std::fflush(file_);
        std::rewind(file_);
        std::string text;
        char buffer[4096];
        for (std::size_t size = 0; (size = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) {
            text.append(buffer, size);
        }
        return text;
    }

    const Clock::time_point start = Clock::now();

private:
    std::FILE* file_;
};

TEST_F(ProgressLineTest, StaysQuietForHalfASecondThenShowsTicksShareAndRate) {
    ProgressLine progress(1000, fd(), start);
    progress.Update(100, start + 499ms);
    EXPECT_EQ(Written(), "");
    progress.Update(250, start + 500ms);
    EXPECT_EQ(Written(), "\rmirl-sim: tick 250 of 1000 (25%, 500 ticks/s)");
}

TEST_F(ProgressLineTest, RewritesItselfAtMostFiveTimesASecond) {
    ProgressLine progress(1000, fd(), start);
    progress.Update(500, start + 1s);
    progress.Update(510, start + 1s + 199ms); // too soon: not shown
    progress.Update(600, start + 1s + 200ms);
    EXPECT_EQ(Written(), "\rmirl-sim: tick 500 of 1000 (50%, 500 ticks/s)"
                         "\rmirl-sim: tick 600 of 1000 (60%, 500 ticks/s)");
}

TEST_F(ProgressLineTest, AShorterLineBlanksWhatTheLongerOneLeftAndClearRemovesIt) {
    ProgressLine progress(100000, fd(), start);
    progress.Update(99999, start + 1s);
    progress.Update(100000, start + 100000s); // at 1 tick/s the line is shorter by two
    const std::string first = "\rmirl-sim: tick 99999 of 100000 (99%, 99999 ticks/s)";
    const std::string second = "\rmirl-sim: tick 100000 of 100000 (100%, 1 ticks/s)";
    ASSERT_EQ(first.size(), second.size() + 2);
    EXPECT_EQ(Written(), first + second + "  ");

    progress.Clear();
    std::string blank(first.size() + 1, ' '); // the longest line and a blank, between returns
    blank.front() = '\r';
    blank.back() = '\r';
    EXPECT_EQ(Written(), first + second + "  " + blank);
    progress.Clear(); // nothing shown any more: nothing to clear
    EXPECT_EQ(Written(), first + second + "  " + blank);
}

// A sweep counts runs, but its share done comes from the ticks done within them, and so does the
// time left: what the pace so far needs for the rest.
TEST_F(ProgressLineTest, ASweepShowsABarItsRunsAndTheTimeLeft) {
    ProgressLine progress(64, fd(), start, {"run", true, true});
    progress.Update(0, 0.0, start + 1s); // no pace yet: no time left
    progress.Update(16, 0.3, start + 6s);
    progress.Update(63, 1.0, start + 20s);
    EXPECT_EQ(Written(),
              "\rmirl-sim: [--------------------] run 0 of 64 (0%, 0 runs/s)"
              "\rmirl-sim: [######--------------] run 16 of 64 (30%, 2.67 runs/s, 14 s left)"
              "\rmirl-sim: [####################] run 63 of 64 (100%, 3.15 runs/s, 0 s left)");
}

TEST(ProgressTextTest, RatesAndDurations) {
    const struct {
        double perSecond;
        const char* text;
    } rates[] = {{0, "0"},       {0.0125, "0.0125"}, {2.345, "2.35"},         {57.14, "57.1"},
                 {99.96, "100"}, {100.9, "100"},     {15000123.7, "15000123"}};
    for (const auto& rate : rates) {
        EXPECT_EQ(RateText(rate.perSecond), rate.text) << rate.perSecond;
    }
    const struct {
        double seconds;
        const char* text;
    } durations[] = {{0, "0 s"},           {0.2, "1 s"},
                     {59, "59 s"},         {59.5, "1 min 00 s"},
                     {185, "3 min 05 s"},  {3599, "59 min 59 s"},
                     {3600, "1 h 00 min"}, {7620, "2 h 07 min"},
                     {-3, "0 s"},          {1e300, "277777 h 46 min"}};
    for (const auto& duration : durations) {
        EXPECT_EQ(DurationText(duration.seconds), duration.text) << duration.seconds;
    }
}

TEST_F(ProgressLineTest, WithoutATerminalNothingIsWritten) {
    ProgressLine progress(1000, -1, start);
    EXPECT_FALSE(progress.enabled());
    progress.Update(500, start + 10s);
    progress.Clear();
    EXPECT_EQ(Written(), "");
}

} // namespace
} // namespace mirl
