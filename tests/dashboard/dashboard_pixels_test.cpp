// The dashboard on a real raster surface: bar, erase, strip and tick pixels, where the number
// cell lands, and the status box. Every check reads single pixels; the surface starts in a colour
// that nothing draws, so an untouched pixel shows.
#include "mirl/dashboard/dashboard.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dashboard_test_support.hpp"
#include "mirl/dashboard/number_text.hpp"
#include "mirl/raster/raster_surface.hpp"

namespace mirl::test {
namespace {

constexpr int kX0 = kStandardX0;
constexpr Rgb kCanvas{255, 0, 255};
constexpr Rgb kBlack{0, 0, 0};

class DashboardPixelsTest : public ::testing::Test {
protected:
    // A read that gives no pixel becomes {1, 2, 3}, which equals neither kCanvas nor kBlack, so it
    // cannot pass as an untouched or an inked pixel.
    Rgb At(int x, int y) const { return surface.PixelAt(x, y).value_or(Rgb{1, 2, 3}); }

    /// Width of a text in the given font of the surface.
    int Width(std::string_view text, int fontHeight) {
        surface.SetFontName("Arial");
        surface.SetFontHeight(fontHeight);
        return surface.TextWidth(text);
    }

    /// The number text as the gauge writes it.
    static std::string Number(double value) { return FormatFixed(value, 5, 1); }

