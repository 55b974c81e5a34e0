/*
 * Keeps a single progress line up to date by rewriting it in place after a carriage return. Both
 * forms of Update work out a share and a percentage and pass them to Show, which decides whether
 * it is time to write. Clear wipes the line so that other output can follow. With a negative
 * descriptor none of them writes.
 */
#include "mirl/cli/progress_line.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mirl/base/write_all.hpp"

namespace mirl {

namespace {

constexpr auto kQuietStart = std::chrono::milliseconds(500);
constexpr auto kInterval = std::chrono::milliseconds(200);
constexpr int kBarWidth = 20;

} // namespace

// From 100 up the fraction is cut off, as "%.3g" would turn 1234 into "1.23e+03"; below that three
// significant digits remain, so 12.345 gives "12.3".
std::string RateText(double perSecond) {
    if (perSecond >= 100) return std::to_string(static_cast<std::int64_t>(perSecond));
    char text[16];
    std::snprintf(text, sizeof text, "%.3g", perSecond);
    return text;
}

std::string DurationText(double seconds) {
    // Rounded up, so 0.2 s left reads "1 s", and 3725 s reads "1 h 02 min". The clamp keeps huge
    // estimates within the integer's range.
    const auto whole = static_cast<long long>(std::ceil(std::clamp(seconds, 0.0, 1e9)));
    char text[48];
    if (whole < 60) {
        std::snprintf(text, sizeof text, "%lld s", whole);
    } else if (whole < 3600) {
        std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld h %02lld min", whole / 3600, whole / 60 % 60);
    }
    return text;
}

ProgressLine::ProgressLine(std::int64_t total, int fd, Clock::time_point start,
                           ProgressFormat format)
    : total_(total), fd_(fd), format_(format), start_(start) {}

void ProgressLine::Update(std::int64_t done, Clock::time_point now) {
    const auto part = static_cast<double>(done);
    const auto whole = static_cast<double>(total_);
    // The percentage is not taken from the share, because Show truncates it: 29 of 100 gives
    // exactly 29 this way, but 0.29 * 100 falls just below 29 and would show 28.
    Show(done, part / whole, part * 100.0 / whole, now);
}

void ProgressLine::Update(std::int64_t done, double share, Clock::time_point now) {
    share = std::clamp(share, 0.0, 1.0);
    Show(done, share, share * 100.0, now);
}

void ProgressLine::Show(std::int64_t done, double share, double percent, Clock::time_point now) {
    if (fd_ < 0) return;
    // Short runs stay silent, and later writes keep their distance. The first test also ensures
    // that `seconds` is at least 0.5 when the rate is divided by it.
    if (now - start_ < kQuietStart || (shown_ && now - lastShown_ < kInterval)) return;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::string line = "\rmirl-sim: ";
    if (format_.bar) {
        // A share of 0.37 fills 7 of the 20 places. It must not exceed 1, or the count of dashes
        // would go negative and turn into a huge size.
        const auto filled = static_cast<int>(share * kBarWidth);
        line += '[';
        line.append(static_cast<std::size_t>(filled), '#');
        line.append(static_cast<std::size_t>(kBarWidth - filled), '-');
        line += "] ";
    }
    line += std::string(format_.unit) + " " + std::to_string(done) + " of " +
            std::to_string(total_) + " (" + std::to_string(static_cast<int>(percent)) + "%, " +
            RateText(static_cast<double>(done) / seconds) + " " + std::string(format_.unit) + "s/s";
    if (format_.timeLeft && share > 0) {
        // Assumes the pace so far holds: 10 s for a share of 0.25 leaves 10 * 0.75 / 0.25 = 30 s.
        line += ", " + DurationText(seconds * (1 - share) / share) + " left";
    }
    line += ')';
    // The carriage return takes no column. Spaces cover what a longer earlier line would leave
    // behind.
    const std::size_t length = line.size() - 1;
    if (length < shownLength_) line.append(shownLength_ - length, ' ');
    shownLength_ = std::max(shownLength_, length);
    WriteAll(fd_, line);
    shown_ = true;
    lastShown_ = now;
}

void ProgressLine::Clear() {
    if (!shown_) return;
    // Two more than the widest line, for the carriage returns at both ends; the second puts the
    // cursor back at the start.
    std::string blank(shownLength_ + 2, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    WriteAll(fd_, blank);
    shown_ = false;
    shownLength_ = 0;
}

} // namespace mirl
