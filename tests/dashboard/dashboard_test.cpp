// The dashboard's drawing calls, on a surface that records them: what is written where, which
// rectangles are filled in which colour, where the reference ticks go.
#include "mirl/dashboard/dashboard.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dashboard_test_support.hpp"

namespace mirl::test {
namespace {

// Changes a market, lets the dashboard draw it on a recording surface, and checks the recorded
// texts, fills and lines by their position in the order of drawing. A redraw must therefore write
// a caption and a number for each of twelve rows and then the status line, and make three fills a
// row and then the status box. The lookups count from the start of the record, so it is cleared
// before a redraw that is to be looked up. Later tests compare that drawing with the dashboard's
// reading, its status text, its tick hook and its gauge table.
constexpr int kX0 = kStandardX0;

/// One drawn row's place in the order of drawing: plant 0-4, wage 5-8, capital 9-11.
int DrawnIndex(const PanelPlace& panel, int slot) {
    // The gauge table leaves rows 5 and 6 undrawn, so a table row is no drawing index: capital
    // slot 1 is table row 12 but is drawn at index 10. A first row other than 0 or 7 is taken as
    // the capital panel's.
    if (panel.firstRow == 0) return slot;
    if (panel.firstRow == 7) return 5 + slot;
    return 9 + slot;
}

// Shares one market and one surface with the dashboard under test. Tests write to the market's
// fields directly, and the next redraw shows the new values without building the dashboard again.
class DashboardCallsTest : public ::testing::Test {
protected:
    // Clearing first makes index 0 the first call of this redraw. The surface keeps its brush and
    // font, since Clear empties only the recorded texts, fills and lines.
    void Redraw() {
        surface.Clear();
        dashboard.RedrawDashboard();
    }
    /// The number text of a drawn row (captions and numbers alternate, the status line is last).
    const RecordingSurface::Text& Number(const PanelPlace& panel, int slot) const {
        // Wage slot 2 has drawing index 7, so its caption is text 14 and its number text 15. A
        // missing text makes at() throw instead of reading past the end.
        return surface.texts.at(static_cast<std::size_t>(2 * DrawnIndex(panel, slot) + 1));
    }
    // Each row fills its bar, then the erased rest of the bar, then the strip above it; `which` is
    // 0, 1 or 2 in that order. Capital slot 0 has index 9 and so owns fills 27 to 29.
    const RecordingSurface::Fill& RowFill(const PanelPlace& panel, int slot, int which) const {
        return surface.fills.at(static_cast<std::size_t>(3 * DrawnIndex(panel, slot) + which));
    }

