/*
 * Runs a sweep on several threads and hands the results to one caller in run order. A worker takes
 * an index, waits until its slot is free, measures the run into the slot and publishes it through
 * ready_. The caller loops over WaitReady, Results and Release, and releasing lets waiting workers
 * go on. Two release/acquire pairs guard the slots: ready_ passes a row to the caller, released_
 * passes the slot back.
 */
#include "mirl/sweep/sweep_execution.hpp"

#include <algorithm>

#include "mirl/sweep/run_measurer.hpp"
#include "mirl/sweep/sweep_limits.hpp"

namespace mirl {

namespace {

int ThreadCount(int jobs, RunRange runs) {
    return static_cast<int>(std::min<std::int64_t>(std::max(jobs, 1), runs.count));
}

// Two slots a thread let a worker start its next run while its last one waits to be taken. With 4
// threads, 100 runs and 3 asked for, the window is 8. An empty range still gets 1, which keeps the
// modulo in SlotOf defined.
std::int64_t WindowOf(std::optional<std::int64_t> asked, std::size_t measureCount, int threads,
                      RunRange runs) {
    const std::int64_t window =
        std::max(asked.value_or(RowWindowRuns(measureCount)), std::int64_t{2} * threads);
    return std::max<std::int64_t>(std::min(window, runs.count), 1);
}

} // namespace

// The order of the members matters: stop_ exists before forwardStop_, whose callback runs right
// here if the stop was already requested. The slot marks start at 0, which matches no run because
// marks are index + 1.
SweepExecution::SweepExecution(const SweepPlan& plan, RunRange runs, int jobs, std::stop_token stop,
                               std::optional<std::int64_t> window, const RunSeries* series)
    : plan_(plan), runs_(runs), series_(series), forwardStop_(std::move(stop), ForwardStop{&stop_}),
      measureCount_(plan.measures.size()),
      window_(WindowOf(window, measureCount_, ThreadCount(jobs, runs), runs)),
      results_(static_cast<std::size_t>(window_) * measureCount_),
      ready_(std::make_unique<std::atomic<std::int64_t>[]>(static_cast<std::size_t>(window_))) {
    const int threads = ThreadCount(jobs, runs);
    // Set before any thread starts, since each one counts itself down when it ends.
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
    stop_.request_stop();
    for (std::thread& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
}

bool SweepExecution::WaitForSlot(std::int64_t index) {
    // With a window of 4 and 2 runs released, indexes up to 5 may start; index 6 waits, as its
    // slot 2 still belongs to run 2.
    const auto free = [&] { return index < released_.load(std::memory_order_acquire) + window_; };
    if (free()) return true;
    std::unique_lock lock(mutex_);
    // Woken by a release, or at once by a stop.
    return room_.wait(lock, stop_.get_token(), free);
}

void SweepExecution::Work() {
    try {
        // One measurer a thread, reused for its runs, so the storage of the kept series is reused
        // too.
        RunMeasurer measurer(plan_.measures, plan_.windowDays);
        const std::function<bool()> stopped = [this] { return stop_.stop_requested(); };
        while (!stopped()) {
            const std::int64_t index = nextRun_.fetch_add(1);
            // The counter runs past the end, as each thread that finds no run left has still taken
            // a number.
            if (index >= runs_.count || !WaitForSlot(index)) break;
            const MergedRun run = SweepRun(plan_, runs_.first + index);
            const std::size_t slot = SlotOf(index);
            const std::span<double> out(results_.data() + slot * measureCount_, measureCount_);
            std::optional<SeriesFile> file;
            if (series_ != nullptr) file.emplace(*series_, plan_, runs_.first + index);
            // A stopped run leaves its slot unmarked, so the caller never sees a half-measured
            // row.
            if (!measurer.Run(run, out, stopped, &ticksDone_, file ? &*file : nullptr)) break;
            // Closed before the slot is marked, so a run counted as ready has its series file
            // complete; a failure here throws and stops the sweep.
            if (file) file->Close();
            ready_[slot].store(index + 1, std::memory_order_release);
            runsDone_.fetch_add(1, std::memory_order_relaxed);
            // Taking the lock orders this notification after the caller's check of the slot, so
            // that it cannot be lost.
            { const std::lock_guard lock(mutex_); }
            changed_.notify_all();
        }
    } catch (...) {
        const std::lock_guard lock(mutex_);
        // Only the first error is kept for Finish; the stop makes the other threads end early.
        if (!error_) error_ = std::current_exception();
        stop_.request_stop();
    }
    {
        const std::lock_guard lock(mutex_);
        --running_;
    }
    changed_.notify_all();
}

std::int64_t SweepExecution::WaitReady(std::chrono::milliseconds timeout) {
    const auto nextReady = [this] {
        // Comparing with the exact index + 1 tells this run's results from those an earlier run
        // left in the same slot. readyPrefix_ has no lock because the workers do not touch it, so
        // one thread at a time may call WaitReady.
        return readyPrefix_ < runs_.count &&
               ready_[SlotOf(readyPrefix_)].load(std::memory_order_acquire) == readyPrefix_ + 1;
    };
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [&] {
            return nextReady() || running_ == 0 || readyPrefix_ == runs_.count;
        });
    }
    // Runs may finish out of order: if 0, 1 and 3 are done, the prefix stops at 2 until run 2 is
    // done as well.
    while (nextReady()) {
        ++readyPrefix_;
    }
    return readyPrefix_;
}

std::span<const double> SweepExecution::Results(std::int64_t index) const {
    return {results_.data() + SlotOf(index) * measureCount_, measureCount_};
}

void SweepExecution::Release(std::int64_t count) {
    if (count <= released_.load(std::memory_order_relaxed)) return;
    {
        // Under the lock, so that a thread that has just found no room is already waiting.
        const std::lock_guard lock(mutex_);
        released_.store(count, std::memory_order_release);
    }
    room_.notify_all();
}

std::size_t SweepExecution::MemoryBytes() const {
    return results_.capacity() * sizeof(double) +
           static_cast<std::size_t>(window_) * sizeof(std::atomic<std::int64_t>);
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
    // No thread is left, so this does not wait; it only moves the prefix over the runs already
    // marked. A run that was stopped leaves a gap, and the result is false.
    WaitReady(std::chrono::milliseconds(0));
    return readyPrefix_ == runs_.count;
}

} // namespace mirl
