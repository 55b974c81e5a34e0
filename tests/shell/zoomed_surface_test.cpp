// The zoomed surface: what reaches the surface beneath for each drawing call, at zoom 1 (every
// call as it was made) and at larger zooms (places, fonts and lines zoomed; widths back in the
// layout's pixels).
#include "mirl/shell/zoomed_surface.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirl::test {
namespace {

/// Writes every call it gets as a line of text. A character is 5 pixels wide per pixel of font
/// height's tenth, so that widths change with the font: width = 5 x characters x |height| / 10.
class CallLog final : public Surface {
public:
    void SetBrushColour(Rgb colour) override {
        brush = colour;
        Log("brush " + std::to_string(colour.r) + "," + std::to_string(colour.g) + "," +
            std::to_string(colour.b));
    }
    Rgb BrushColour() const override { return brush; }
    void FillRect(int left, int top, int right, int bottom) override {
        Log("fill " + std::to_string(left) + " " + std::to_string(top) + " " +
            std::to_string(right) + " " + std::to_string(bottom));
    }
    void SetFontName(std::string_view name) override { Log("font " + std::string(name)); }
    void SetFontHeight(int height) override {
        fontHeight = height;
        Log("height " + std::to_string(height));
    }
    int TextWidth(std::string_view text) override {
        return 5 * static_cast<int>(text.size()) * std::abs(fontHeight) / 10;
    }
    void TextOut(int x, int y, std::string_view text) override {
        Log("text " + std::to_string(x) + " " + std::to_string(y) + " " + std::string(text));
    }
    void MoveTo(int x, int y) override {
        Log("move " + std::to_string(x) + " " + std::to_string(y));
    }
    void LineTo(int x, int y) override {
        Log("line " + std::to_string(x) + " " + std::to_string(y));
    }

    void Log(std::string call) { calls.push_back(std::move(call)); }

    Rgb brush{1, 2, 3};
    int fontHeight = -10;
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST(ZoomedSurface, AtZoomOneEveryCallGoesThroughAsMade) {
    CallLog inner;
    ZoomedSurface zoomed(inner);
    zoomed.SetBrushColour(kWhite);
    zoomed.FillRect(3, 4, 10, 20);
    zoomed.SetFontName("Arial");
    zoomed.SetFontHeight(-12);
    zoomed.TextOut(7, 9, "ab");
    zoomed.MoveTo(50, 60);
    zoomed.LineTo(50, 64);
    zoomed.LineTo(53, 70);
    EXPECT_EQ(inner.calls, (Calls{"brush 255,255,255", "fill 3 4 10 20", "font Arial", "height -12",
                                  "text 7 9 ab", "move 50 60", "line 50 64", "line 53 70"}));
    EXPECT_EQ(zoomed.TextWidth("abcd"), 24); // 5 x 4 x 12 / 10
}

TEST(ZoomedSurface, PlacesAndFontsAreZoomed) {
    CallLog inner;
    ZoomedSurface zoomed(inner, 2.0);
    zoomed.FillRect(3, 4, 10, 20);
    zoomed.SetFontHeight(-12);
    zoomed.TextOut(7, 9, "ab");
    zoomed.SetBrushColour(kRed);
    EXPECT_EQ(inner.calls,
              (Calls{"fill 6 8 20 40", "height -24", "text 14 18 ab", "brush 255,0,0"}));
    EXPECT_EQ(zoomed.BrushColour(), kRed);
}

TEST(ZoomedSurface, WidthsComeBackInTheLayoutsPixelsRoundedUp) {
    CallLog inner;
    ZoomedSurface zoomed(inner, 2.0);
    zoomed.SetFontHeight(-12);
    EXPECT_EQ(zoomed.TextWidth("abcd"), 24); // inner: 5 x 4 x 24 / 10 = 48
    zoomed.SetZoom(1.5);
    EXPECT_EQ(zoomed.TextWidth("abc"), 18); // inner: height 18, 27 pixels; 27 / 1.5 = 18
    zoomed.SetZoom(1.25);
    EXPECT_EQ(zoomed.TextWidth("abcdefg"), 42); // inner: height 15, 52 pixels; 41.6 up to 42
}

TEST(ZoomedSurface, ANewZoomTakesTheCurrentFontAlong) {
    CallLog inner;
    ZoomedSurface zoomed(inner, 2.0);
    zoomed.SetZoom(3.0); // no font yet: nothing to take along
    zoomed.SetFontHeight(-7);
    zoomed.SetZoom(1.5);
    zoomed.SetZoom(1.0);
    EXPECT_EQ(inner.calls, (Calls{"height -21", "height -11", "height -7"}));
}

// A line is as thick as the zoom: the rectangle of its pixels, its end point left out, in black,
// the brush given back afterwards.
TEST(ZoomedSurface, LevelAndUprightLinesAreFilledZoomThick) {
    const struct {
        const char* what;
        double zoom;
        int fromX, fromY, toX, toY;
        const char* fill;
    } cases[] = {
        {"down", 2.0, 5, 10, 5, 14, "fill 10 20 12 28"},
        {"up: rows 11 to 14", 2.0, 5, 14, 5, 10, "fill 10 22 12 30"},
        {"right", 3.0, 2, 7, 6, 7, "fill 6 21 18 24"},
        {"left: columns 3 to 6", 3.0, 6, 7, 2, 7, "fill 9 21 21 24"},
        {"at 1.5, two pixels thick", 1.5, 5, 10, 5, 14, "fill 8 15 10 21"},
        {"at 1.25, one pixel thick", 1.25, 5, 10, 5, 14, "fill 6 13 7 18"},
    };
    for (const auto& c : cases) {
        CallLog inner;
        ZoomedSurface zoomed(inner, c.zoom);
        zoomed.SetBrushColour(kGreen);
        zoomed.MoveTo(c.fromX, c.fromY);
        inner.calls.clear();
        zoomed.LineTo(c.toX, c.toY);
        ASSERT_GE(inner.calls.size(), 3u) << c.what;
        EXPECT_EQ(inner.calls[0], "brush 0,0,0") << c.what;
        EXPECT_EQ(inner.calls[1], c.fill) << c.what;
        EXPECT_EQ(inner.calls[2], "brush 0,128,0") << c.what;
        EXPECT_EQ(zoomed.BrushColour(), kGreen) << c.what;
    }
}

TEST(ZoomedSurface, APointLineDrawsNothing) {
    CallLog inner;
    ZoomedSurface zoomed(inner, 2.0);
    zoomed.MoveTo(4, 4);
    inner.calls.clear();
    zoomed.LineTo(4, 4);
    EXPECT_TRUE(inner.calls.empty());
}

TEST(ZoomedSurface, ASlantedLineIsDrawnSideBySideZoomTimes) {
    CallLog inner;
    ZoomedSurface zoomed(inner, 2.0);
    zoomed.MoveTo(1, 1);
    inner.calls.clear();
    zoomed.LineTo(3, 9); // steep: the copies stand side by side along x
    EXPECT_EQ(inner.calls, (Calls{"move 2 2", "line 6 18", "move 3 2", "line 7 18", "move 6 18"}));
}

} // namespace
} // namespace mirl::test
