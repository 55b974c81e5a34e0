// The dashboard drawn through the zoomed surface on a real raster surface: at zoom 2 it is the
// dashboard of zoom 1 drawn twice as large (every pixel away from a text's edge lands on its
// square of four), with its texts drawn anew in fonts twice as high, not enlarged pixel by pixel.
#include "mirl/dashboard/dashboard.hpp"

#include <QRect>

#include <gtest/gtest.h>

#include <utility>

#include "dashboard_test_support.hpp"
#include "mirl/raster/raster_surface.hpp"
#include "mirl/shell/zoomed_surface.hpp"

namespace mirl::test {
namespace {

constexpr Rgb kCanvas{255, 0, 255};

/// How far from a pixel its neighbours must share its colour for it to count as away from every
/// edge: glyphs drawn anew in the larger font ink a little differently near their edges.
constexpr int kReach = 4;

bool AwayFromEdges(const RasterSurface& surface, int x, int y) {
    const Rgb colour = *surface.PixelAt(x, y);
    for (int dy = -kReach; dy <= kReach; ++dy) {
        for (int dx = -kReach; dx <= kReach; ++dx) {
            if (surface.PixelAt(x + dx, y + dy) != colour) return false;
        }
    }
    return true;
}

class DashboardZoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        market.Vm = 612;
        market.P = 7.5;
        market.Hw = 0.31;
        one.RedrawDashboard();
        two.RedrawDashboard();
    }

    Market market = DefaultMarket();
    RasterSurface plain{500, 620, kCanvas};
    Dashboard one{market, plain, EditRect, ".", kStartClientHeight};
    RasterSurface large{1000, 1240, kCanvas};
    ZoomedSurface zoomed{large, 2.0};
    Dashboard two{market, zoomed, EditRect, ".", kStartClientHeight};
};

TEST_F(DashboardZoomTest, EveryPixelAwayFromAnEdgeLandsOnItsSquareOfFour) {
    int checked = 0;
    for (int y = kReach; y + kReach < plain.height(); ++y) {
        for (int x = kReach; x + kReach < plain.width(); ++x) {
            if (!AwayFromEdges(plain, x, y)) continue;
            ++checked;
            const Rgb colour = *plain.PixelAt(x, y);
            for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
                ASSERT_EQ(large.PixelAt(2 * x + dx, 2 * y + dy), colour)
                    << "at " << x << "," << y << " of zoom 1";
            }
        }
    }
    EXPECT_GT(checked, plain.width() * plain.height() / 2) << "most of the picture is checked";
}

TEST_F(DashboardZoomTest, TheStatusLineStandsTwiceAsHighAboveTheBottom) {
    // At zoom 1 the white box covers rows 575 to 594 of a start client height of 600 (the
    // layout's pixels); at zoom 2 they are rows 1150 to 1189.
    EXPECT_EQ(plain.PixelAt(1, 575), kWhite);
    EXPECT_EQ(plain.PixelAt(1, 594), kWhite);
    EXPECT_EQ(large.PixelAt(1, 1150), kWhite);
    EXPECT_EQ(large.PixelAt(1, 1189), kWhite);
    EXPECT_EQ(large.PixelAt(1, 1149), kCanvas);
    EXPECT_EQ(large.PixelAt(1, 1190), kCanvas);
}

/// The rows and columns from the first to the last black pixel within a box.
QRect InkExtent(const RasterSurface& surface, QRect box) {
    QRect ink;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (surface.PixelAt(x, y) == Rgb{0, 0, 0}) ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The status text is drawn in a font twice as high: its ink twice as high and as wide. Enlarged
// pixel by pixel, every square of four would hold one colour; a text drawn anew has edges that
// cut through squares.
TEST_F(DashboardZoomTest, TextsAreDrawnAnewInFontsTwiceAsHigh) {
    const QRect small = InkExtent(plain, QRect(0, 575, 400, 20));
    const QRect big = InkExtent(large, QRect(0, 1150, 800, 40));
    ASSERT_FALSE(small.isEmpty());
    EXPECT_NEAR(big.height(), 2.0 * small.height(), 0.15 * small.height());
    EXPECT_NEAR(big.width(), 2.0 * small.width(), 0.1 * small.width());
    int split = 0;
    for (int y = big.top() & ~1; y <= big.bottom(); y += 2) {
        for (int x = big.left() & ~1; x <= big.right(); x += 2) {
            const auto colour = large.PixelAt(x, y);
            if (large.PixelAt(x + 1, y) != colour || large.PixelAt(x, y + 1) != colour ||
                large.PixelAt(x + 1, y + 1) != colour) {
                ++split;
            }
        }
    }
    EXPECT_GT(split, 20);
}

} // namespace
} // namespace mirl::test
