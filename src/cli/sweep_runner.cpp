#include "mirl/cli/sweep_runner.hpp"

#include <chrono>
#include <cstring>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "mirl/base/error.hpp"
#include "mirl/base/file_replacement.hpp"
#include "mirl/base/process_signals.hpp"
#include "mirl/base/write_all.hpp"
#include "mirl/cli/atomic_file.hpp"
#include "mirl/cli/error_report.hpp"
#include "mirl/cli/progress_line.hpp"
#include "mirl/cli/sweep_plot.hpp"
#include "mirl/sweep/sweep_csv.hpp"
#include "mirl/sweep/sweep_execution.hpp"

namespace mirl {

// The main thread waits for the first run not yet written, writes the rows that are ready, and
// now and then the progress line; the threads do the runs. Rows collect in a buffer that goes out
// when it is large or a while has passed, so that rows on standard output come as the sweep goes
// without a write for each.

namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;
constexpr auto kWake = std::chrono::milliseconds(100);
constexpr auto kFlushInterval = std::chrono::milliseconds(500);
constexpr std::size_t kFlushSize = 1 << 16;

/// Where the CSV goes: the --output file, or standard output.
class CsvSink {
public:
    explicit CsvSink(AtomicFile* file) : file_(file) {}

    void Write(std::string& pending) {
        if (pending.empty()) return;
        if (file_) {
            file_->Write(pending);
        } else if (const int error = WriteAll(kStandardOutput, pending)) {
            throw Failure(
                Error(std::string("cannot write standard output: ") + std::strerror(error)));
        }
        pending.clear();
    }

private:
    AtomicFile* file_;
};

} // namespace

SweepRunner::SweepRunner(SweepSettings settings) : settings_(std::move(settings)) {}

int SweepRunner::Run() {
    const SweepPlan& plan = settings_.plan;
    // Every output is open before the first run; the chart first, because it starts Qt.
    std::optional<SweepPlotOutput> plot;
    if (!settings_.plotPath.empty()) {
        plot.emplace(settings_.plotPath, settings_.heatMap);
        plot->Prepare();
    }
    std::optional<AtomicFile> csvFile;
    if (!settings_.outputPath.empty()) {
        csvFile.emplace();
        csvFile->Open(settings_.outputPath);
    }
    CsvSink sink(csvFile ? &*csvFile : nullptr);
    std::optional<FolderReplacement> seriesFolder;
    std::optional<RunSeries> series;
    if (!settings_.seriesPath.empty()) {
        seriesFolder.emplace();
        ThrowIfFailed(seriesFolder->Open(settings_.seriesPath));
        series = settings_.series;
        series->folder = &*seriesFolder;
    }

    const RunRange runs = settings_.runs;
    const bool csvOnTerminal = !csvFile && isatty(kStandardOutput) != 0;
    const bool showProgress = isatty(kStandardError) != 0 && !csvOnTerminal;
    ProgressLine progress(runs.count, showProgress ? kStandardError : -1,
                          ProgressLine::Clock::now(), {"run", true, true});
    const double totalTicks =
        static_cast<double>(runs.count) * static_cast<double>(plan.base.ticks);

    StopSignals stopSignals;
    std::optional<SweepExecution> execution;
    // A signal is noted by the handler and read here between two waits; the execution's
    // destructor then stops its threads.
    execution.emplace(plan, runs, settings_.jobs, std::stop_token(), std::nullopt,
                      series ? &*series : nullptr);

    // The rows ready go out in run order and their slots are released; the chart keeps the
    // first measure of every run.
    std::string pending = settings_.shard == 1 ? SweepCsvHeader(plan) : std::string();
    std::vector<double> plotted;
    if (plot) plotted.reserve(static_cast<std::size_t>(runs.count));
    std::int64_t written = 0;
    const auto takeReady = [&](std::int64_t ready) {
        for (; written < ready; ++written) {
            const std::span<const double> results = execution->Results(written);
            AppendSweepRow(pending, plan, runs.first + written, results);
            if (plot) plotted.push_back(results[settings_.plotMeasure]);
        }
        execution->Release(written);
    };
    auto lastFlush = ProgressLine::Clock::now();
    while (written < runs.count && !stopSignals.received() && !execution->ended()) {
        takeReady(execution->WaitReady(kWake));
        const auto now = ProgressLine::Clock::now();
        if (pending.size() >= kFlushSize || now - lastFlush >= kFlushInterval) {
            sink.Write(pending);
            lastFlush = now;
        }
        progress.Update(execution->runsDone(),
                        static_cast<double>(execution->ticksDone()) / totalTicks, now);
    }
    progress.Clear();

    // A stopped sweep keeps nothing it has written: the threads end within milliseconds, and the
    // program ends by the signal.
    const auto endIfStopped = [&] {
        if (!stopSignals.received()) return;
        execution.reset();
        if (csvFile) csvFile->Abandon();
        if (plot) plot->file().Abandon();
        if (seriesFolder) seriesFolder->Abandon();
        stopSignals.EndProgram();
    };
    endIfStopped();
    execution->Finish(); // rethrows what a thread threw
    takeReady(runs.count);
    sink.Write(pending);

    if (plot) plot->Render(plan, plotted, settings_.plotMeasure);
    endIfStopped();
    std::vector<AtomicFile*> outputs;
    if (csvFile) outputs.push_back(&*csvFile);
    if (plot) outputs.push_back(&plot->file());
    // The folder of the series first: a file that fails after it puts it back.
    if (seriesFolder) ThrowIfFailed(seriesFolder->Commit());
    try {
        CommitAll(outputs);
    } catch (...) {
        if (seriesFolder) seriesFolder->Undo();
        throw;
    }
    return 0;
}

int RunSweepCommand(std::span<const std::string_view> arguments) {
    SweepCommandLine commandLine = ValueOrThrow(ParseSweepCommandLine(arguments));
    if (const auto text = TextInsteadOfRun(commandLine.action,
                                           {SweepHelpText, VersionText, SweepCompletionText})) {
        return ShowText(*text);
    }
    HandleEndingSignals();
    SweepRunner runner(std::move(commandLine.settings));
    return runner.Run();
}

} // namespace mirl
