#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace mirl {

/// The narrowest the trends window is made to fit beside the main window, frame included.
inline constexpr int kLeastConsoleWidth = 320;
/// The lowest, frame included.
inline constexpr int kLeastConsoleHeight = 240;

/// Where the trends window (the console) goes, as its frame's rectangle in global coordinates: in
/// the screen's available `area`, its title bar within it, beside the main window. Where the
/// room right of the main window's frame takes it whole, it stands there; otherwise (the main
/// window maximised) it stands at the area's right edge, below the main window's caption (the
/// top of `mainClient`, its client area) and right of `controls` (where the main window's
/// controls and captions stand), made smaller where it would not fit. `wanted` is the size its
/// client area asks for and `frame` the margins the window manager adds around it. Only an area
/// too small for kLeastConsoleWidth x kLeastConsoleHeight beside the controls makes it cover
/// them.
QRect ConsoleFrame(const QRect& area, const QRect& mainClient, const QRect& controls, QSize wanted,
                   const QMargins& frame);

} // namespace mirl
