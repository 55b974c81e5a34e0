#include "mirl/shell/zoomed_surface.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mirl/shell/zoom.hpp"

namespace mirl {

ZoomedSurface::ZoomedSurface(Surface& inner, double zoom) : inner_(inner), zoom_(zoom) {}

void ZoomedSurface::SetZoom(double zoom) {
    zoom_ = zoom;
    if (fontHeight_ != 0) inner_.SetFontHeight(ZoomedFontHeight(fontHeight_, zoom_));
}

int ZoomedSurface::Z(int pixels) const {
    return Zoomed(pixels, zoom_);
}

void ZoomedSurface::FillRect(int left, int top, int right, int bottom) {
    inner_.FillRect(Z(left), Z(top), Z(right), Z(bottom));
}

void ZoomedSurface::SetFontHeight(int height) {
    fontHeight_ = height;
    inner_.SetFontHeight(ZoomedFontHeight(height, zoom_));
}

int ZoomedSurface::TextWidth(std::string_view text) {
    const int width = inner_.TextWidth(text);
    if (zoom_ == 1.0) return width;
    return static_cast<int>(std::ceil(static_cast<double>(width) / zoom_));
}

void ZoomedSurface::TextOut(int x, int y, std::string_view text) {
    inner_.TextOut(Z(x), Z(y), text);
}

void ZoomedSurface::MoveTo(int x, int y) {
    penX_ = x;
    penY_ = y;
    inner_.MoveTo(Z(x), Z(y));
}

// A line of the layout is one pixel wide; zoomed it is as thick as the zoom, rounded. A level or
// upright line is the rectangle of its pixels, end point excluded as at zoom 1; any other line is
// drawn that many times side by side on the inner surface.
void ZoomedSurface::LineTo(int x, int y) {
    const int fromX = penX_;
    const int fromY = penY_;
    penX_ = x;
    penY_ = y;
    if (zoom_ == 1.0) {
        inner_.LineTo(x, y);
        return;
    }
    const int thickness = std::max(1, Z(1));
    if (fromX == x || fromY == y) {
        if (fromX == x && fromY == y) return;
        const Rgb brush = inner_.BrushColour();
        inner_.SetBrushColour(kBlack);
        if (fromX == x) {
            // Rows from..to-1 going down, to+1..from going up.
            const int first = fromY < y ? fromY : y + 1;
            const int last = fromY < y ? y : fromY + 1;
            inner_.FillRect(Z(x), Z(first), Z(x) + thickness, Z(last));
        } else {
            const int first = fromX < x ? fromX : x + 1;
            const int last = fromX < x ? x : fromX + 1;
            inner_.FillRect(Z(first), Z(y), Z(last), Z(y) + thickness);
        }
        inner_.SetBrushColour(brush);
    } else {
        const bool steep = std::abs(y - fromY) > std::abs(x - fromX);
        for (int offset = 0; offset < thickness; ++offset) {
            const int dx = steep ? offset : 0;
            const int dy = steep ? 0 : offset;
            inner_.MoveTo(Z(fromX) + dx, Z(fromY) + dy);
            inner_.LineTo(Z(x) + dx, Z(y) + dy);
        }
    }
    inner_.MoveTo(Z(x), Z(y));
}

} // namespace mirl
