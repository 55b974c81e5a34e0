// Measures the window program from the inside: runs the very window, idle loop and pacing of
// mirl005, with an after-tick observer that notes when the first tick comes and counts the ticks of
// a measuring span, then closes the window and prints its figures as name=value lines.
// tools/measure-window.sh runs it in a virtual X server.
//
// Usage: mirl005-probe [--launched-at-ns=N] [--warm-up-s=S] [--span-s=S] [--unpaced]
//                      [MIRL005 OPTION]...
//   --launched-at-ns  when the caller launched the probe, CLOCK_REALTIME in ns (date +%s%N); the
//                     first tick is timed from there. Without it, from the process's start time
//                     in /proc/self/stat, which the kernel keeps in steps of 10 ms.
//   --warm-up-s       seconds after the first tick before the span starts (default 1)
//   --span-s          length of the measuring span in seconds (default 10)
//   --unpaced         the same window and loop with a performance counter of frequency 0, which
//                     the loop takes as "no pacing": every idle call ticks and pumps once. Shows
//                     how many ticks per second the window could run, the headroom above 1200.
// Any other argument is mirl005's (--record FILE, --scenario FILE, --gentle, Qt's own); --unpaced
// takes none. Besides the ticks it reports the processor time of the UI thread and of the whole
// process over the span, as shares of one core.

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "mirl/app/window_options.hpp"
#include "mirl/app/window_program.hpp"
#include "mirl/platform/application.hpp"
#include "mirl/platform/performance_counter.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;
using Seconds = std::chrono::duration<double>;

struct ProbeSettings {
    std::optional<std::int64_t> launchedAtNs; ///< CLOCK_REALTIME, ns
    double warmUpS = 1.0;
    double spanS = 10.0;
    bool unpaced = false;
};

std::int64_t ReadClockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

/// Milliseconds since the process started, by the kernel's start time (field 22 of
/// /proc/self/stat, clock ticks since boot) against CLOCK_BOOTTIME.
std::optional<double> MsSinceProcessStart() {
    std::ifstream file("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t commEnd = stat.rfind(')');
    if (commEnd == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(commEnd + 1));
    std::string field;
    // After the command name come fields 3, 4, ...; the start time is field 22.
    for (int number = 3; number <= 22; ++number) {
        if (!(fields >> field)) return std::nullopt;
    }
    const double startS = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    const double nowS = static_cast<double>(ReadClockNs(CLOCK_BOOTTIME)) / 1e9;
    return (nowS - startS) * 1000.0;
}

/// A line of /proc/self/status such as "VmRSS:  45120 kB", as its number of kB.
std::optional<long> StatusKb(std::string_view name) {
    std::ifstream file("/proc/self/status");
    std::string line;
    while (std::getline(file, line)) {
        if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':') {
            return std::stol(line.substr(name.size() + 1));
        }
    }
    return std::nullopt;
}

bool ParseSeconds(std::string_view text, double& seconds) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    return error == std::errc{} && end == text.data() + text.size();
}

/// The user-interface thread's time on a processor and time spent waiting for one, ns
/// (/proc/self/schedstat). The waiting shows how much other programs held the processors.
struct SchedulerTimes {
    double runNs = 0;
    double waitNs = 0;
};

SchedulerTimes ReadSchedulerTimes() {
    std::ifstream file("/proc/self/schedstat");
    SchedulerTimes times;
    file >> times.runNs >> times.waitNs;
    return times;
}

/// The processor time of the whole process, every thread of it (Qt's event reader among them),
/// user and system, ns.
double ProcessCpuNs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ns = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) * 1e9 + static_cast<double>(time.tv_usec) * 1e3;
    };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

/// Takes the probe's own options out of argv, leaving Qt's.
std::optional<ProbeSettings> TakeSettings(int& argc, char** argv) {
    ProbeSettings settings;
    std::vector<char*> kept{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&](std::string_view option) -> std::optional<std::string_view> {
            if (!arg.starts_with(option)) return std::nullopt;
            return arg.substr(option.size());
        };
        if (const auto ns = value("--launched-at-ns=")) {
            std::int64_t parsed = 0;
            const auto [end, error] = std::from_chars(ns->data(), ns->data() + ns->size(), parsed);
            if (error != std::errc{} || end != ns->data() + ns->size()) return std::nullopt;
            settings.launchedAtNs = parsed;
        } else if (const auto warmUp = value("--warm-up-s=")) {
            if (!ParseSeconds(*warmUp, settings.warmUpS)) return std::nullopt;
        } else if (const auto span = value("--span-s=")) {
            if (!ParseSeconds(*span, settings.spanS)) return std::nullopt;
        } else if (arg == "--unpaced") {
            settings.unpaced = true;
        } else {
            kept.push_back(argv[i]);
        }
    }
    if (!(settings.warmUpS >= 0 && settings.spanS > 0)) return std::nullopt;
    argc = static_cast<int>(kept.size());
    std::copy(kept.begin(), kept.end(), argv);
    argv[argc] = nullptr;
    return settings;
}