    // The dashboard is built from the market and the surface, so both are declared before it.
    // Tests assign new values to this same market object, and the next redraw shows them.
    Market market = DefaultMarket();
    RasterSurface surface{1024, 768, kCanvas};
    Dashboard dashboard{market, surface, EditRect, ".", kStartClientHeight};
};

struct BarCase {
    const char* what;
    double Market::*variable;
    double value;
    PanelPlace panel;
    int slot;
    Rgb colour;
    int length;
};

// A bar's length is the value times the gauge's scale, cut at 150 pixels. Vm at 0.05 gives 400 *
// 0.05 = 20, while 3010 would give 150.5 and stops at 150; Vk 1000 at 0.5 would give 500 and stops
// there too.
const BarCase kBarCases[] = {
    {"Vm 400", &Market::Vm, 400, kPlantPlace, 0, kMaroon, 20},
    {"Vm 3010", &Market::Vm, 3010, kPlantPlace, 0, kMaroon, 150},
    {"P 10", &Market::P, 10, kPlantPlace, 3, kRed, 150},
    {"Hw 0.2", &Market::Hw, 0.2, kWagePlace, 2, kBlue, 20},
    {"Hw 0.67", &Market::Hw, 0.67, kWagePlace, 2, kBlue, 67},
    {"Hw 3", &Market::Hw, 3, kWagePlace, 2, kBlue, 150},
    {"Vk 100", &Market::Vk, 100, kCapitalPlace, 0, kMaroon, 50},
    {"Vk 1000", &Market::Vk, 1000, kCapitalPlace, 0, kMaroon, 150},
};

// Row y, the bar's top row, lies above the number cell: there the bar and its erase show whole.
TEST_F(DashboardPixelsTest, BarsHaveTheirColourAndLength) {
    for (const BarCase& c : kBarCases) {
        // Each case starts on a surface all in the canvas colour. The plant's erase leaves column
        // x0 + L alone, so an earlier case's bar could still show there and fail the kCanvas
        // check.
        surface.SetBrushColour(kCanvas);
        surface.FillRect(0, 0, 1024, 768);
        market = DefaultMarket();
        market.*c.variable = c.value;
        dashboard.RedrawDashboard();
        const int y = BarTop(c.panel, c.slot);
        EXPECT_EQ(At(kX0, y), c.colour) << c.what;
        EXPECT_EQ(At(kX0, y + 8), c.colour) << c.what << ": the bar's bottom row";
        EXPECT_EQ(At(kX0 + c.length - 1, y), c.colour) << c.what << ": the bar's last column";
        // The plant panel's erase starts one column after the bar, the others' right after it.
        const Rgb afterBar = c.panel.eraseOffset == 1 ? kCanvas : kBackdropColour;
        EXPECT_EQ(At(kX0 + c.length, y), afterBar) << c.what;
        EXPECT_EQ(At(kX0 + c.length + 1, y), kBackdropColour) << c.what;
        EXPECT_EQ(At(kX0 + 199, y + 8), kBackdropColour) << c.what << ": the erase's last pixel";
        EXPECT_EQ(At(kX0 + 200, y), kCanvas) << c.what << ": the gauge ends at x0 + 199";
        EXPECT_EQ(At(kX0 + 200, y + 8), kCanvas) << c.what;
        EXPECT_EQ(At(kX0 - 1, y), kCanvas) << c.what << ": the gauge starts at x0";
    }
}

struct ShrinkCase {
    const char* what;
    double Market::*variable;
    double before;
    double after;
    PanelPlace panel;
    int slot;
    Rgb colour;
    int length; ///< after shrinking
};

// Each second value is half the first, and so is the bar: plant Vm goes from 2000 * 0.05 = 100
// pixels to 50, P from 10 * 15 = 150 to 75.
const ShrinkCase kShrinkCases[] = {
    {"plant Vm", &Market::Vm, 2000, 1000, kPlantPlace, 0, kMaroon, 50},
    {"plant P", &Market::P, 10, 5, kPlantPlace, 3, kRed, 75},
    {"wage Vw", &Market::Vw, 200, 100, kWagePlace, 0, kMaroon, 50},
    {"capital Vk", &Market::Vk, 200, 100, kCapitalPlace, 0, kMaroon, 50},
};

// In the plant panel the new bar ends at x0 + L - 1 and the erase starts at x0 + L + 1, so neither
// paints column x0 + L. When Vm falls from 100 pixels to 50, column 50 keeps the old maroon and
// column 51 is erased. The other panels erase from x0 + L and keep nothing.
TEST_F(DashboardPixelsTest, PlantPanelKeepsTheOldBarColumnAfterAShrink) {
    for (const ShrinkCase& c : kShrinkCases) {
        market = DefaultMarket();
        market.*c.variable = c.before;
        dashboard.RedrawDashboard();
        market.*c.variable = c.after;
        dashboard.RedrawDashboard();
        const int y = BarTop(c.panel, c.slot);
        EXPECT_EQ(At(kX0 + c.length - 1, y), c.colour) << c.what;
        const Rgb column = c.panel.eraseOffset == 1 ? c.colour : kBackdropColour;
        EXPECT_EQ(At(kX0 + c.length, y), column) << c.what << ": column x0 + L";
        EXPECT_EQ(At(kX0 + c.length, y + 8), column) << c.what << ": column x0 + L";
        EXPECT_EQ(At(kX0 + c.length + 1, y), kBackdropColour) << c.what;
    }
}

TEST_F(DashboardPixelsTest, LongNumberStandsOverTheBarsLeftEnd) {
    market.Vm = 2000; // 100 pixels, number "2000.0"
    dashboard.RedrawDashboard();
    const int y = BarTop(kPlantPlace, 0);
    // The number is written with a trailing blank, so the cell is as wide as both together and
    // covers columns x0 + 1 to x0 + cell.
    const int cell = Width(Number(2000) + " ", -7);
    ASSERT_LT(cell + 1, 100);
    EXPECT_EQ(At(kX0, y + 1), kMaroon) << "the cell starts at x0 + 1";
    EXPECT_EQ(At(kX0 + cell, y + 1), kBackdropColour) << "the trailing blank";
    EXPECT_EQ(At(kX0 + cell + 1, y + 1), kMaroon) << "the bar goes on after the cell";
    EXPECT_EQ(At(kX0 + cell, y), kMaroon) << "the cell starts one row below the bar's top";
}

struct ShortBarCase {
    const char* what;
    double Market::*variable;
    double value;
    PanelPlace panel;
    int length;
};

const ShortBarCase kShortBarCases[] = {
    {"plant Vm 100", &Market::Vm, 100, kPlantPlace, 5},
    {"wage Vw 10", &Market::Vw, 10, kWagePlace, 5},
    {"capital Vk 10", &Market::Vk, 10, kCapitalPlace, 5},
    {"plant Vm 0", &Market::Vm, 0, kPlantPlace, 0},
    {"wage Vw 0", &Market::Vw, 0, kWagePlace, 0},
};

TEST_F(DashboardPixelsTest, ShortBarHasItsNumberAfterIt) {
    for (const ShortBarCase& c : kShortBarCases) {
        surface.SetBrushColour(kCanvas);
        surface.FillRect(0, 0, 1024, 768);
        market = DefaultMarket();
        market.*c.variable = c.value;
        dashboard.RedrawDashboard();
        const int y = BarTop(c.panel, 0);
        // The gap after the bar is `textOffset` wide. With L 5 the cell starts at x0 + 6 in the
        // plant and capital panels but at x0 + 7 in the wage panel, where the loop below therefore
        // reads two columns.
        const int cellLeft = kX0 + c.length + c.panel.textOffset;
        const int cell = Width(Number(c.value) + " ", -7);
        if (c.length > 0) {
            EXPECT_EQ(At(kX0 + c.length - 1, y + 1), kMaroon) << c.what << ": the bar is whole";
        }
        // Between the bar and the cell: the plant's untouched column, the wage panel's erased
        // column.
        for (int x = kX0 + c.length; x < cellLeft; ++x) {
            const Rgb gap =
                c.panel.eraseOffset == 1 && x == kX0 + c.length ? kCanvas : kBackdropColour;
            EXPECT_EQ(At(x, y + 1), gap) << c.what << " at x0 + " << x - kX0;
        }
        EXPECT_EQ(At(cellLeft + cell - 1, y + 1), kBackdropColour) << c.what << ": the blank";
    }
}

// The decision is L < W - 3, W the width of the number without its blank: a bar of W - 3 takes
// the number over its left end, a bar of W - 4 has it after its end.
TEST_F(DashboardPixelsTest, NumberFitsABarOfItsWidthLessThree) {
    const PanelPlace& panel = kWagePlace; // Vw at scale 0.5: a bar of L pixels shows 2 L
    const int y = BarTop(panel, 0);
    bool sawInside = false;
    bool sawAfter = false;
    // Digit widths depend on the font, so the loop looks for the lengths that hit the limit
    // exactly. For a number 20 pixels wide, L 17 is the shortest bar that holds it and L 16 the
    // longest that does not.
    for (int length = 1; length <= 40; ++length) {
        const int width = Width(Number(2.0 * length), -7);
        if (length != width - 3 && length != width - 4) continue;
        market = DefaultMarket();
        market.Vw = 2.0 * length;
        dashboard.RedrawDashboard();
        const bool inside = length == width - 3;
        (inside ? sawInside : sawAfter) = true;
        EXPECT_EQ(At(kX0, y + 1), kMaroon) << "L " << length;
        const Rgb lastBarPixel = At(kX0 + length - 1, y + 1);
        // A number inside starts at x0 + 1 and its cell runs past the bar's end, hiding the last
        // bar pixel. A number after the bar starts at x0 + L + 2 and leaves that pixel maroon.
        if (inside) {
            EXPECT_NE(lastBarPixel, kMaroon) << "L " << length << " W " << width;
        } else {
            EXPECT_EQ(lastBarPixel, kMaroon) << "L " << length << " W " << width;
        }
    }
    // Without a bar on each side of the limit the test shows too little about it, so it reports a
    // skip and not a pass.
    if (!sawInside || !sawAfter) {
        GTEST_SKIP() << "this font's digit widths leave no bar of W - 3 or W - 4 pixels";
    }
}

TEST_F(DashboardPixelsTest, NegativeValuePaintsNoBarAndErasesLeftOfX0) {
    market.Vm = -100; // L = -5
    dashboard.RedrawDashboard();
    const int y = BarTop(kPlantPlace, 0);
    ASSERT_LT(kX0 - 62 + Width("Inventory", -12), kX0 - 5) << "the caption ends left of the test";
    EXPECT_EQ(At(kX0 - 5, y), kCanvas) << "the plant's erase starts at x0 + L + 1";
    EXPECT_EQ(At(kX0 - 4, y), kBackdropColour);
    for (int x = kX0 - 4; x < kX0 + 200; ++x) {
        ASSERT_NE(At(x, y), kMaroon) << "no bar at x0 + " << x - kX0;
    }
    // The number follows the bar of length -5, so it starts at x0 - 5 + 1 = x0 - 4. Where its ink
    // falls depends on the font, so the whole block from there to x0 is searched.
    bool ink = false;
    for (int x = kX0 - 4; x < kX0; ++x) {
        for (int row = y + 1; row < y + 9; ++row)
            ink = ink || At(x, row) == kBlack;
    }
    EXPECT_TRUE(ink) << "the number starts left of x0";

    market = DefaultMarket();
    market.Vw = -10; // L = -5 in the wage panel, whose erase starts at x0 + L
    dashboard.RedrawDashboard();
    EXPECT_EQ(At(kX0 - 5, BarTop(kWagePlace, 0)), kBackdropColour);
    EXPECT_EQ(At(kX0 - 6, BarTop(kWagePlace, 0)), kCanvas);
}

TEST_F(DashboardPixelsTest, StripAboveEveryBar) {
    dashboard.RedrawDashboard();
    for (const PanelPlace& panel : {kPlantPlace, kWagePlace, kCapitalPlace}) {
        // `firstRow` tells the panels apart: 0 is the plant with five rows, 7 the wage panel with
        // four, and the one left is the capital panel with three.
        const int slotCount = panel.firstRow == 0 ? 5 : panel.firstRow == 7 ? 4 : 3;
        for (int slot = 0; slot < slotCount; ++slot) {
            const int y = BarTop(panel, slot);
            for (int row = y - 5; row <= y - 2; ++row) {
                EXPECT_EQ(At(kX0 + 199, row), kBackdropColour) << panel.name << slot;
                EXPECT_EQ(At(kX0 + 200, row), kCanvas) << panel.name << slot;
                // This column lies past the longest bar, so the strip does not follow the bar's
                // length. The default ticks reach x0 + 100 at most and cannot disturb the check.
                EXPECT_EQ(At(kX0 + 151, row), kBackdropColour) << panel.name << slot;
            }
            EXPECT_EQ(At(kX0 + 199, y - 1), kCanvas) << panel.name << slot << ": row y - 1";
        }
    }
}

TEST_F(DashboardPixelsTest, ReferenceTicksInTheStrip) {
    dashboard.RedrawDashboard();
    struct Tick {
        const char* what;
        int x;
        int barTop;
    };
    // A tick stands at x0 plus the reference times the gauge's scale: 500 * 0.05 = 25, 1000 * 0.07
    // = 70, 100 * 0.5 = 50, and 1 * 0.07 comes to 0.
    const Tick kTicks[] = {
        {"refVm 500", kX0 + 25, BarTop(kPlantPlace, 0)},
        {"refRm 1000", kX0 + 70, BarTop(kPlantPlace, 1)},
        {"refVw 100", kX0 + 50, BarTop(kWagePlace, 0)},
        {"refRk 1", kX0, BarTop(kCapitalPlace, 1)},
    };
    for (const Tick& tick : kTicks) {
        const int y = tick.barTop;
        for (int row = y - 5; row <= y - 2; ++row) {
            EXPECT_EQ(At(tick.x, row), kBlack) << tick.what << " row y" << row - y;
        }
        EXPECT_NE(At(tick.x, y - 1), kBlack) << tick.what << ": the end point is not painted";
        EXPECT_EQ(At(tick.x + 1, y - 3), kBackdropColour) << tick.what;
        // The refRk tick stands on x0 itself, so the column to its left is outside the strip and
        // does not have the backdrop colour.
        if (tick.x > kX0) {
            EXPECT_EQ(At(tick.x - 1, y - 3), kBackdropColour) << tick.what;
        }
    }
}

// Each redraw fills the strip and then draws the tick over it; in the other order the tick would
// vanish. The fill ends at x0 + 199, so a tick at 5000 * 0.05 = 250 outlives later redraws.
TEST_F(DashboardPixelsTest, TickBeyondTheStripStaysAfterItsReferenceMoves) {
    const int y = BarTop(kPlantPlace, 0);
    market.refVm = 5000; // x0 + 250, right of the strip
    dashboard.RedrawDashboard();
    EXPECT_EQ(At(kX0 + 250, y - 5), kBlack);
    market.refVm = 1000; // x0 + 50, inside it
    dashboard.RedrawDashboard();
    EXPECT_EQ(At(kX0 + 250, y - 5), kBlack) << "nothing erases right of x0 + 199";
    EXPECT_EQ(At(kX0 + 50, y - 5), kBlack);
    EXPECT_EQ(At(kX0 + 25, y - 5), kBackdropColour) << "the old tick inside the strip is gone";
}

TEST_F(DashboardPixelsTest, StatusBoxAboveTheStartBottom) {
    surface.SetBrushColour(kWhite);
    dashboard.RedrawDashboard();
    EXPECT_EQ(surface.BrushColour(), kBackdropColour);
    const int width = Width(dashboard.StatusText(), -12);
    // The box is 20 pixels wider than the text and its right edge is not painted, so width + 19 is
    // its last column.
    const int right = width + 19;
    for (const int y : {575, 585, 594}) {
        EXPECT_EQ(At(right, y), kWhite) << "y " << y;
        EXPECT_EQ(At(right + 1, y), kCanvas) << "y " << y;
    }
    for (const int x : {0, width + 5, right}) {
        EXPECT_EQ(At(x, 574), kCanvas) << "x " << x;
        EXPECT_EQ(At(x, 594), kWhite) << "x " << x;
        EXPECT_EQ(At(x, 595), kCanvas) << "x " << x;
    }
    bool ink = false;
    for (int x = 0; x < width; ++x) {
        for (int y = 575; y < 595; ++y)
            ink = ink || At(x, y) == kBlack;
    }
    EXPECT_TRUE(ink) << "the text stands in the box";
}

} // namespace
} // namespace mirl::test
