#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

#include "mirl/sweep/run_series.hpp"
#include "mirl/sweep/sweep_plan.hpp"

namespace mirl {

// The runs of a sweep shared out among threads. Each thread takes the next run number from an
// atomic counter, does the run and writes its measures into that run's own slot, then marks the
// slot ready; no two threads write the same memory, and the results do not depend on how many
// threads there are or which one did what. The caller takes the results in run order as the
// first runs become ready, so what it writes is the same whatever the number of threads.
//
// The slots form a window that moves on as the caller releases the results it has taken: run i
// goes into slot i modulo the window's size, and a thread does not start a run until the run
// that had its slot before is released. So the memory is the window's however many runs there
// are, and a slow run holds the others back by one window at most.

class SweepExecution {
public:
    /// Starts `jobs` threads (no more than there are runs) on the runs `runs` of `plan`, which
    /// must outlive the execution, with a window of `window` runs (nothing: as many as
    /// kRowWindowBytes hold), and at least two a thread. Once a stop is requested through
    /// `stop` every thread ends within a few milliseconds, leaving its run undone.
    /// With `series`, each run writes its own CSV as well, into a file of the series' folder.
    SweepExecution(const SweepPlan& plan, RunRange runs, int jobs, std::stop_token stop,
                   std::optional<std::int64_t> window = std::nullopt,
                   const RunSeries* series = nullptr);
    /// Stops the threads and waits for them.
    ~SweepExecution();
    SweepExecution(const SweepExecution&) = delete;
    SweepExecution& operator=(const SweepExecution&) = delete;

    /// Waits until the first run that is not ready yet is done, every thread has ended, or
    /// `timeout` has passed; returns how many runs, from the first of the range on, are ready.
    std::int64_t WaitReady(std::chrono::milliseconds timeout);

    /// The measures of the `index`-th run of the range, once it is ready and until it is
    /// released.
    std::span<const double> Results(std::int64_t index) const;

    /// The caller is done with the runs of the range before the `count`-th (ready ones): their
    /// slots go to the runs that wait for them. Every run must be released for all to be done.
    void Release(std::int64_t count);

    std::int64_t runCount() const { return runs_.count; }
    /// Runs the window holds.
    std::int64_t window() const { return window_; }
    /// Bytes held for the results, which do not grow with the runs.
    std::size_t MemoryBytes() const;
    /// Runs done so far, in any order.
    std::int64_t runsDone() const { return runsDone_.load(std::memory_order_relaxed); }
    /// Ticks done so far by all threads together, for a progress report.
    std::int64_t ticksDone() const { return ticksDone_.load(std::memory_order_relaxed); }

    /// True once every thread has ended: all runs done, stopped, or a thread failed.
    bool ended();

    /// Waits for every thread to end; rethrows what a thread threw. True when every run is done,
    /// false when the execution was stopped. Every run that is not released must fit into the
    /// window, or the threads wait for room for ever.
    bool Finish();

private:
    void Work();
    /// Waits until the slot of the `index`-th run is free; false when the execution stops first.
    bool WaitForSlot(std::int64_t index);
    void StopAndJoin();

    /// Forwards a stop asked from outside to stop_.
    struct ForwardStop {
        std::stop_source* to;
        void operator()() const noexcept { to->request_stop(); }
    };
    std::size_t SlotOf(std::int64_t index) const {
        return static_cast<std::size_t>(index % window_);
    }

    const SweepPlan& plan_;
    RunRange runs_;
    const RunSeries* series_;
    /// Asked to stop from outside, by a thread that failed, or by the destructor.
    std::stop_source stop_;
    std::stop_callback<ForwardStop> forwardStop_;
    std::size_t measureCount_;
    std::int64_t window_;
    std::vector<double> results_; ///< window_ slots of measureCount_ values
    /// For each slot, 1 + the index of the run whose results it holds, once they are there.
    std::unique_ptr<std::atomic<std::int64_t>[]> ready_;
    std::atomic<std::int64_t> nextRun_{0};
    std::atomic<std::int64_t> released_{0};
    std::atomic<std::int64_t> runsDone_{0};
    std::atomic<std::int64_t> ticksDone_{0};
    std::int64_t readyPrefix_ = 0; ///< runs known to be ready from the first on

    std::mutex mutex_;
    std::condition_variable changed_;  ///< a run is ready, or a thread has ended
    std::condition_variable_any room_; ///< runs were released
    int running_ = 0;                  ///< threads that have not ended; under mutex_
    std::exception_ptr error_;         ///< the first thing a thread threw; under mutex_
    std::vector<std::thread> threads_;
};

} // namespace mirl
