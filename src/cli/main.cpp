#include <span>
#include <string_view>
#include <vector>

#include "mirl/base/process_signals.hpp"
#include "mirl/base/write_all.hpp"
#include "mirl/cli/atomic_file.hpp"
#include "mirl/cli/command_line.hpp"
#include "mirl/cli/error_report.hpp"
#include "mirl/cli/guarded_command.hpp"
#include "mirl/cli/scenario_saving.hpp"
#include "mirl/cli/simulation_runner.hpp"
#include "mirl/cli/sweep_runner.hpp"

namespace {

/// The command the arguments name; throws what fails.
int RunCommand(std::span<const std::string_view> arguments) {
    if (!arguments.empty() && arguments.front() == "sweep") {
        return mirl::RunSweepCommand(arguments.subspan(1));
    }
    mirl::CommandLine commandLine = mirl::ParseCommandLine(arguments);
    constexpr int kStandardOutput = 1;
    switch (commandLine.action) {
    case mirl::CommandAction::ShowHelp:
        return mirl::WriteAll(kStandardOutput, mirl::HelpText()) == 0 ? 0 : mirl::kExitFailure;
    case mirl::CommandAction::ShowVersion:
        return mirl::WriteAll(kStandardOutput, mirl::VersionText()) == 0 ? 0 : mirl::kExitFailure;
    case mirl::CommandAction::SaveScenario:
        mirl::HandleEndingSignals();
        mirl::SaveScenario(commandLine.scenarioOutputPath, commandLine.scenario);
        return 0;
    case mirl::CommandAction::Run:
        break;
    }
    mirl::HandleEndingSignals();
    mirl::SimulationRunner runner(std::move(commandLine.settings));
    return runner.Run();
}

} // namespace

int main(int argc, char* argv[]) {
    return mirl::RunGuarded([argc, argv] {
        const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
        return RunCommand(arguments);
    });
}
