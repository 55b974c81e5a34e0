#pragma once

#include <cstdint>
#include <string_view>

namespace mirl {

/// A colour as red, green and blue intensities of 0 to 255.
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

// The program's named colours.
inline constexpr Rgb kBackdropColour{200, 200, 200};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kMaroon{128, 0, 0};
inline constexpr Rgb kGreen{0, 128, 0};
inline constexpr Rgb kYellow{255, 255, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kBlue{0, 0, 255};

/// The drawing operations the dashboard and the backdrop use, in client pixels with y growing
/// downwards. Drawing is immediate: what is drawn stays until something is drawn over it.
class Surface {
public:
    virtual ~Surface() = default;

    virtual void SetBrushColour(Rgb colour) = 0;
    virtual Rgb BrushColour() const = 0;

    /// Paints left <= x < right, top <= y < bottom in the brush colour; an empty rectangle paints
    /// nothing.
    virtual void FillRect(int left, int top, int right, int bottom) = 0;

    virtual void SetFontName(std::string_view name) = 0;
    /// A negative height is a character height in pixels, not counting internal leading.
    virtual void SetFontHeight(int height) = 0;

    /// Width in pixels of `text` in the current font.
    virtual int TextWidth(std::string_view text) = 0;

    /// Writes `text` with the top-left corner of its character cells at (x, y); the cells are
    /// painted in the brush colour first, the characters in the window-text colour (black).
    virtual void TextOut(int x, int y, std::string_view text) = 0;

    virtual void MoveTo(int x, int y) = 0;
    /// Draws a one-pixel black line from the pen position to (x, y), the end point itself not
    /// painted, and leaves the pen at (x, y).
    virtual void LineTo(int x, int y) = 0;
};

} // namespace mirl
