#pragma once

#include "mirl/app/mirl005_window.hpp"
#include "mirl/app/window_options.hpp"

namespace mirl {

/// The window program's exit status when it cannot start as asked, or its recording is not whole.
inline constexpr int kWindowFailureStatus = 2;

/// The window program: its options read before anything else (--help and --version need no
/// display; a bad command line is reported on standard error), then the application object with
/// Qt's own options, and RunWindow. `afterTick` is for measuring programs; mirl005 passes none.
/// Returns the exit status.
int RunMirl005(int& argc, char** argv, AfterTickObserver afterTick = {});

/// The window program once the application object exists: the --scenario file read, the main
/// window built with it, the --record file started, then the window shown maximised and the
/// message loop run until the window is closed, and the recording finished. A scenario file
/// that cannot be read or a recording that cannot be started is reported in the standard error
/// box before the window opens. Returns 0, or kWindowFailureStatus after such a report.
int RunWindow(Application& application, PerformanceCounter& counter, const WindowOptions& options,
              AfterTickObserver afterTick = {});

} // namespace mirl
