#pragma once

#include "mirl/shell/zoom.hpp"

namespace mirl {

/// How the main window runs beyond what it always does; every setting off, it looks and behaves
/// as laid out. The command line fills it; tests fill it directly.
struct WindowSettings {
    /// The window drawn this many times larger (kMinZoom to kMaxZoom); Ctrl+Plus, Ctrl+Minus and
    /// Ctrl+0 change it while the window runs.
    double zoom = kMinZoom;
    /// A typed number takes effect when Enter is pressed or the control is left, not at every
    /// keystroke; arrows and the Up and Down keys still act at once.
    bool applyOnEnter = false;
    /// Between ticks the window waits for the next one to be due instead of polling the clock.
    bool gentle = false;
};

} // namespace mirl
