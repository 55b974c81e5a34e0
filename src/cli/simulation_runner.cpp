#include "mirl/cli/simulation_runner.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "mirl/cli/atomic_file.hpp"
#include "mirl/cli/cli_error.hpp"
#include "mirl/cli/csv_writer.hpp"
#include "mirl/cli/error_report.hpp"
#include "mirl/cli/picture_output.hpp"
#include "mirl/cli/progress_line.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/model/value_rule.hpp"

namespace mirl {

// The run loop goes from one event to the next: a row to print, a control change due, a progress
// report. Between two events it does nothing but call Tick, so a tick costs the model's work and
// a counted loop, however many changes, rows or columns there are.

namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

void RunTicks(Market& market, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
        market.Tick();
    }
}

/// The next tick after `done` that is a multiple of `every`, or the last tick if that comes first.
std::int64_t NextStop(std::int64_t done, std::int64_t every, std::int64_t last) {
    return last - done > every ? done + every : last;
}

} // namespace

SimulationRunner::SimulationRunner(RunSettings settings) : settings_(std::move(settings)) {}

void SimulationRunner::Start() {
    const auto& texts = settings_.controlTexts;
    market_.InitModel(
        [&texts](ControlId id) { return ValueOf(texts[Index(id)], ControlOf(id).minValue); });
    for (const VariableSetting& setting : settings_.variableSettings) {
        market_.*setting.member = setting.value;
    }
}

std::size_t SimulationRunner::ApplyChanges(std::size_t next, std::int64_t tick) {
    const auto& changes = settings_.changes;
    for (; next < changes.size() && changes[next].tick == tick; ++next) {
        const ScheduledChange& change = changes[next];
        std::string& text = settings_.controlTexts[Index(change.control)];
        text = change.text;
        ApplyControlValue(market_, change.control,
                          ValueOf(text, ControlOf(change.control).minValue));
    }
    return next;
}

int SimulationRunner::Run() {
    try {
        RunAndCommit();
    } catch (const CliError& error) {
        Report(error);
        return kExitFailure;
    }
    return 0;
}

void SimulationRunner::RunAndCommit() {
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

    Start();

    const std::int64_t total = settings_.ticks;
    const std::int64_t every = settings_.every > 0 ? settings_.every : total;
    const bool csvOnTerminal = !csvFile && isatty(kStandardOutput) != 0;
    const bool showProgress = isatty(kStandardError) != 0 && !csvOnTerminal;
    ProgressLine progress(total, showProgress ? kStandardError : -1);

    CsvWriter csv(settings_.columns, csvFile ? csvFile->fd() : kStandardOutput,
                  csvFile ? "'" + settings_.outputPath + "'" : "standard output");
    csv.WriteHeader();

    std::int64_t done = 0;
    std::int64_t nextRow = NextStop(0, every, total);
    std::int64_t nextReport =
        progress.enabled() ? NextStop(0, ProgressLine::kStride, total) : total;
    std::size_t nextChange = ApplyChanges(0, 1);
    while (done < total) {
        std::int64_t until = std::min(nextRow, nextReport);
        if (nextChange < settings_.changes.size()) {
            until = std::min(until, settings_.changes[nextChange].tick - 1);
        }
        RunTicks(market_, until - done);
        done = until;
        if (done == nextRow) {
            csv.WriteRow(done, market_);
            nextRow = NextStop(done, every, total);
        }
        if (done == nextReport) {
            progress.Update(done);
            nextReport = NextStop(done, ProgressLine::kStride, total);
        }
        nextChange = ApplyChanges(nextChange, done + 1);
    }
    progress.Clear();

    // Both outputs are complete and on disk before either replaces its target, and either both
    // replace their targets or neither does.
    if (picture) picture->Render(market_);
    csv.Flush();
    std::vector<AtomicFile*> outputs;
    if (csvFile) outputs.push_back(&*csvFile);
    if (picture) outputs.push_back(&picture->file());
    CommitAll(outputs);
}

} // namespace mirl
