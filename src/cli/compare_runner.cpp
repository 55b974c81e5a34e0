/*
 * Runs several scenarios side by side, writes their rows as CSV and, when a plot path is set,
 * draws their chart. Run opens the outputs first, then moves one RunComparison from stop to stop,
 * a stop being the next row or progress report, whichever comes sooner. Rows are written at the
 * stops, while the recorder goes along with each advance. The files replace their targets together
 * at the end, and the partings are reported after that.
 */
#include "mirl/cli/compare_runner.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "mirl/cli/atomic_file.hpp"
#include "mirl/cli/csv_writer.hpp"
#include "mirl/cli/error_report.hpp"
#include "mirl/cli/gui_platform.hpp"
#include "mirl/cli/plot_output.hpp"
#include "mirl/cli/progress_line.hpp"
#include "mirl/compare/parting_text.hpp"
#include "mirl/compare/run_comparison.hpp"
#include "mirl/csv/csv_rows.hpp"

namespace mirl {

namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

/// "41873, 25000" for the lengths of the runs.
std::string Lengths(std::span<const MergedRun> runs) {
    std::string text;
    for (const MergedRun& run : runs)
        text += (text.empty() ? "" : ", ") + std::to_string(run.ticks);
    return text;
}

} // namespace

std::int64_t ComparedTicks(std::span<const MergedRun> runs) {
    // The first run seeds the minimum, so `runs` must not be empty; 41873 and 25000 give 25000.
    std::int64_t ticks = runs.front().ticks;
    for (const MergedRun& run : runs)
        ticks = std::min(ticks, run.ticks);
    return ticks;
}

CompareRunner::CompareRunner(CompareSettings settings) : settings_(std::move(settings)) {}

int CompareRunner::Run() {
    // Declared before the plot and so destroyed after it, on an exception too: the plot draws with
    // Qt.
    std::optional<GuiPlatform> gui;
    if (!settings_.plotPath.empty()) gui.emplace();
    std::optional<PlotOutput> plot;
    if (!settings_.plotPath.empty()) {
        plot.emplace(settings_.plotPath, settings_.width, settings_.height);
        plot->Prepare();
    }
    std::optional<AtomicFile> csvFile;
    if (!settings_.outputPath.empty()) {
        csvFile.emplace();
        csvFile->Open(settings_.outputPath);
    }
    // The writer gets a bare descriptor, so the file has to be open by now.
    CsvWriter csv(settings_.columns, csvFile ? csvFile->fd() : kStandardOutput,
                  csvFile ? "'" + settings_.outputPath + "'" : "standard output");

    const std::int64_t total = ComparedTicks(settings_.runs);
    const bool sameLength =
        std::all_of(settings_.runs.begin(), settings_.runs.end(),
                    [total](const MergedRun& run) { return run.ticks == total; });
    if (!sameLength) {
        ReportError("note: the runs last " + Lengths(settings_.runs) +
                    " ticks; they are compared over the shortest, " + std::to_string(total));
    }

    RunComparison comparison(settings_.runs);
    std::optional<PlotRecorder> recorder;
    if (plot) {
        // Taken before the first advance, since the recorder wants the markets as they stand
        // before any tick.
        std::vector<const Market*> starts;
        for (std::size_t r = 0; r < comparison.size(); ++r)
            starts.push_back(&comparison.market(r));
        recorder.emplace(settings_.plotVariables.empty() ? GaugedTrendPanels()
                                                         : TrendPanelsOf(settings_.plotVariables),
                         settings_.names, starts, total, static_cast<std::size_t>(settings_.width),
                         settings_.plotView);
    }
    std::vector<std::string> fields;
    for (const std::string& name : settings_.names)
        fields.push_back(CsvField(name));

    const std::int64_t every = settings_.every > 0 ? settings_.every : total;
    const bool csvOnTerminal = !csvFile && isatty(kStandardOutput) != 0;
    // Rows on the terminal would mix with a progress line, so then there is none.
    ProgressLine progress(total,
                          isatty(kStandardError) != 0 && !csvOnTerminal ? kStandardError : -1);

    csv.WriteHeader("run");
    std::int64_t nextRow = NextRowTick(0, every, total);
    // Without a progress line this is the last tick, which adds no stop of its own.
    std::int64_t nextReport =
        progress.enabled() ? NextRowTick(0, ProgressLine::kStride, total) : total;
    while (comparison.ticksDone() < total) {
        const std::int64_t until = std::min(nextRow, nextReport);
        if (recorder)
            comparison.AdvanceTo(until, *recorder);
        else
            comparison.AdvanceTo(until);
        // Both may be due at one tick, and each moves on only its own mark. With a total of 25000
        // and `every` 10000, rows follow ticks 10000, 20000 and 25000.
        if (until == nextRow) {
            for (std::size_t r = 0; r < comparison.size(); ++r)
                csv.WriteRow(fields[r], until, comparison.market(r));
            nextRow = NextRowTick(until, every, total);
        }
        if (until == nextReport) {
            progress.Update(until);
            nextReport = NextRowTick(until, ProgressLine::kStride, total);
        }
    }
    progress.Clear();
    if (recorder) comparison.ApplyDueChanges(*recorder);

    // Drawing and flushing can throw, so both come before the commit, while the targets are still
    // untouched.
    if (plot) plot->Render(recorder->Chart());
    csv.Flush();
    std::vector<AtomicFile*> outputs;
    if (csvFile) outputs.push_back(&*csvFile);
    if (plot) outputs.push_back(&plot->file());
    CommitAll(outputs);

    for (const Parting& parting : comparison.partings())
        ReportError(PartingText(parting, settings_.names, total));
    return 0;
}

} // namespace mirl
