#include "mirl/app/window_program.hpp"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirl/app/classroom_session.hpp"
#include "mirl/app/session_recording.hpp"
#include "mirl/app/trends_window.hpp"
#include "mirl/base/process_signals.hpp"
#include "mirl/base/text.hpp"
#include "mirl/platform/application.hpp"
#include "mirl/platform/message_loop.hpp"
#include "mirl/platform/performance_counter.hpp"
#include "mirl/qtext/qt_string.hpp"
#include "mirl/scenario/merged_run.hpp"
#include "mirl/scenario/scenario_parser.hpp"

namespace mirl {

namespace {

/// Writes all of `text` to `stream`; false when it could not.
bool Print(std::FILE* stream, std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    return std::fflush(stream) == 0 && written;
}

} // namespace

int RunMirl005(int& argc, char** argv, AfterTickObserver afterTick) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    Result<WindowOptions> parsed = ParseWindowOptions(arguments);
    if (!parsed) {
        std::string report = "mirl005: " + Escaped(parsed.error().Text()) + "\n";
        if (parsed.error().usage) report += "Try 'mirl005 --help' for more information.\n";
        Print(stderr, report);
        return kWindowFailureStatus;
    }
    const WindowOptions& options = *parsed;
    if (const auto text = TextInsteadOfRun(
            options.action, {WindowHelpText, WindowVersionText, WindowCompletionText})) {
        return Print(stdout, *text) ? 0 : kWindowFailureStatus;
    }

    // A recording into a pipe whose reader has gone fails with EPIPE and is reported as any
    // failed write is, instead of ending the program without a word.
    IgnoreBrokenPipes();

    // Qt gets the program name and its own options; it keeps the array for the program's life.
    static char fallbackName[] = "mirl005";
    std::vector<char*> qtArguments{argc > 0 ? argv[0] : fallbackName};
    for (const std::size_t i : options.qtArguments) {
        qtArguments.push_back(argv[i + 1]);
    }
    int qtCount = static_cast<int>(qtArguments.size());
    qtArguments.push_back(nullptr);
    Application application(qtCount, qtArguments.data());
    MonotonicCounter counter;
    return RunWindow(application, counter, options, std::move(afterTick));
}

int RunWindow(Application& application, PerformanceCounter& counter, const WindowOptions& options,
              AfterTickObserver afterTick) {
    Scenario opening;
    if (!options.scenarioPath.empty()) {
        Result<Scenario> read = ReadScenarioFile(options.scenarioPath);
        if (!read) {
            application.ReportError(read.error());
            return kWindowFailureStatus;
        }
        opening = std::move(read).value();
        if (const Status checked = CheckStartTexts(opening); !checked) {
            application.ReportError(checked.error());
            return kWindowFailureStatus;
        }
    }

    std::optional<Scenario> compared;
    if (!options.comparePath.empty()) {
        Result<Scenario> read = ReadScenarioFile(options.comparePath);
        if (!read) {
            application.ReportError(read.error());
            return kWindowFailureStatus;
        }
        if (const Status checked = CheckStartTexts(*read); !checked) {
            application.ReportError(checked.error());
            return kWindowFailureStatus;
        }
        compared = std::move(read).value();
    }

    MessageLoop loop(application);
    TMirl005 window(application, loop, counter, opening, options.settings);
    window.SetOpeningName(options.scenarioPath);
    SessionRecording recording(application);
    if (!options.recordPath.empty()) {
        if (const Status started = recording.Start(options.recordPath, window); !started) {
            application.ReportError(started.error());
            return kWindowFailureStatus;
        }
        window.SetRecording(&recording);
    }
    std::unique_ptr<ClassroomSession> classroom;
    if (options.classroom) {
        classroom = std::make_unique<ClassroomSession>(window, *options.classroom);
        if (const Status started = classroom->Start(); !started) {
            application.ReportError(started.error());
            return kWindowFailureStatus;
        }
        // The teacher hands this line to the class, as it stands.
        Print(stdout, classroom->InvitationLine());
    }
    window.SetAfterTick(std::move(afterTick));
    window.ShowMaximised();
    if (options.trends || compared) window.ShowTrends();
    if (compared) window.Trends()->Compare(*compared, ToQString(options.comparePath));
    if (classroom) classroom->ShowPanel();
    loop.Run();
    // Changes made after the last tick, up to the end of the loop, are recorded before the end.
    return recording.Finish(window) ? 0 : kWindowFailureStatus;
}

} // namespace mirl
