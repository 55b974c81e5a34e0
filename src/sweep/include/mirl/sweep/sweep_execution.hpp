#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "mirl/sweep/sweep_plan.hpp"

namespace mirl {

// The runs of a sweep shared out among threads. Each thread takes the next run number from an
// atomic counter, does the run and writes its measures into that run's own slot, then marks the
// slot ready; no two threads write the same memory, and the results do not depend on how many
// threads there are or which one did what. The caller takes the results in run order as the
// first runs become ready, so what it writes is the same whatever the number of threads.

class SweepExecution {
public:
    /// Starts `jobs` threads (no more than there are runs) on the runs `runs` of `plan`, which
    /// must outlive the execution. Once `stop` is set (by a signal handler, say) every thread
    /// ends within a few milliseconds, leaving its run undone.
    SweepExecution(const SweepPlan& plan, RunRange runs, int jobs, const std::atomic<bool>& stop);
    /// Stops the threads and waits for them.
    ~SweepExecution();
    SweepExecution(const SweepExecution&) = delete;
    SweepExecution& operator=(const SweepExecution&) = delete;

    /// Waits until the first run that is not ready yet is done, every thread has ended, or
    /// `timeout` has passed; returns how many runs, from the first of the range on, are ready.
    std::int64_t WaitReady(std::chrono::milliseconds timeout);

    /// The measures of the `index`-th run of the range, once it is ready.
    std::span<const double> Results(std::int64_t index) const;

    std::int64_t runCount() const { return runs_.count; }
    /// Runs done so far, in any order.
    std::int64_t runsDone() const { return runsDone_.load(std::memory_order_relaxed); }
    /// Ticks done so far by all threads together, for a progress report.
    std::int64_t ticksDone() const { return ticksDone_.load(std::memory_order_relaxed); }

    /// True once every thread has ended: all runs done, stopped, or a thread failed.
    bool ended();

    /// Waits for every thread to end; rethrows what a thread threw. True when every run is done,
    /// false when the execution was stopped.
    bool Finish();

private:
    void Work();
    void StopAndJoin();

    const SweepPlan& plan_;
    RunRange runs_;
    const std::atomic<bool>& stop_;
    std::size_t measureCount_;
    std::vector<double> results_; ///< runs_.count slots of measureCount_ values
    std::unique_ptr<std::atomic<bool>[]> ready_;
    std::atomic<std::int64_t> nextRun_{0};
    std::atomic<std::int64_t> runsDone_{0};
    std::atomic<std::int64_t> ticksDone_{0};
    std::atomic<bool> abandon_{false}; ///< a thread failed, or the execution is being destroyed
    std::int64_t readyPrefix_ = 0;     ///< runs known to be ready from the first on

    std::mutex mutex_;
    std::condition_variable changed_;
    int running_ = 0;          ///< threads that have not ended; under mutex_
    std::exception_ptr error_; ///< the first thing a thread threw; under mutex_
    std::vector<std::thread> threads_;
};

} // namespace mirl