    Market market = DefaultMarket();
    RecordingSurface surface;
    // Must stay below the market and the surface: members are initialised in the order of
    // declaration, and this one is built from both.
    Dashboard dashboard{market, surface, EditRect, ".", kStartClientHeight};
};

TEST_F(DashboardCallsTest, CaptionsStandInTheirSlotsInPanelOrder) {
    struct Caption {
        std::string_view text;
        int y;
    };
    // A caption stands 3 pixels below its panel's anchor top plus 14 a slot. The plant's anchor
    // top is 16, so its Price in slot 3 is at 16 + 3 + 42 = 61.
    constexpr Caption kCaptions[] = {
        {"Inventory", 19}, {"Reserve", 33},    {"Inv Fund", 47}, {"Price", 61},
        {"Income", 75},    {"Inventory", 219}, {"Reserve", 233}, {"hours/day", 247},
        {"Income", 261},   {"Inventory", 403}, {"Reserve", 417}, {"Income", 431},
    };
    Redraw();
    // Twelve rows of two texts and the status line make 25. The assertion stops the test here,
    // because the loop indexes the texts unchecked.
    ASSERT_EQ(surface.texts.size(), 2 * std::size(kCaptions) + 1);
    for (std::size_t i = 0; i < std::size(kCaptions); ++i) {
        const RecordingSurface::Text& caption = surface.texts[2 * i];
        EXPECT_EQ(caption.text, kCaptions[i].text) << "row " << i;
        EXPECT_EQ(caption.x, kX0 - 62) << caption.text;
        EXPECT_EQ(caption.y, kCaptions[i].y) << caption.text;
        EXPECT_EQ(caption.fontName, "Arial");
        EXPECT_EQ(caption.fontHeight, -12);
        const RecordingSurface::Text& number = surface.texts[2 * i + 1];
        EXPECT_EQ(number.fontName, "Arial");
        EXPECT_EQ(number.fontHeight, -7);
        EXPECT_EQ(number.brush, kBackdropColour);
    }
}

// The pointer to member lets one table set a different market field in each case.
struct NumberCase {
    const char* what;
    double Market::*variable;
    double value;
    PanelPlace panel;
    int slot;
    std::string_view text; ///< as written, with its trailing blank
    int xFromX0;           ///< where it is written, relative to x0
};

// Every character of the recording surface is 4 pixels wide, so a number of five characters is
// 20 wide and fits a bar of 17 pixels or more.
const NumberCase kNumberCases[] = {
    {"Vm 400", &Market::Vm, 400, kPlantPlace, 0, "400.0 ", 1},
    {"Vm 340 fits", &Market::Vm, 340, kPlantPlace, 0, "340.0 ", 1},
    {"Vm 320 after", &Market::Vm, 320, kPlantPlace, 0, "320.0 ", 16 + 1},
    {"Vm 0", &Market::Vm, 0, kPlantPlace, 0, "  0.0 ", 1},
    {"Vm -100", &Market::Vm, -100, kPlantPlace, 0, "-100.0 ", -5 + 1},
    {"Vm -0.04", &Market::Vm, -0.04, kPlantPlace, 0, " -0.0 ", 0 + 1},
    {"Fm 1000", &Market::Fm, 1000, kPlantPlace, 2, "1000.0 ", 1},
    {"P 1 after", &Market::P, 1, kPlantPlace, 3, "  1.0 ", 15 + 1},
    {"P 10 capped", &Market::P, 10, kPlantPlace, 3, " 10.0 ", 1},
    {"Vw 34 fits", &Market::Vw, 34, kWagePlace, 0, " 34.0 ", 1},
    {"Vw 32 after", &Market::Vw, 32, kWagePlace, 0, " 32.0 ", 16 + 2},
    {"Vw 0", &Market::Vw, 0, kWagePlace, 0, "  0.0 ", 2},
    {"Vw -10", &Market::Vw, -10, kWagePlace, 0, "-10.0 ", -5 + 2},
    {"Hw 0.2 in hours", &Market::Hw, 0.2, kWagePlace, 2, "  4.8 ", 1},
    {"Hw 0.67 in hours", &Market::Hw, 0.67, kWagePlace, 2, " 16.1 ", 1},
    {"Hw 0.125 after", &Market::Hw, 0.125, kWagePlace, 2, "  3.0 ", 12 + 2},
    {"Vk 34 fits", &Market::Vk, 34, kCapitalPlace, 0, " 34.0 ", 1},
    {"Vk 32 after", &Market::Vk, 32, kCapitalPlace, 0, " 32.0 ", 16 + 1},
    {"Vk -10", &Market::Vk, -10, kCapitalPlace, 0, "-10.0 ", -5 + 1},
    {"Yk 0", &Market::Yk, 0, kCapitalPlace, 2, "  0.0 ", 1},
};

// From 17 pixels on, the bar holds the number, which starts at x0 + 1. After a shorter bar it
// starts at the bar's end plus the panel's offset, 2 for wage and 1 for the others: Vw 34 gives a
// bar of 17 and x0 + 1, Vw 32 a bar of 16 and x0 + 18. A negative bar moves the number left of x0.
TEST_F(DashboardCallsTest, NumberTextStandsInsideOrAfterTheBar) {
    for (const NumberCase& c : kNumberCases) {
        // Starting over from the defaults keeps one case's value out of the next.
        market = DefaultMarket();
        market.*c.variable = c.value;
        Redraw();
        const RecordingSurface::Text& number = Number(c.panel, c.slot);
        EXPECT_EQ(number.text, c.text) << c.what;
        EXPECT_EQ(number.x, kX0 + c.xFromX0) << c.what;
        EXPECT_EQ(number.y, BarTop(c.panel, c.slot) + 1) << c.what;
    }
}

// The length is signed and counted from x0, after the cap at 150. A negative one describes a bar
// that runs to the left.
struct FillCase {
    const char* what;
    double Market::*variable;
    double value;
    PanelPlace panel;
    int slot;
    Rgb colour;
    int length;
};

// The last case is so far negative that the bar's right end stops at -(1 << 24); its length is
// that limit less x0. The reading test goes through these cases again.
const FillCase kFillCases[] = {
    {"Vm 400", &Market::Vm, 400, kPlantPlace, 0, kMaroon, 20},
    {"Vm 3010 capped", &Market::Vm, 3010, kPlantPlace, 0, kMaroon, 150},
    {"Vm -100", &Market::Vm, -100, kPlantPlace, 0, kMaroon, -5},
    {"P 10", &Market::P, 10, kPlantPlace, 3, kRed, 150},
    {"Hw 0.67", &Market::Hw, 0.67, kWagePlace, 2, kBlue, 67},
    {"Hw 5 capped", &Market::Hw, 5, kWagePlace, 2, kBlue, 150},
    {"Vw -10", &Market::Vw, -10, kWagePlace, 0, kMaroon, -5},
    {"Vk 100", &Market::Vk, 100, kCapitalPlace, 0, kMaroon, 50},
    {"Vk -1e300", &Market::Vk, -1e300, kCapitalPlace, 0, kMaroon, -(1 << 24) - kX0},
};

// For Vm -100 the bar runs from x0 to x0 - 5, so its right edge lies left of its left edge. The
// erase then starts at x0 - 4, because the plant panel leaves one pixel between them.
TEST_F(DashboardCallsTest, BarEraseAndStripRectangles) {
    for (const FillCase& c : kFillCases) {
        market = DefaultMarket();
        market.*c.variable = c.value;
        Redraw();
        const int y = BarTop(c.panel, c.slot);
        const RecordingSurface::Fill& bar = RowFill(c.panel, c.slot, 0);
        const RecordingSurface::Fill& erase = RowFill(c.panel, c.slot, 1);
        const RecordingSurface::Fill& strip = RowFill(c.panel, c.slot, 2);
        EXPECT_EQ(bar.brush, c.colour) << c.what;
        EXPECT_EQ(bar.left, kX0) << c.what;
        EXPECT_EQ(bar.right, kX0 + c.length) << c.what;
        EXPECT_EQ(bar.top, y) << c.what;
        EXPECT_EQ(bar.bottom, y + 9) << c.what;
        EXPECT_EQ(erase.brush, kBackdropColour) << c.what;
        const int eraseLeft = kX0 + c.length + c.panel.eraseOffset;
        // The erase's left edge is held to the same limit as the bar's end, so no offset may carry
        // it further left.
        EXPECT_EQ(erase.left, std::max(eraseLeft, -(1 << 24))) << c.what;
        EXPECT_EQ(erase.right, kX0 + 200) << c.what;
        EXPECT_EQ(erase.top, y) << c.what;
        EXPECT_EQ(erase.bottom, y + 9) << c.what;
        EXPECT_EQ(strip.brush, kBackdropColour) << c.what;
        EXPECT_EQ(strip.left, kX0) << c.what;
        EXPECT_EQ(strip.right, kX0 + 200) << c.what;
        // The strip covers the rows in which the reference ticks stand, which clears a tick left
        // by an earlier redraw.
        EXPECT_EQ(strip.top, y - 5) << c.what;
        EXPECT_EQ(strip.bottom, y - 1) << c.what;
    }
}

// Seven of the twelve rows have a reference. Each tick stands at x0 plus the reference times its
// row's scale, such as 500 x 0.05 = 25 for Vm, and the ticks come in panel order.
TEST_F(DashboardCallsTest, ReferenceTicksAtTheScaledReference) {
    struct Tick {
        int x;
        int barTop;
    };
    // refVm 500, refRm 1000, refFm 1000, refVw 100, refRw 1000, refVk 200, refRk 1.
    const Tick kTicks[] = {
        {kX0 + 25, BarTop(kPlantPlace, 0)},  {kX0 + 70, BarTop(kPlantPlace, 1)},
        {kX0 + 70, BarTop(kPlantPlace, 2)},  {kX0 + 50, BarTop(kWagePlace, 0)},
        {kX0 + 70, BarTop(kWagePlace, 1)},   {kX0 + 100, BarTop(kCapitalPlace, 0)},
        {kX0 + 0, BarTop(kCapitalPlace, 1)},
    };
    Redraw();
    ASSERT_EQ(surface.lines.size(), std::size(kTicks));
    for (std::size_t i = 0; i < std::size(kTicks); ++i) {
        const RecordingSurface::Line& line = surface.lines[i];
        EXPECT_EQ(line.fromX, kTicks[i].x) << "tick " << i;
        EXPECT_EQ(line.toX, kTicks[i].x) << "tick " << i;
        EXPECT_EQ(line.fromY, kTicks[i].barTop - 5) << "tick " << i;
        EXPECT_EQ(line.toY, kTicks[i].barTop - 1) << "tick " << i;
    }
}

// The cap of 150 holds for bars but not for ticks: 100000 x 0.05 puts the first at x0 + 5000, and
// -1000 x 0.07 puts the last at x0 - 70.
TEST_F(DashboardCallsTest, ReferenceTickHasNoLimit) {
    market.refVm = 100000;
    market.refRk = -1000;
    Redraw();
    ASSERT_EQ(surface.lines.size(), 7u);
    EXPECT_EQ(surface.lines[0].fromX, kX0 + 5000);
    EXPECT_EQ(surface.lines[6].fromX, kX0 - 70);
    market.refVm = 1e300;
    Redraw();
    EXPECT_GT(surface.lines[0].fromX, 1'000'000) << "far off to the right, without overflow";
}

TEST_F(DashboardCallsTest, PanelsFollowTheirAnchorsAtEveryRedraw) {
    PixelRect srefVm = EditRect(ControlId::SrefVm);
    PixelRect sw = EditRect(ControlId::Sw);
    PixelRect suw = EditRect(ControlId::SUw);
    // The lambda captures the three rectangles by reference, so changes made to them after this
    // line reach the dashboard when it next asks for them.
    Dashboard moved{market, surface,
                    [&](ControlId id) {
                        if (id == ControlId::SrefVm) return srefVm;
                        if (id == ControlId::Sw) return sw;
                        if (id == ControlId::SUw) return suw;
                        return EditRect(id);
                    },
                    ".", kStartClientHeight};
    srefVm = {300, 999, 60, 23}; // only its left and width place the plant panel
    sw = {-50, 50, 10, 23};      // only its top
    suw = {0, 300, 49, 23};
    moved.RedrawDashboard();
    ASSERT_EQ(surface.texts.size(), 25u);
    // A panel's x0 is its anchor's left plus its width plus 70. The plant takes this from SrefVm
    // but its top from Sw, while the wage panel takes both from SUw.
    const int plantX0 = 300 + 60 + 70;
    EXPECT_EQ(surface.texts[0].x, plantX0 - 62);
    EXPECT_EQ(surface.texts[0].y, 50 + 3);
    EXPECT_EQ(surface.texts[8].x, plantX0 - 62);
    EXPECT_EQ(surface.texts[8].y, 50 + 3 + 4 * 14);
    const int wageX0 = 0 + 49 + 70;
    EXPECT_EQ(surface.texts[10].x, wageX0 - 62);
    EXPECT_EQ(surface.texts[10].y, 300 + 3);
    // The capital panel's anchors were not moved, so its first caption, text 18, must stay in its
    // standard place.
    EXPECT_EQ(surface.texts[18].x, kX0 - 62);
    EXPECT_EQ(surface.texts[18].y, 400 + 3);

    surface.Clear();
    // Only the rectangle changes here; the same dashboard must pick up the new top by itself.
    suw.top = 320;
    moved.RedrawDashboard();
    EXPECT_EQ(surface.texts[10].y, 320 + 3);
}

TEST_F(DashboardCallsTest, StatusLineOnAWhiteBoxAboveTheStartBottom) {
    // The surface starts with the backdrop brush, so without this the last check would also pass
    // if the redraw never set the brush back.
    surface.brush = kWhite;
    Redraw();
    const RecordingSurface::Text& status = surface.texts.back();
    EXPECT_EQ(status.text, "  Days: 0.000Yk = Yw x 0.00");
    EXPECT_EQ(status.x, 0);
    EXPECT_EQ(status.y, 575);
    EXPECT_EQ(status.brush, kWhite);
    EXPECT_EQ(status.fontName, "Arial");
    EXPECT_EQ(status.fontHeight, -12);
    const RecordingSurface::Fill& box = surface.fills.back();
    EXPECT_EQ(box.brush, kWhite);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 575);
    // The box is 20 pixels wider than its text: 27 characters of 4 pixels give 108, so it ends at
    // 128.
    EXPECT_EQ(box.right, RecordingSurface::kCharWidth * static_cast<int>(status.text.size()) + 20);
    EXPECT_EQ(box.bottom, 595);
    EXPECT_EQ(surface.brush, kBackdropColour);
}

// The separator belongs to the ratio alone. The days keep their point even where the ratio is
// written with a comma.
struct StatusCase {
    double days;
    double ratio;
    std::string_view separator;
    std::string_view expected;
};

constexpr StatusCase kStatusCases[] = {
    {0.001, 1.1, ".", "  Days: 0.001Yk = Yw x 1.10"},
    {0.001, 1.1, ",", "  Days: 0.001Yk = Yw x 1,10"},
    {12.3456, 2.5, ".", "  Days: 12.346Yk = Yw x 2.50"},
    {10.001, 13.1, ".", "  Days: 10.001Yk = Yw x 13.10"},
    {0, 0.125, ",", "  Days: 0.000Yk = Yw x 0,13"},
};

TEST(DashboardStatusTextTest, DaysAndRatioJoinedWithoutBlanks) {
    for (const StatusCase& c : kStatusCases) {
        Market market = DefaultMarket();
        market.days = c.days;
        market.YkRatio = c.ratio;
        RecordingSurface surface;
        // The separator is fixed at construction, so each case builds its own dashboard. The text
        // is asked for without any redraw.
        const Dashboard dashboard(market, surface, EditRect, std::string(c.separator),
                                  kStartClientHeight);
        EXPECT_EQ(dashboard.StatusText(), c.expected);
    }
}

TEST_F(DashboardCallsTest, TheReadingIsWhatTheRedrawDraws) {
    // Whatever the state, the reading and the drawing agree: the captions and numbers written,
    // the bars' lengths, the ticks' places and the status text.
    for (const FillCase& c : kFillCases) {
        market = DefaultMarket();
        market.*c.variable = c.value;
        // A reference left of x0 and one beyond the drawing limit make the marker comparison cover
        // both. They are set again in each case because the reset above wipes them.
        market.refRk = -1000;
        market.refVm = 1e300;
        Redraw();
        const DashboardReading reading = dashboard.Read();
        std::size_t drawn = 0;
        // Counted apart from the rows, since only rows with a marker draw a line.
        std::size_t tick = 0;
        for (const PanelReading& panel : reading.panels) {
            for (const GaugeReading& gauge : panel) {
                EXPECT_EQ(surface.texts.at(2 * drawn).text, gauge.caption) << c.what;
                EXPECT_EQ(surface.texts.at(2 * drawn + 1).text, gauge.number + " ") << c.what;
                const RecordingSurface::Fill& bar = surface.fills.at(3 * drawn);
                EXPECT_EQ(bar.brush, gauge.colour) << c.what;
                // The reading already has the cap of 150 but not the far left limit of the
                // drawing, so only that limit is applied before comparing.
                EXPECT_EQ(static_cast<std::int64_t>(bar.right) - bar.left,
                          std::max<std::int64_t>(gauge.length, -(1 << 24) - kX0))
                    << c.what;
                if (gauge.marker) {
                    const std::int64_t x = surface.lines.at(tick++).fromX;
                    // The bounds are taken relative to x0, which keeps the tick's own x between
                    // -(1 << 24) and 1 << 24.
                    EXPECT_EQ(x - kX0, std::clamp<std::int64_t>(*gauge.marker, -(1 << 24) - kX0,
                                                                (1 << 24) - kX0))
                        << c.what;
                }
                ++drawn;
            }
        }
        EXPECT_EQ(drawn, 12U) << c.what;
        // Every recorded line has been matched to a marker, so no row drew a tick that the reading
        // lacks.
        EXPECT_EQ(tick, surface.lines.size()) << c.what;
        EXPECT_EQ(surface.texts.back().text, reading.status) << c.what;
    }
}

TEST(DashboardReadingTest, TheFirstRedrawsGauges) {
    // The plant's inventory after the first tick, as the window shows it: written down from the
    // numbers drawn (399.5 goods, a bar of 0.05 pixels a good, the reference 500 at 25 pixels).
    Market market = DefaultMarket();
    RecordingSurface surface;
    Dashboard dashboard(market, surface, EditRect, ",", kStartClientHeight);
    market.Tick();
    const DashboardReading reading = dashboard.Read();
    ASSERT_EQ(reading.panels[0].size(), 5U);
    ASSERT_EQ(reading.panels[1].size(), 4U);
    ASSERT_EQ(reading.panels[2].size(), 3U);
    const GaugeReading& inventory = reading.panels[0][0];
    EXPECT_EQ(inventory.caption, "Inventory");
    // The comma given as separator does not reach the gauge numbers, only the ratio in the status
    // text. The number also lacks the trailing blank that the drawing adds.
    EXPECT_EQ(inventory.number, "399.5");
    EXPECT_EQ(inventory.length, 20);
    EXPECT_EQ(inventory.marker, 25);
    EXPECT_EQ(inventory.colour, kMaroon);
    EXPECT_EQ(reading.panels[0][3].caption, "Price");
    EXPECT_FALSE(reading.panels[0][3].marker.has_value());
    EXPECT_EQ(reading.panels[1][2].caption, "hours/day");
    EXPECT_EQ(reading.status, "  Days: 0.001Yk = Yw x 1,10");
}

// The hook draws on the first tick but not on the second. Clearing in between makes the final
// check see the second tick's calls alone.
TEST(DashboardHookTest, FirstTickRedrawsThroughTheHook) {
    Market market = DefaultMarket();
    RecordingSurface surface;
    Dashboard dashboard(market, surface, EditRect, ".", kStartClientHeight);
    market.Tick(dashboard.Hook());
    ASSERT_FALSE(surface.texts.empty());
    EXPECT_EQ(surface.texts.back().text, "  Days: 0.001Yk = Yw x 1.10");
    EXPECT_EQ(surface.texts[1].text, "399.5 ");
    surface.Clear();
    market.Tick(dashboard.Hook());
    EXPECT_TRUE(surface.texts.empty());
}

TEST(DashboardGaugeTableTest, OnlyThePanelRowsAreFilled) {
    Market market = DefaultMarket();
    RecordingSurface surface;
    const Dashboard dashboard(market, surface, EditRect, ".", kStartClientHeight);
    const GaugeTable& table = dashboard.gaugeTable();
    for (std::size_t row = 0; row < table.size(); ++row) {
        // Rows 0 to 4 are the plant's, 7 to 10 the wage panel's and 11 to 13 the capital panel's.
        // The rows between and after them must have a null value and an empty label.
        const bool drawn = row <= 4 || (row >= 7 && row <= 13);
        EXPECT_EQ(table[row].value != nullptr, drawn) << "row " << row;
        EXPECT_EQ(!table[row].label.empty(), drawn) << "row " << row;
        EXPECT_LE(table[row].label.size(), 15u) << "row " << row;
    }
}

} // namespace
} // namespace mirl::test
