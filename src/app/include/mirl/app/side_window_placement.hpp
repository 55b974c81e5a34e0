#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <span>
#include <vector>

namespace mirl {

/// The narrowest a window beside the main window is made to fit, frame included.
inline constexpr int kLeastSideWidth = 320;
/// The lowest, frame included.
inline constexpr int kLeastSideHeight = 240;

/// A window to place beside the main window: the size its client area asks for, the least size
/// its client area can take, and the margins the window manager adds around it. Framed, it is
/// never made smaller than kLeastSideWidth x kLeastSideHeight where the area has that room.
struct SideWindow {
    QSize wanted;
    QSize least;
    QMargins frame;
};

/// A window placed beside the main window before: its frame now, and the heights its frame asks
/// for and can be made.
struct PlacedSideWindow {
    QRect frame;
    int wantedHeight = 0;
    int leastHeight = 0;
};

/// Where a new window beside the main window goes, and where those placed before it stand then,
/// in their order.
struct SidePlacement {
    QRect frame;
    std::vector<QRect> others;
};

/// Places a window beside the main window (the trends window, the console; the classroom
/// window): its frame's rectangle in global coordinates, in the screen's available `area`, its
/// title bar within it, clear of the windows beside the main one placed before it (`others`,
/// shown or hidden).
///
/// Its column: where the room right of the main window's frame takes it whole, there, from the
/// frame's top; otherwise (the main window maximised) at the area's right edge, from the main
/// window's client top (below its caption) and right of `controls` (where the main window's
/// controls and captions stand), made narrower where it would not fit. Alone, it stands at its
/// column's top, made lower where it would not fit. With others, in the first of these that has
/// room:
///   - the topmost gap between the others in its column that holds its wanted height;
///   - the column shared with the lowest of the others there: the height from that one's top
///     to the area's bottom is shared between the two in proportion to their wanted heights,
///     neither below its least height nor that one above its height now; that one keeps its top
///     and is made lower (the only way a window placed before is changed), the new one stands
///     below it;
///   - the tallest gap in its column holding its least height;
///   - left of the others in its column, in the room right of the controls that is left;
///   - its column's top, over the others.
/// Only an area too small for its least size beside the controls makes it cover them.
SidePlacement PlaceSideWindow(const QRect& area, const QRect& mainClient, const QRect& controls,
                              const SideWindow& window,
                              std::span<const PlacedSideWindow> others = {});

} // namespace mirl
