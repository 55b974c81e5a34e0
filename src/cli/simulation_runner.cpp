#include "mirl/cli/simulation_runner.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "mirl/base/error.hpp"
#include "mirl/base/process_signals.hpp"
#include "mirl/base/write_all.hpp"
#include "mirl/chart/gauged_trends.hpp"
#include "mirl/cli/atomic_file.hpp"
#include "mirl/cli/command_line.hpp"
#include "mirl/cli/csv_writer.hpp"
#include "mirl/cli/end_check.hpp"
#include "mirl/cli/error_report.hpp"
#include "mirl/cli/gui_platform.hpp"
#include "mirl/cli/picture_output.hpp"
#include "mirl/cli/plot_output.hpp"
#include "mirl/cli/plot_recorder.hpp"
#include "mirl/cli/progress_line.hpp"
#include "mirl/cli/scenario_saving.hpp"
#include "mirl/csv/csv_rows.hpp"
#include "mirl/scenario/scenario_run.hpp"

namespace mirl {

// The run loop goes from one event to the next: a row to print, a progress report; the
// ScenarioRun adds the control changes. Between two events it does nothing but call Tick, so a
// tick costs the model's work and a counted loop, however many changes, rows or columns there are.
// A trend chart (--plot) follows every tick: for it the stretches between events go through a
// second loop of the same form that hands the market to the chart's recorder after each tick, so
// the plain run pays nothing for it.

namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

} // namespace

SimulationRunner::SimulationRunner(RunSettings settings) : settings_(std::move(settings)) {}

int SimulationRunner::Run() {
    // Every output is open before the first tick, so one that cannot be written fails the run
    // before it starts; Qt first, since it may end the run.
    std::optional<GuiPlatform> gui;
    if (!settings_.picturePath.empty() || !settings_.plotPath.empty()) gui.emplace();
    std::optional<PictureOutput> picture;
    if (!settings_.picturePath.empty()) {
        picture.emplace(settings_.picturePath, settings_.clientWidth, settings_.clientHeight);
        picture->Prepare();
    }
    std::optional<PlotOutput> plot;
    if (!settings_.plotPath.empty()) {
        plot.emplace(settings_.plotPath, settings_.clientWidth, settings_.clientHeight);
        plot->Prepare();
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
    // One column of the chart's time axis per pixel of its width: at least one per pixel of the
    // plots, which take most of it.
    std::optional<PlotRecorder> recorder;
    if (plot) {
        recorder.emplace(settings_.plotVariables.empty() ? GaugedTrendPanels()
                                                         : TrendPanelsOf(settings_.plotVariables),
                         run.market(), total, static_cast<std::size_t>(settings_.clientWidth),
                         settings_.plotView);
    }
    const std::int64_t every = csv && settings_.run.every > 0 ? settings_.run.every : total;
    const bool csvOnTerminal = csv && !csvFile && isatty(kStandardOutput) != 0;
    const bool showProgress = isatty(kStandardError) != 0 && !csvOnTerminal;
    ProgressLine progress(total, showProgress ? kStandardError : -1);

    if (csv) csv->WriteHeader();
    std::int64_t nextRow = NextRowTick(0, every, total);
    std::int64_t nextReport =
        progress.enabled() ? NextRowTick(0, ProgressLine::kStride, total) : total;
    while (run.ticksDone() < total) {
        const std::int64_t until = std::min(nextRow, nextReport);
        if (recorder)
            run.AdvanceTo(until, *recorder);
        else
            run.AdvanceTo(until);
        if (until == nextRow) {
            if (csv) csv->WriteRow(until, run.market());
            nextRow = NextRowTick(until, every, total);
        }
        if (until == nextReport) {
            progress.Update(until);
            nextReport = NextRowTick(until, ProgressLine::kStride, total);
        }
    }
    progress.Clear();
    // A recording's changes made after its last tick: the last row shows the state the tick
    // left, the picture and the end check the state the program ended in.
    const std::span<const ScheduledChange> late = run.ApplyDueChanges();
    if (recorder) recorder->Changed(run.market(), late);

    // Every output is complete and on disk before any replaces its target, and either all
    // replace their targets or none does.
    if (plot) plot->Render(recorder->Chart());
    if (picture) picture->Render(run.market());
    if (csv) csv->Flush();
    std::vector<AtomicFile*> outputs;
    if (csvFile) outputs.push_back(&*csvFile);
    if (picture) outputs.push_back(&picture->file());
    if (plot) outputs.push_back(&plot->file());
    CommitAll(outputs);

    if (!checking) return 0;
    const EndCheck check = CheckEnd(*settings_.expectedEnd, EndState::Of(run.market(), total));
    if (const int error = WriteAll(kStandardOutput, "mirl-sim: " + check.message + "\n")) {
        throw Failure(Error(std::string("cannot write standard output: ") + std::strerror(error)));
    }
    return check.identical ? 0 : kExitEndDiffers;
}

int RunPlainCommand(std::span<const std::string_view> arguments) {
    CommandLine commandLine = ValueOrThrow(ParseCommandLine(arguments));
    if (const auto text =
            TextInsteadOfRun(commandLine.action, {HelpText, VersionText, CompletionText})) {
        return ShowText(*text);
    }
    HandleEndingSignals();
    if (commandLine.saveScenario) {
        SaveScenario(commandLine.scenarioOutputPath, commandLine.scenario);
        return 0;
    }
    SimulationRunner runner(std::move(commandLine.settings));
    return runner.Run();
}

} // namespace mirl
