// The client area: the surface shows beneath transparent, scrolling content and stays in client
// coordinates; it follows the area's size and keeps its pixels; the scroll bars come and go with
// the content's extent.
#include "mirl/platform/client_area.hpp"

#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace mirl::test {
namespace {

// Surface colours are of type Rgb, while grabbed pixels are QColor, so the tests spell red in both
// forms.
constexpr Rgb kRed{255, 0, 0};
const QColor kControlColour(0, 0, 255);

// The content measures 300 by 200 and holds one blue control that covers x and y from 50 to 89.
// The test points and sizes below are chosen around these numbers.
class ClientAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* content = new QWidget;
        content->resize(300, 200);
        control = new QWidget(content);
        control->setGeometry(50, 50, 40, 40);
        // A child widget paints no background by default; without this the control would be as
        // transparent as the content and the blue would not show.
        control->setAutoFillBackground(true);
        QPalette colours = control->palette();
        colours.setColor(QPalette::Window, kControlColour);
        control->setPalette(colours);
        area.SetContent(content);
    }

    // May be called again on a shown area, as the scroll bar test does for each size.
    void ShowAt(QSize size) {
        area.resize(size);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        // The window system may apply the size later than the call, so the wait goes on until the
        // area really has it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return area.size() == size; }));
        // Delivers layout and paint events still in the queue before a test looks at pixels or
        // scroll bars.
        QCoreApplication::processEvents();
    }

    // Grabbing the viewport renders it together with its children, so this sees the finished stack
    // of surface, content and control, in viewport coordinates.
    QColor Shown(int x, int y) { return area.viewport()->grab().toImage().pixelColor(x, y); }
    // Read from the palette, because the colour depends on the style and desktop in use.
    QColor WindowColour() const { return area.palette().color(QPalette::Window); }

    ClientArea area;
    QWidget* control = nullptr;
};

TEST_F(ClientAreaTest, TheSurfaceShowsBeneathTheContentAndTheControlsOnTopOfIt) {
    ShowAt({400, 300});
    area.surface().SetBrushColour(kRed);
    // The red covers the points (10, 10) and (60, 60) but not (250, 180), which still lies within
    // the content.
    area.surface().FillRect(0, 0, 200, 150);
    area.ShowDrawing();
    EXPECT_EQ(Shown(10, 10), QColor(255, 0, 0)) << "through the transparent content";
    EXPECT_EQ(Shown(60, 60), kControlColour) << "a control stands over the surface";
    EXPECT_EQ(Shown(250, 180), WindowColour()) << "undrawn surface shows the window colour";
}

TEST_F(ClientAreaTest, TheSurfaceStaysInClientCoordinatesWhenTheContentScrolls) {
    // Smaller than the content in both directions, so that there is something to scroll.
    ShowAt({250, 150});
    area.surface().SetBrushColour(kRed);
    area.surface().FillRect(0, 0, 40, 40);
    area.ShowDrawing();
    // The control moves up from y 50 to 20 and then covers (60, 25). Had the surface scrolled too,
    // its red would end at row 9 and (10, 10) would no longer be red.
    area.verticalScrollBar()->setValue(30);
    EXPECT_EQ(control->mapTo(area.viewport(), QPoint(0, 0)), QPoint(50, 20));
    EXPECT_EQ(Shown(10, 10), QColor(255, 0, 0));
    EXPECT_EQ(Shown(60, 25), kControlColour);
}

TEST_F(ClientAreaTest, TheSurfaceFollowsTheClientSizeAndKeepsItsPixels) {
    ShowAt({200, 150});
    // Compared with the viewport rather than with 200, since the scroll bars at this size can take
    // some of the width.
    ASSERT_EQ(area.surface().width(), area.viewport()->width());
    area.surface().SetBrushColour(kRed);
    area.surface().FillRect(0, 0, 20, 20);
    area.resize(500, 400);
    // At 500 by 400 the content fits, so no scroll bar narrows the viewport and its width reaches
    // the full 500.
    ASSERT_TRUE(QTest::qWaitFor([&] { return area.viewport()->width() == 500; }));
    EXPECT_EQ(area.surface().width(), 500);
    EXPECT_EQ(area.surface().height(), 400);
    EXPECT_EQ(area.surface().PixelAt(10, 10), kRed);
    const QColor window = WindowColour();
    // This point lies outside the old surface, so it shows what newly gained pixels are filled
    // with.
    EXPECT_EQ(area.surface().PixelAt(450, 350), (Rgb{static_cast<std::uint8_t>(window.red()),
                                                     static_cast<std::uint8_t>(window.green()),
                                                     static_cast<std::uint8_t>(window.blue())}));
}

TEST_F(ClientAreaTest, ScrollBarsShowWhereTheClientIsSmallerThanTheContent) {
    // The second case equals the content's size exactly and needs no bars; a bar appears only in a
    // direction that is really too small.
    const struct {
        QSize area;
        bool horizontal;
        bool vertical;
    } cases[] = {
        {{400, 300}, false, false}, {{300, 200}, false, false}, {{250, 400}, true, false},
        {{400, 150}, false, true},  {{250, 150}, true, true},
    };
    for (const auto& c : cases) {
        ShowAt(c.area);
        EXPECT_EQ(area.horizontalScrollBar()->isVisible(), c.horizontal)
            << c.area.width() << "x" << c.area.height();
        EXPECT_EQ(area.verticalScrollBar()->isVisible(), c.vertical)
            << c.area.width() << "x" << c.area.height();
        // The client size leaves out the space taken by visible scroll bars.
        EXPECT_EQ(area.ClientSize(), area.viewport()->size());
    }
}

TEST(ClientAreaSize, BeforeItIsShownTheAreasOwnSizeIsTheEstimate) {
    ClientArea area;
    area.resize(640, 480);
    EXPECT_EQ(area.ClientSize(), QSize(640, 480));
}

// However large the area grows, the surface stops at its limit and the rest shows the window
// colour.
TEST_F(ClientAreaTest, TheSurfaceStopsAtItsLimitAndTheRestShowsTheWindowColour) {
    area.SetSurfaceLimit({200, 120});
    ShowAt({400, 300});
    EXPECT_EQ(area.surface().width(), 200);
    EXPECT_EQ(area.surface().height(), 120);
    area.surface().SetBrushColour(kRed);
    // Larger than the surface on purpose: the fill must be cut off at 200 by 120 and not reach the
    // rest of the area.
    area.surface().FillRect(0, 0, 1000, 1000);
    area.ShowDrawing();
    area.viewport()->update();
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown(150, 100), QColor(255, 0, 0));
    EXPECT_EQ(Shown(250, 100), WindowColour()) << "beyond the surface's width";
    EXPECT_EQ(Shown(150, 200), WindowColour()) << "beyond the surface's height";

    area.SetSurfaceLimit({1000, 1000}); // a larger limit: the surface follows the area again
    EXPECT_EQ(area.surface().width(), 400);
    EXPECT_EQ(area.surface().height(), 300);
}

} // namespace
} // namespace mirl::test
