#pragma once

#include "mirl/app/mirl005_window.hpp"

namespace mirl {

/// The window program: the application object, the main window shown maximised, the message
/// loop until the window is closed. Takes nothing from the command line but Qt's own options.
/// `afterTick` is for measuring programs; mirl005 passes none. Returns the exit status, 0.
int RunMirl005(int& argc, char** argv, AfterTickObserver afterTick = {});

} // namespace mirl
