#include "mirl/app/console_placement.hpp"

#include <algorithm>

namespace mirl {

namespace {

/// `wanted`, or less where only `room` is left, never less than `least` (nor more than `most`).
int Fitted(int wanted, int room, int least, int most) {
    return std::clamp(std::min(wanted, room), std::min(least, most), most);
}

} // namespace

QRect ConsoleFrame(const QRect& area, const QRect& mainClient, const QRect& controls, QSize wanted,
                   const QMargins& frame) {
    const QSize wantedFrame = wanted.grownBy(frame);
    const QRect mainFrame = mainClient.marginsAdded(frame);
    const int areaEnd = area.right() + 1;
    const int areaBottom = area.bottom() + 1;

    // Beside the main window's frame, where that leaves room enough.
    const int besideLeft = mainFrame.right() + 1;
    if (besideLeft >= area.left() && areaEnd - besideLeft >= wantedFrame.width()) {
        const int top = std::clamp(mainFrame.top(), area.top(), areaBottom - 1);
        const int height =
            Fitted(wantedFrame.height(), areaBottom - top, kLeastConsoleHeight, area.height());
        return QRect(besideLeft, std::min(top, areaBottom - height), wantedFrame.width(), height);
    }

    // Over the main window's right part: below its caption, right of its controls, at the
    // area's right edge.
    const int leftBound =
        controls.isEmpty() ? area.left() : std::max(area.left(), controls.right() + 1);
    const int topBound = std::clamp(mainClient.top(), area.top(), areaBottom - 1);
    const int width =
        Fitted(wantedFrame.width(), areaEnd - leftBound, kLeastConsoleWidth, area.width());
    const int height =
        Fitted(wantedFrame.height(), areaBottom - topBound, kLeastConsoleHeight, area.height());
    return QRect(areaEnd - width, std::min(topBound, areaBottom - height), width, height);
}

} // namespace mirl
