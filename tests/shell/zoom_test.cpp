// The window's zoom: the steps of Ctrl+Plus and Ctrl+Minus, and places, rectangles and font
// heights at a zoom, rounded so that what stands side by side stays side by side.
#include "mirl/shell/zoom.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <vector>

namespace mirl::test {
namespace {

TEST(Zoom, StepsGoToTheNextQuarterWithinOneToThree) {
    const struct {
        double from;
        bool up;
        double to;
    } cases[] = {
        {1.0, true, 1.25},  {1.25, true, 1.5},         {2.75, true, 3.0},
        {3.0, true, 3.0},   {1.0, false, 1.0},         {1.25, false, 1.0},
        {2.0, false, 1.75}, {3.0, false, 2.75},        {1.1, true, 1.25},
        {1.1, false, 1.0},  {2.6, true, 2.75},         {2.6, false, 2.5},
        {1.3, false, 1.25}, {1.5 - 1e-12, true, 1.75}, {1.5 + 1e-12, false, 1.25},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZoomStepped(c.from, c.up), c.to) << c.from << (c.up ? " up" : " down");
    }
}

TEST(Zoom, OnlyOneToThreeIsInRange) {
    EXPECT_TRUE(IsZoomInRange(1.0));
    EXPECT_TRUE(IsZoomInRange(2.2));
    EXPECT_TRUE(IsZoomInRange(3.0));
    EXPECT_FALSE(IsZoomInRange(0.99));
    EXPECT_FALSE(IsZoomInRange(3.01));
    // NaN compares false with everything, so a range check written as "not below 1 and not above
    // 3" would let it through.
    EXPECT_FALSE(IsZoomInRange(std::numeric_limits<double>::quiet_NaN()));
}

// The size is the difference of the two rounded edges, not the rounded size. For {-5, 3, 1, 1} at
// 1.25 the left edge -6.25 becomes -6 and the right edge -4 x 1.25 is -5, giving width 1.
TEST(Zoom, RectanglesHaveTheirEdgesZoomed) {
    const struct {
        PixelRect rect;
        double zoom;
        PixelRect zoomed;
    } cases[] = {
        {{112, 16, 49, 23}, 1.0, {112, 16, 49, 23}},
        {{112, 16, 49, 23}, 2.0, {224, 32, 98, 46}},
        // 112 x 1.5 = 168, 161 x 1.5 = 241.5 rounds to 242; 16 x 1.5 = 24, 39 x 1.5 = 58.5 to 59
        {{112, 16, 49, 23}, 1.5, {168, 24, 74, 35}},
        {{0, 0, 801, 519}, 3.0, {0, 0, 2403, 1557}},
        {{-5, 3, 1, 1}, 1.25, {-6, 4, 1, 1}},
    };
    for (const auto& c : cases) {
        const PixelRect zoomed = Zoomed(c.rect, c.zoom);
        EXPECT_EQ(zoomed.left, c.zoomed.left) << c.zoom;
        EXPECT_EQ(zoomed.top, c.zoomed.top) << c.zoom;
        EXPECT_EQ(zoomed.width, c.zoomed.width) << c.zoom;
        EXPECT_EQ(zoomed.height, c.zoomed.height) << c.zoom;
    }
}

// Rectangles that touch at zoom 1 touch at any zoom: no gap and no overlap between them.
TEST(Zoom, NeighboursStayNeighbours) {
    for (const double zoom : {1.25, 1.5, 1.75, 2.2, 2.75, 3.0}) {
        // Starting below zero covers edges on both sides of the origin, where halves round in
        // opposite directions.
        for (int edge = -20; edge < 200; ++edge) {
            // Both rectangles have `edge` in common. With edge 10 at zoom 1.5 it lands on 15 for
            // both; rounding place and width apart would take 3 to 5 and 7 to 11, ending at 16,
            // one pixel into the neighbour.
            const PixelRect left{edge - 7, 0, 7, 1};
            const PixelRect right{edge, 0, 13, 1};
            EXPECT_EQ(Zoomed(left, zoom).right(), Zoomed(right, zoom).left)
                << "zoom " << zoom << ", edge " << edge;
        }
    }
}

TEST(Zoom, FontHeightsKeepTheirSign) {
    EXPECT_EQ(ZoomedFontHeight(-11, 1.0), -11);
    EXPECT_EQ(ZoomedFontHeight(-11, 2.0), -22);
    EXPECT_EQ(ZoomedFontHeight(-7, 1.5), -11); // 10.5, away from zero
    EXPECT_EQ(ZoomedFontHeight(12, 1.25), 15);
    EXPECT_EQ(ZoomedFontHeight(0, 3.0), 0);
}

// A fake room: texts fit up to `widest` pixels; every size asked is noted.
TEST(Zoom, AFittingFontHeightIsTheLargestThatFitsUpToTheZoomedHeight) {
    const struct {
        const char* name;
        int height;
        double zoom;
        // Compared with sizes that have no sign; the sign of `height` returns only in the result.
        int fitsUpTo; ///< the largest pixel size that fits
        int fitting;
    } cases[] = {
        {"at zoom 1, the height itself", -11, 1.0, 5, -11},
        {"all fit: the zoomed height", -11, 2.0, 99, -22},
        {"16.5 rounded down", -11, 1.5, 99, -16},
        {"one smaller", -11, 2.0, 21, -21},
        {"several smaller", -11, 3.0, 28, -28},
        {"the sign kept", 11, 2.0, 21, 21},
        {"none fits: the height at zoom 1", -11, 2.5, 4, -11},
        {"only the height at zoom 1 fits", -8, 2.0, 8, -8},
        {"a product just under a whole number", -25, 1.16, 99, -29},
        {"a typed zoom", -9, 1.1, 99, -9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> asked;
        // The callback stands in for measuring text. Recording the sizes lets the loop below check
        // which ones were tried, not just which one won.
        const int fitting = FittingFontHeight(c.height, c.zoom, [&](int size) {
            asked.push_back(size);
            return size <= c.fitsUpTo;
        });
        EXPECT_EQ(fitting, c.fitting);
        for (const int size : asked) {
            EXPECT_GT(size, std::abs(c.height)) << "the height at zoom 1 needs no asking";
            // The zoomed height is rounded down here, so 16.5 allows 16 at most. The 1e-9 admits
            // products such as 25 x 1.16, which comes out just under 29 in binary but must still
            // allow 29.
            EXPECT_LE(size, std::abs(c.height) * c.zoom + 1e-9);
        }
        if (c.zoom == 1.0) {
            EXPECT_TRUE(asked.empty());
        }
    }
}

// Unzoomed rounds to the nearest pixel, UnzoomedCover rounds up. For 100 screen pixels at zoom 3,
// 33 layout pixels cover only 99, so covering them takes 34.
TEST(Zoom, ScreenPixelsBackInTheLayoutsPixels) {
    EXPECT_EQ(Unzoomed(700, 1.0), 700);
    EXPECT_EQ(Unzoomed(700, 2.0), 350);
    EXPECT_EQ(Unzoomed(701, 2.0), 351); // 350.5, away from zero
    EXPECT_EQ(Unzoomed(100, 3.0), 33);
    EXPECT_EQ(UnzoomedCover(100, 3.0), 34);
    EXPECT_EQ(UnzoomedCover(99, 3.0), 33);
    EXPECT_EQ(UnzoomedCover(1000, 1.0), 1000);
}

} // namespace
} // namespace mirl::test
