// A window larger than the screens is of no use: however large a size it is asked to take, the
// window stays within the screens together (or 2048 x 2048 pixels where they are smaller), and so
// does the surface beneath its controls; the market goes on running. The bound follows the
// screens: it is taken again whenever their geometry changes or a screen comes or goes.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <functional>

#include "mirl/platform/client_area.hpp"
#include "window_test_support.hpp"

namespace mirl::test {
namespace {

class WindowBoundsTest : public WindowTest {};

TEST_F(WindowBoundsTest, AHugeSizeIsBoundedByTheScreensAndTheRunGoesOn) {
    const QSize desktop = window->screen()->virtualSize().expandedTo({2048, 2048});
    ASSERT_TRUE(ShowActive(*window));
    window->resize(32767, 32767);
    QCoreApplication::processEvents();
    EXPECT_LE(window->width(), desktop.width());
    EXPECT_LE(window->height(), desktop.height());
    const RasterSurface& surface = ClientOf(*window).surface();
    EXPECT_LE(surface.width(), desktop.width());
    EXPECT_LE(surface.height(), desktop.height());

    for (int i = 0; i < 60; ++i) {
        bool done = true;
        window->AppIdle(done);
    }
    EXPECT_EQ(window->market().redrawCountdown, 41) << "60 ticks ran: redraws on 1 and 51";
    EXPECT_NEAR(window->market().days, 0.06, 1e-12);
}

TEST_F(WindowBoundsTest, TheBoundIsTakenAgainWhenTheScreensChange) {
    const QSize desktop = window->screen()->virtualSize().expandedTo({2048, 2048});
    ASSERT_EQ(window->maximumSize(), desktop);
    QScreen* screen = window->screen();
    // The offscreen platform's screens never change: each case announces a change, and the
    // window, whose bound was narrowed behind its back, must take the screens' bound again.
    const struct {
        const char* change;
        std::function<void()> announce;
    } cases[] = {
        {"the screens' geometry", [&] { emit screen->virtualGeometryChanged(screen->geometry()); }},
        {"a screen added", [&] { emit qApp->screenAdded(screen); }},
        {"a screen removed", [&] { emit qApp->screenRemoved(screen); }},
        {"the geometry, once a screen was added",
         [&] { emit screen->virtualGeometryChanged(screen->geometry()); }},
    };
    for (const auto& c : cases) {
        window->setMaximumSize(640, 480);
        c.announce();
        EXPECT_EQ(window->maximumSize(), desktop) << c.change;
    }
}

} // namespace
} // namespace mirl::test