/// What the observer has seen.
struct Figures {
    std::optional<double> firstTickMs;
    const char* firstTickFrom = "";
    std::int64_t ticks = 0;
    std::optional<Clock::time_point> firstTick;
    std::optional<Clock::time_point> spanStart;
    Clock::time_point lastTick;
    std::int64_t spanTicks = 0;
    double spanSeconds = 0;
    double longestGapMs = 0;
    std::optional<long> rssKb;
    SchedulerTimes spanStartTimes;
    SchedulerTimes spanEndTimes;
    double spanStartCpuNs = 0;
    double spanEndCpuNs = 0;
    bool closing = false;
};

/// A performance counter of frequency 0: the pacing threshold is then 0 and every pacing loop ends
/// after one pump.
class UnpacedCounter final : public mirl::PerformanceCounter {
public:
    std::int64_t Frequency() override { return 0; }
    std::int64_t Now() override { return 0; }
};

/// RunMirl005 with the unpaced counter in place of the monotonic one: the window program's
/// options too (--classroom, --trends, ...), once Qt has taken its own.
int RunUnpaced(int& argc, char** argv, mirl::AfterTickObserver afterTick) {
    mirl::Application application(argc, argv);
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const mirl::Result<mirl::WindowOptions> options = mirl::ParseWindowOptions(arguments);
    if (!options) {
        std::fprintf(stderr, "mirl005-probe: %s\n", options.error().Text().c_str());
        return 2;
    }
    UnpacedCounter counter;
    return mirl::RunWindow(application, counter, *options, std::move(afterTick));
}

void CloseMainWindow() {
    QMetaObject::invokeMethod(
        qApp,
        [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->isVisible()) widget->close();
            }
        },
        Qt::QueuedConnection);
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<ProbeSettings> settings = TakeSettings(argc, argv);
    if (!settings) {
        std::fprintf(stderr, "usage: mirl005-probe [--launched-at-ns=N] [--warm-up-s=S] "
                             "[--span-s=S] [--unpaced]\n");
        return 2;
    }

    Figures figures;
    const auto observe = [&](const mirl::Market&) {
        const Clock::time_point now = Clock::now();
        ++figures.ticks;
        if (!figures.firstTick) {
            figures.firstTick = now;
            if (settings->launchedAtNs) {
                figures.firstTickMs =
                    static_cast<double>(ReadClockNs(CLOCK_REALTIME) - *settings->launchedAtNs) /
                    1e6;
                figures.firstTickFrom = "launch";
            } else {
                figures.firstTickMs = MsSinceProcessStart();
                figures.firstTickFrom = "process start";
            }
        } else if (figures.spanStart && !figures.closing) {
            figures.longestGapMs =
                std::max(figures.longestGapMs, Milliseconds(now - figures.lastTick).count());
            ++figures.spanTicks;
            const double spanSeconds = Seconds(now - *figures.spanStart).count();
            if (spanSeconds >= settings->spanS) {
                figures.spanSeconds = spanSeconds;
                figures.rssKb = StatusKb("VmRSS");
                figures.spanEndTimes = ReadSchedulerTimes();
                figures.spanEndCpuNs = ProcessCpuNs();
                figures.closing = true;
                CloseMainWindow();
            }
        } else if (!figures.spanStart &&
                   Seconds(now - *figures.firstTick).count() >= settings->warmUpS) {
            figures.spanStart = now;
            figures.spanStartTimes = ReadSchedulerTimes();
            figures.spanStartCpuNs = ProcessCpuNs();
        }
        figures.lastTick = now;
    };
    const int status =
        settings->unpaced ? RunUnpaced(argc, argv, observe) : mirl::RunMirl005(argc, argv, observe);

    if (figures.firstTickMs) {
        std::printf("first_tick_ms=%.1f\nfirst_tick_from=%s\n", *figures.firstTickMs,
                    figures.firstTickFrom);
    }
    if (figures.spanSeconds > 0) {
        std::printf("span_s=%.3f\nspan_ticks=%lld\ntick_rate=%.1f\nlongest_gap_ms=%.2f\n",
                    figures.spanSeconds, static_cast<long long>(figures.spanTicks),
                    static_cast<double>(figures.spanTicks) / figures.spanSeconds,
                    figures.longestGapMs);
    }
    if (figures.spanSeconds > 0) {
        const double spanMs = figures.spanSeconds * 1000.0;
        std::printf(
            "cpu_percent=%.1f\nrunqueue_wait_percent=%.1f\nprocess_cpu_percent=%.1f\n",
            (figures.spanEndTimes.runNs - figures.spanStartTimes.runNs) / 1e6 / spanMs * 100,
            (figures.spanEndTimes.waitNs - figures.spanStartTimes.waitNs) / 1e6 / spanMs * 100,
            (figures.spanEndCpuNs - figures.spanStartCpuNs) / 1e6 / spanMs * 100);
    }
    if (figures.rssKb) std::printf("vm_rss_kb=%ld\n", *figures.rssKb);
    if (const auto peak = StatusKb("VmHWM")) std::printf("vm_hwm_kb=%ld\n", *peak);
    std::printf("ticks=%lld\nexit_status=%d\n", static_cast<long long>(figures.ticks), status);
    return figures.spanSeconds > 0 ? status : 1;
}
