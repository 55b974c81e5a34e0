#include "mirl/shell/zoom.hpp"

#include <algorithm>
#include <cmath>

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

} // namespace mirl
