#include "mirl/sweep/sweep_execution.hpp"

#include <algorithm>

#include "mirl/sweep/run_measurer.hpp"

namespace mirl {

SweepExecution::SweepExecution(const SweepPlan& plan, RunRange runs, int jobs,
                               const std::atomic<bool>& stop)
    : plan_(plan), runs_(runs), stop_(stop), measureCount_(plan.measures.size()),
      results_(static_cast<std::size_t>(runs.count) * measureCount_),
      ready_(std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(runs.count))) {
    const auto threads = static_cast<int>(std::min<std::int64_t>(std::max(jobs, 1), runs.count));
    running_ = threads;
    threads_.reserve(static_cast<std::size_t>(threads));
    try {
        for (int i = 0; i < threads; ++i) {
            threads_.emplace_back([this] { Work(); });
        }
    } catch (...) {
        // No thread to be had: those already started must end before the execution goes.
        StopAndJoin();
        throw;
    }
}

SweepExecution::~SweepExecution() {
    StopAndJoin();
}

void SweepExecution::StopAndJoin() {
    abandon_.store(true);
    for (std::thread& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
}

void SweepExecution::Work() {
    try {
        RunMeasurer measurer(plan_.measures, plan_.windowDays);
        const std::function<bool()> stopped = [this] {
            return stop_.load(std::memory_order_relaxed) ||
                   abandon_.load(std::memory_order_relaxed);
        };
        while (!stopped()) {
            const std::int64_t index = nextRun_.fetch_add(1);
            if (index >= runs_.count) break;
            const MergedRun run = SweepRun(plan_, runs_.first + index);
            const std::span<double> slot(
                results_.data() + static_cast<std::size_t>(index) * measureCount_, measureCount_);
            if (!measurer.Run(run, slot, stopped, &ticksDone_)) break;
            ready_[static_cast<std::size_t>(index)].store(true, std::memory_order_release);
            runsDone_.fetch_add(1, std::memory_order_relaxed);
            // Taking the lock orders this notification after the caller's check of the slot, so
            // that it cannot be lost.
            { const std::lock_guard lock(mutex_); }
            changed_.notify_all();
        }
    } catch (...) {
        const std::lock_guard lock(mutex_);
        if (!error_) error_ = std::current_exception();
        abandon_.store(true);
    }
    {
        const std::lock_guard lock(mutex_);
        --running_;
    }
    changed_.notify_all();
}

std::int64_t SweepExecution::WaitReady(std::chrono::milliseconds timeout) {
    const auto nextReady = [this] {
        return readyPrefix_ < runs_.count &&
               ready_[static_cast<std::size_t>(readyPrefix_)].load(std::memory_order_acquire);
    };
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [&] {
            return nextReady() || running_ == 0 || readyPrefix_ == runs_.count;
        });
    }
    while (nextReady()) {
        ++readyPrefix_;
    }
    return readyPrefix_;
}

std::span<const double> SweepExecution::Results(std::int64_t index) const {
    return {results_.data() + static_cast<std::size_t>(index) * measureCount_, measureCount_};
}

bool SweepExecution::ended() {
    const std::lock_guard lock(mutex_);
    return running_ == 0;
}

bool SweepExecution::Finish() {
    for (std::thread& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
    {
        const std::lock_guard lock(mutex_);
        if (error_) std::rethrow_exception(error_);
    }
    WaitReady(std::chrono::milliseconds(0));
    return readyPrefix_ == runs_.count;
}

} // namespace mirl
