/*
 * Leads from the arguments to an exit status: a leading "sweep" hands the rest to the sweep
 * command, and anything else is parsed as a plain command line whose action selects help, version,
 * saving a scenario or a run.
 */
#include <string_view>
#include <vector>

#include "mirl/cli/atomic_file.hpp"
#include "mirl/cli/cli_error.hpp"
#include "mirl/cli/command_line.hpp"
#include "mirl/cli/error_report.hpp"
#include "mirl/cli/scenario_saving.hpp"
#include "mirl/cli/simulation_runner.hpp"
#include "mirl/cli/sweep_runner.hpp"
#include "mirl/base/write_all.hpp"

int main(int argc, char* argv[]) {
    // With argc 0 there is no program name to skip, and starting at argv + 1 would put the range's
    // start past its end.
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (!arguments.empty() && arguments.front() == "sweep") {
        return mirl::RunSweepCommand(std::span(arguments).subspan(1));
    }
    mirl::CommandLine commandLine;
    try {
        commandLine = mirl::ParseCommandLine(arguments);
    } catch (const mirl::CliError& error) {
        mirl::Report(error);
        return mirl::kExitFailure;
    }
    constexpr int kStandardOutput = 1;
    switch (commandLine.action) {
    case mirl::CommandAction::ShowHelp:
        // A nonzero result from WriteAll becomes kExitFailure, so a caller can tell that the text
        // did not get out.
        return mirl::WriteAll(kStandardOutput, mirl::HelpText()) == 0 ? 0 : mirl::kExitFailure;
    case mirl::CommandAction::ShowVersion:
        return mirl::WriteAll(kStandardOutput, mirl::VersionText()) == 0 ? 0 : mirl::kExitFailure;
    case mirl::CommandAction::SaveScenario:
        // Comes before the save, so a signal during it finds the cleanup in place.
        mirl::InstallTemporaryFileCleanup();
        try {
            mirl::SaveScenario(commandLine.scenarioOutputPath, commandLine.scenario);
        } catch (const mirl::CliError& error) {
            mirl::Report(error);
            return mirl::kExitFailure;
        }
        return 0;
    case mirl::CommandAction::Run:
        break;
    }
    mirl::InstallTemporaryFileCleanup();
    mirl::SimulationRunner runner(std::move(commandLine.settings));
    return runner.Run();
}
