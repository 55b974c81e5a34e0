#pragma once

#include <string_view>

#include "mirl/shell/surface.hpp"

namespace mirl {

/// A surface that draws on another one `zoom` times larger: what is drawn in the layout's pixels
/// lands on the inner surface at the zoomed places, its texts in the zoomed font heights and its
/// lines zoom pixels thick, so that the picture is drawn at the larger size, not enlarged after.
/// Text widths come back in the layout's pixels, rounded up, so that a box drawn around a text
/// still holds it. At zoom 1 every call goes to the inner surface unchanged.
class ZoomedSurface final : public Surface {
public:
    explicit ZoomedSurface(Surface& inner, double zoom = 1.0);

    /// Draws from now on at `zoom`; the current font is taken to the new size.
    void SetZoom(double zoom);
    double zoom() const { return zoom_; }

    void SetBrushColour(Rgb colour) override { inner_.SetBrushColour(colour); }
    Rgb BrushColour() const override { return inner_.BrushColour(); }
    void FillRect(int left, int top, int right, int bottom) override;
    void SetFontName(std::string_view name) override { inner_.SetFontName(name); }
    void SetFontHeight(int height) override;
    int TextWidth(std::string_view text) override;
    void TextOut(int x, int y, std::string_view text) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;

private:
    int Z(int pixels) const;

    Surface& inner_;
    double zoom_;
    int fontHeight_ = 0; ///< the current font height in the layout's terms; 0: none set yet
    int penX_ = 0;
    int penY_ = 0;
};

} // namespace mirl
