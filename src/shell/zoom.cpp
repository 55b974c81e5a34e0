#include "mirl/shell/zoom.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mirl {

bool IsZoomInRange(double zoom) {
    return zoom >= kMinZoom && zoom <= kMaxZoom;
}

double ZoomStepped(double zoom, bool up) {
    // A zoom just off a step (1.2999999 from typing) goes to the step it nearly is, not past it.
    constexpr double kSlack = 1e-9;
    const double steps = zoom / kZoomStep;
    const double next = up ? std::floor(steps + kSlack) + 1 : std::ceil(steps - kSlack) - 1;
    return std::clamp(next * kZoomStep, kMinZoom, kMaxZoom);
}

int Zoomed(int pixels, double zoom) {
    return static_cast<int>(std::lround(static_cast<double>(pixels) * zoom));
}

PixelRect Zoomed(const PixelRect& rect, double zoom) {
    const int left = Zoomed(rect.left, zoom);
    const int top = Zoomed(rect.top, zoom);
    return {left, top, Zoomed(rect.right(), zoom) - left, Zoomed(rect.bottom(), zoom) - top};
}

int Unzoomed(int pixels, double zoom) {
    return static_cast<int>(std::lround(static_cast<double>(pixels) / zoom));
}

int UnzoomedCover(int pixels, double zoom) {
    return static_cast<int>(std::ceil(static_cast<double>(pixels) / zoom));
}

int ZoomedFontHeight(int height, double zoom) {
    return height < 0 ? -Zoomed(-height, zoom) : Zoomed(height, zoom);
}

// A font's text does not grow exactly in proportion with its pixel size (each glyph's advance is
// rounded at its size), so the zoomed size is rounded down, and taken smaller again while a text
// would leave its room. It never goes below the size at zoom 1.
int FittingFontHeight(int height, double zoom, const std::function<bool(int pixelSize)>& fits) {
    if (zoom == 1.0) return height;
    // A product meant to be whole may come out just under it: 25 x 1.16 is 28.999999999999996.
    constexpr double kSlack = 1e-9;
    const int least = std::abs(height);
    int size = std::max(least, static_cast<int>(std::floor(least * zoom + kSlack)));
    while (size > least && !fits(size))
        --size;
    return height < 0 ? -size : size;
}

} // namespace mirl
