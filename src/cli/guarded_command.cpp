#include "mirl/cli/guarded_command.hpp"

#include <array>
#include <exception>
#include <new>
#include <system_error>
#include <vector>

#include "mirl/base/error.hpp"
#include "mirl/base/write_all.hpp"
#include "mirl/cli/compare_command_line.hpp"
#include "mirl/cli/error_report.hpp"
#include "mirl/cli/simulation_runner.hpp"
#include "mirl/cli/sweep_runner.hpp"

namespace mirl {

namespace {

constexpr int kStandardError = 2;

/// One of mirl-sim's commands: the first argument that names it, the name its usage errors
/// point at, what runs it (given the arguments after its name). A new command is a row of
/// kCommands; its completion then offers it as the first word.
struct Command {
    std::string_view word;
    std::string_view shown;
    int (*run)(std::span<const std::string_view> arguments);
};

constexpr Command kPlainCommand{{}, "mirl-sim", &RunPlainCommand};
constexpr std::array<Command, 2> kCommands{{
    {"sweep", "mirl-sim sweep", &RunSweepCommand},
    {"compare", "mirl-sim compare", &RunCompareCommand},
}};

constexpr auto kCommandWords = [] {
    std::array<std::string_view, kCommands.size()> words{};
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = kCommands[i].word;
    return words;
}();

} // namespace

std::span<const std::string_view> CommandWords() {
    return kCommandWords;
}

int RunMirlSim(int argc, char* argv[]) noexcept {
    const Command* command = &kPlainCommand;
    int first = argc > 0 ? 1 : 0;
    for (const Command& named : kCommands) {
        if (first < argc && argv[first] == named.word) {
            command = &named;
            ++first;
        }
    }
    try {
        try {
            const std::vector<std::string_view> arguments(argv + first, argv + argc);
            return command->run(arguments);
        } catch (const Failure& failure) {
            Report(failure.error(), command->shown);
        } catch (const std::bad_alloc&) {
            // What is left may not hold another string: a line that needs no memory.
            WriteAll(kStandardError, "mirl-sim: out of memory\n");
        } catch (const std::system_error& error) {
            ReportError(std::string("system error: ") + error.what());
        } catch (const std::exception& error) {
            ReportError(error.what());
        }
    } catch (...) {
        // Reporting took memory that was not there.
        WriteAll(kStandardError, "mirl-sim: out of memory\n");
    }
    return kExitFailure;
}

} // namespace mirl
