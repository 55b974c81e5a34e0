#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "mirl/platform/performance_counter.hpp"

namespace mirl::test {

/// A performance counter under the test's control: it gives the scripted readings first, then
/// goes on from the last one by `step` counts a reading. `onRead` sees every reading's number.
class FakeCounter final : public PerformanceCounter {
public:
    explicit FakeCounter(std::int64_t frequency, std::deque<std::int64_t> readings = {},
                         std::int64_t step = 0)
        : frequency_(frequency), readings_(std::move(readings)), step_(step) {}

    std::int64_t Frequency() override { return frequency_; }

    std::int64_t Now() override {
        ++reads;
        if (onRead) onRead(reads);
        if (!readings_.empty()) {
            last_ = readings_.front();
            readings_.pop_front();
        } else {
            last_ += step_;
        }
        return last_;
    }

    /// Readings to give next, before stepping on.
    void Script(std::deque<std::int64_t> readings) { readings_ = std::move(readings); }

    int reads = 0;
    std::function<void(int read)> onRead;

private:
    std::int64_t frequency_;
    std::deque<std::int64_t> readings_;
    std::int64_t step_;
    std::int64_t last_ = 0;
};

} // namespace mirl::test
