#include "mirl/cli/progress_line.hpp"

#include <algorithm>
#include <string>

#include "mirl/cli/write_all.hpp"

namespace mirl {

namespace {

constexpr auto kQuietStart = std::chrono::milliseconds(500);
constexpr auto kInterval = std::chrono::milliseconds(200);

} // namespace

ProgressLine::ProgressLine(std::int64_t totalTicks, int fd, Clock::time_point start)
    : total_(totalTicks), fd_(fd), start_(start) {}

void ProgressLine::Update(std::int64_t ticksDone, Clock::time_point now) {
    if (fd_ < 0) return;
    if (now - start_ < kQuietStart || (shown_ && now - lastShown_ < kInterval)) return;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const auto percent =
        static_cast<int>(static_cast<double>(ticksDone) * 100.0 / static_cast<double>(total_));
    const auto rate = static_cast<std::int64_t>(static_cast<double>(ticksDone) / seconds);
    std::string line = "\rmirl-sim: tick " + std::to_string(ticksDone) + " of " +
                       std::to_string(total_) + " (" + std::to_string(percent) + "%, " +
                       std::to_string(rate) + " ticks/s)";
    const std::size_t length = line.size() - 1;
    if (length < shownLength_) line.append(shownLength_ - length, ' ');
    shownLength_ = std::max(shownLength_, length);
    WriteAll(fd_, line);
    shown_ = true;
    lastShown_ = now;
}

void ProgressLine::Clear() {
    if (!shown_) return;
    std::string blank(shownLength_ + 2, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    WriteAll(fd_, blank);
    shown_ = false;
    shownLength_ = 0;
}

} // namespace mirl
