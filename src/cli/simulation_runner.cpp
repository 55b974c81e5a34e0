#include "mirl/cli/simulation_runner.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "mirl/cli/atomic_file.hpp"
#include "mirl/cli/cli_error.hpp"
#include "mirl/cli/csv_writer.hpp"
#include "mirl/cli/end_check.hpp"
#include "mirl/cli/error_report.hpp"
#include "mirl/cli/picture_output.hpp"
#include "mirl/cli/progress_line.hpp"
#include "mirl/cli/write_all.hpp"
#include "mirl/scenario/scenario_run.hpp"

namespace mirl {

// The run loop goes from one event to the next: a row to print, a progress report; the
// ScenarioRun adds the control changes. Between two events it does nothing but call Tick, so a
// tick costs the model's work and a counted loop, however many changes, rows or columns there are.

namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

/// The next tick after `done` that is a multiple of `every`, or the last tick if that comes first.
std::int64_t NextStop(std::int64_t done, std::int64_t every, std::int64_t last) {
    return last - done > every ? done + every : last;
}

} // namespace

SimulationRunner::SimulationRunner(RunSettings settings) : settings_(std::move(settings)) {}

int SimulationRunner::Run() {
    try {
        return RunAndCommit();
    } catch (const CliError& error) {
        Report(error);
        return kExitFailure;
    }
}

int SimulationRunner::RunAndCommit() {
    // Every output is open before the first tick, so one that cannot be written fails the run
    // before it starts; the picture first, because it starts Qt.
    std::optional<PictureOutput> picture;
    if (!settings_.picturePath.empty()) {
        picture.emplace(settings_.picturePath, settings_.clientWidth, settings_.clientHeight);
        picture->Prepare();
    }
    std::optional<AtomicFile> csvFile;
    if (!settings_.outputPath.empty()) {
        csvFile.emplace();
        csvFile->Open(settings_.outputPath);
    }
    // With --check-end standard output carries the verdict alone; the CSV goes to a file or
    // nowhere.
    const bool checking = settings_.expectedEnd.has_value();
    std::optional<CsvWriter> csv;
    if (csvFile) {
        csv.emplace(settings_.run.columns, csvFile->fd(), "'" + settings_.outputPath + "'");
    } else if (!checking) {
        csv.emplace(settings_.run.columns, kStandardOutput, "standard output");
    }

    ScenarioRun run(settings_.run);

    const std::int64_t total = settings_.run.ticks;
    const std::int64_t every = csv && settings_.run.every > 0 ? settings_.run.every : total;
    const bool csvOnTerminal = csv && !csvFile && isatty(kStandardOutput) != 0;
    const bool showProgress = isatty(kStandardError) != 0 && !csvOnTerminal;
    ProgressLine progress(total, showProgress ? kStandardError : -1);

    if (csv) csv->WriteHeader();
    std::int64_t nextRow = NextStop(0, every, total);
    std::int64_t nextReport =
        progress.enabled() ? NextStop(0, ProgressLine::kStride, total) : total;
    while (run.ticksDone() < total) {
        const std::int64_t until = std::min(nextRow, nextReport);
        run.AdvanceTo(until);
        if (until == nextRow) {
            if (csv) csv->WriteRow(until, run.market());
            nextRow = NextStop(until, every, total);
        }
        if (until == nextReport) {
            progress.Update(until);
            nextReport = NextStop(until, ProgressLine::kStride, total);
        }
    }
    progress.Clear();
    // A recording's changes made after its last tick: the last row shows the state the tick
    // left, the picture and the end check the state the program ended in.
    run.ApplyDueChanges();

    // Both outputs are complete and on disk before either replaces its target, and either both
    // replace their targets or neither does.
    if (picture) picture->Render(run.market());
    if (csv) csv->Flush();
    std::vector<AtomicFile*> outputs;
    if (csvFile) outputs.push_back(&*csvFile);
    if (picture) outputs.push_back(&picture->file());
    CommitAll(outputs);

    if (!checking) return 0;
    const EndCheck check = CheckEnd(*settings_.expectedEnd, EndState::Of(run.market(), total));
    if (const int error = WriteAll(kStandardOutput, "mirl-sim: " + check.message + "\n")) {
        throw CliError(std::string("cannot write standard output: ") + std::strerror(error));
    }
    return check.identical ? 0 : kExitEndDiffers;
}

} // namespace mirl
