#pragma once

#include <functional>

#include "mirl/shell/window_layout.hpp"

namespace mirl {

// The main window drawn larger, for a projector: every place and size of the layout, every font
// height and every line of the dashboard multiplied by one zoom factor. Edges are rounded each on
// its own, so that rectangles side by side at zoom 1 stay side by side at any zoom.

/// The least zoom: the window as it is laid out.
inline constexpr double kMinZoom = 1.0;
/// The greatest zoom.
inline constexpr double kMaxZoom = 3.0;
/// How far Ctrl+Plus and Ctrl+Minus move the zoom.
inline constexpr double kZoomStep = 0.25;

/// True for a zoom the window takes: a number from kMinZoom to kMaxZoom.
bool IsZoomInRange(double zoom);

/// The zoom one step up or down from `zoom`: the next multiple of kZoomStep that way, kept
/// within kMinZoom and kMaxZoom.
double ZoomStepped(double zoom, bool up);

/// A place or a length of the layout at `zoom`, rounded to the nearest pixel.
int Zoomed(int pixels, double zoom);

/// A rectangle of the layout at `zoom`: its left, top, right and bottom edges each zoomed.
PixelRect Zoomed(const PixelRect& rect, double zoom);

/// A place or a length on the screen in the layout's pixels at `zoom`, rounded to the nearest.
int Unzoomed(int pixels, double zoom);

/// The least length of the layout that covers `pixels` on the screen at `zoom`.
int UnzoomedCover(int pixels, double zoom);

/// A font height at `zoom`, its sign kept (a negative height is a character height).
int ZoomedFontHeight(int height, double zoom);

/// A font height at `zoom` for texts that must keep to their room: the largest whole pixel size
/// from |height| up to |height| times `zoom` for which `fits` holds, or |height| where none does,
/// its sign kept. At zoom 1, `height` itself, and `fits` is not asked.
int FittingFontHeight(int height, double zoom, const std::function<bool(int pixelSize)>& fits);

} // namespace mirl
