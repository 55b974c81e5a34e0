#pragma once

#include <QSize>

#include <functional>

class QWidget;

namespace mirl {

// No window of the program is of use beyond the screens together. Bounding a window there bounds
// the window system's buffer and whatever the window draws on, however large a size the window
// manager is asked for; the bound is never below kSmallestScreenBound, which costs little memory.

/// The bound of every window where the screens are smaller: 16 MB for a 32-bit picture.
inline constexpr QSize kSmallestScreenBound{2048, 2048};

/// The largest size `window` may take: the screens together, at least kSmallestScreenBound.
QSize ScreenBound(const QWidget& window);

/// Keeps `window`'s maximum size at ScreenBound, now and whenever a screen is added, removed or
/// changes its geometry. `bounded` hears every bound set, to bound what the window draws on too
/// (a window manager may still make the window larger than its maximum).
void KeepWithinScreens(QWidget& window, std::function<void(QSize)> bounded = {});

} // namespace mirl
