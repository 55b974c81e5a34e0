// Start-up and the idle loop of the real window: what MirlCreate leaves in place, the picture
// load and its report, the first idle call's backdrop, the surface beneath the controls, and
// closing the window, after which no tick runs.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <string>

#include "mirl/model/parameter_table.hpp"
#include "mirl/platform/client_area.hpp"
#include "mirl/platform/picture_box.hpp"
#include "mirl/platform/spin_edit.hpp"
#include "window_test_support.hpp"

namespace mirl::test {
namespace {

// Alpha is dropped, since the surface's pixels and the expected colours have only the three
// channels. QColor's getters give 0 to 255, so the casts lose nothing.
Rgb ToRgb(const QColor& colour) {
    return Rgb{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
               static_cast<std::uint8_t>(colour.blue())};
}

class WindowRunTest : public WindowTest {
protected:
    // Taken from the window's own palette rather than fixed, so the checks hold whatever style the
    // tests run under.
    Rgb WindowColour() const { return ToRgb(window->palette().color(QPalette::Window)); }
    // A point for which the surface gives no pixel reads as (1, 2, 3), so a miss shows up as an
    // odd colour in the failed comparison and does not throw.
    Rgb SurfaceAt(int x, int y) const {
        return ClientOf(*window).surface().PixelAt(x, y).value_or(Rgb{1, 2, 3});
    }
    // The flag starts as true so that the check proves AppIdle cleared it itself; a call that left
    // it alone would fail here.
    void Idle() {
        bool done = true;
        window->AppIdle(done);
        EXPECT_FALSE(done);
    }
};

TEST_F(WindowRunTest, MirlCreateLeavesTheModelAndTheShellReady) {
    const Market& market = window->market();
    EXPECT_EQ(window->startClientHeight(), ClientOf(*window).ClientSize().height());
    EXPECT_EQ(window->pacing().counterFrequency, kFrequency);
    // The fixture scripts 777 as the counter's first reading. Finding it here, with one read in
    // all, shows that start-up read the counter once and kept the result.
    EXPECT_EQ(window->pacing().pacingPoint, kStartReading);
    EXPECT_EQ(counter.reads, 1);
    EXPECT_TRUE(window->firstPaintPending());
    EXPECT_EQ(ClientOf(*window).surface().BrushColour(), kBackdropColour);
    // InitModel read the controls, which hold their defaults.
    EXPECT_EQ(market.refVm, 500);
    // The start value is the control's number as it stands, 50 and not 0.5; only the control's
    // handler divides by 100.
    EXPECT_EQ(market.gainRm, 50);
    EXPECT_EQ(market.refRk, 1);
    EXPECT_EQ(market.days, 0);
    EXPECT_EQ(market.redrawCountdown, 1);
}

TEST_F(WindowRunTest, AMissingPictureIsReportedOnceAndLeavesTheAreaWhite) {
    // SetUp clears the reports just before it builds the window, and the fresh folder holds no
    // picture, so this one report comes from the construction.
    ASSERT_EQ(Reports().reports.size(), 1u);
    EXPECT_EQ(Reports().reports[0].text, QStringLiteral("Cannot open file Mirl004a.bmp."));
    EXPECT_EQ(Reports().reports[0].caption, QStringLiteral("window_run_test"));
    const QImage& picture = PictureOf(*window).image();
    EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(328, 496), qRgb(255, 255, 255));
}

class WindowRunEmptyPictureTest : public WindowRunTest {
    // The hook runs once the temporary folder is current and before the window is built, so the
    // window finds a file of zero bytes.
    void PreparePicture() override { WritePicture(QByteArray()); }
};

TEST_F(WindowRunEmptyPictureTest, AnEmptyPictureFileIsNoError) {
    EXPECT_TRUE(Reports().reports.empty());
    EXPECT_EQ(PictureOf(*window).image().pixel(100, 100), qRgb(255, 255, 255));
}

class WindowRunPictureTest : public WindowRunTest {
    void PreparePicture() override {
        // The picture is encoded in memory as a real BMP of 40 by 30 pixels in one colour, which
        // makes its edges easy to find in the picture box.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(10, 20, 30));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "BMP"));
        WritePicture(bytes);
    }
};

TEST_F(WindowRunPictureTest, ThePictureFileOfTheCurrentDirectoryIsShown) {
    EXPECT_TRUE(Reports().reports.empty());
    // Column 39 is the picture's last and column 40 is already white, so the picture lies at the
    // origin at its own size, neither stretched nor shifted.
    EXPECT_EQ(PictureOf(*window).image().pixel(39, 29), qRgb(10, 20, 30));
    EXPECT_EQ(PictureOf(*window).image().pixel(40, 29), qRgb(255, 255, 255));
}

class WindowRunBackdropTest : public WindowRunTest, public ::testing::WithParamInterface<int> {};

TEST_P(WindowRunBackdropTest, TheFirstIdleCallPaintsTheBackdropOnceThenEveryCallTicks) {
    const int width = GetParam();
    ShowWithClientSize({width, 1000});
    Idle();
    EXPECT_FALSE(window->firstPaintPending());
    // One tick adds 0.001 to the days, so 0.001 here and 0.002 after the second call mean exactly
    // one tick for each idle call.
    EXPECT_EQ(window->market().days, 0.001);
    EXPECT_EQ(window->startClientHeight(), 1000) << "recorded again from the real client";
    // Row 700 lies below the panels and above the status line. The right edge is width / 2.
    EXPECT_EQ(SurfaceAt(152, 700), WindowColour());
    // The backdrop starts at column 153 and stops before the right edge: with a width of 1600 the
    // edge is 800, so 799 is painted and 800 is not.
    EXPECT_EQ(SurfaceAt(153, 700), kBackdropColour);
    EXPECT_EQ(SurfaceAt(799, 700), kBackdropColour);
    EXPECT_EQ(SurfaceAt(800, 700), WindowColour());
    // Rows 0 and 999 are the first and last of the 1000, so the backdrop covers the full height.
    EXPECT_EQ(SurfaceAt(500, 0), kBackdropColour);
    EXPECT_EQ(SurfaceAt(700, 999), kBackdropColour);
    // The tick came after the backdrop: the status line's white box lies over it.
    EXPECT_EQ(SurfaceAt(160, 1000 - 20), kWhite);

    // Puts red on a point that the backdrop covers; a second backdrop would wipe it out.
    ClientOf(*window).surface().SetBrushColour(Rgb{255, 0, 0});
    ClientOf(*window).surface().FillRect(700, 700, 701, 701);
    Idle();
    EXPECT_EQ(SurfaceAt(700, 700), (Rgb{255, 0, 0})) << "the backdrop comes only once";
    EXPECT_EQ(window->market().days, 0.002);
}

// The odd width checks the rounding: 1601 / 2 is 800 in whole numbers, the same edge as for 1600.
INSTANTIATE_TEST_SUITE_P(ClientWidths, WindowRunBackdropTest, ::testing::Values(1600, 1601));

TEST_F(WindowRunTest, TheFirstIdleCallPumpsOnceBecauseThePacingPointIsFromStartUp) {
    ShowWithClientSize({1000, 700});
    Idle();
    EXPECT_EQ(counter.reads, 2) << "one reading at start-up, one in the pacing loop";
    // The pacing point has moved on by one frequency, to 777 + 3,579,545 = 3,580,322. That single
    // reading ended the interval, so the loop had no reason to pump again.
    EXPECT_EQ(window->pacing().pacingPoint, kStartReading + kFrequency);
}

TEST_F(WindowRunTest, TheSurfaceBeneathTheControlsGrowsWithTheClientAreaAndKeepsItsPixels) {
    ShowWithClientSize({1000, 700});
    Idle();
    // Without this the later check of the same point would prove nothing about kept pixels. At a
    // width of 1000 the backdrop ends at column 500, so column 300 is inside it.
    ASSERT_EQ(SurfaceAt(300, 650), kBackdropColour);
    window->resize(1600, 1000);
    // The new size reaches the client area through events, so the surface may be examined only
    // after they have been handled.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ClientOf(*window).ClientSize() == QSize(1600, 1000); }));
    const RasterSurface& surface = ClientOf(*window).surface();
    EXPECT_EQ(surface.width(), 1600);
    EXPECT_EQ(surface.height(), 1000);
    EXPECT_EQ(SurfaceAt(300, 650), kBackdropColour);
    // This point lies outside the old 1000 by 700 area, so its colour is what the growth filled
    // in.
    EXPECT_EQ(SurfaceAt(1200, 900), WindowColour());
    // Shown beneath the controls: the backdrop between the picture and the edits, the edits on top.
    const QImage shown = ClientOf(*window).viewport()->grab().toImage();
    EXPECT_EQ(ToRgb(shown.pixelColor(300, 650)), kBackdropColour);
    const QRect sw = EditOf(*window, ControlId::Sw).geometry();
    EXPECT_NE(ToRgb(shown.pixelColor(sw.center())), kBackdropColour);
}

TEST_F(WindowRunTest, ClosingTheWindowEndsTheLoopWithoutAnotherTick) {
    ShowWithClientSize({1000, 700});
    int ticks = 0;
    window->SetAfterTick([&](const Market&) { ++ticks; });
    // The first pacing loop keeps pumping (no time passes) until the window has been closed and
    // the quit request taken; then its interval ends.
    const int closeAt = counter.reads + 2;
    counter.onRead = [&](int read) {
        if (read == closeAt) {
            // Queued, so the close is carried out when the loop pumps its events and not in the
            // middle of a counter reading.
            QMetaObject::invokeMethod(window.get(), &QWidget::close, Qt::QueuedConnection);
        }
        // Sets what the counter gives: the start reading while the loop lives, so no time passes,
        // then a full interval later. The limit of 10,000 reads ends the interval anyway, so a
        // close that never arrives fails the test instead of hanging it.
        counter.Script(
            {loop.Terminated() || read > 10'000 ? kStartReading + kFrequency : kStartReading});
    };
    loop.Run();
    EXPECT_TRUE(loop.Terminated());
    // The tick whose interval was being waited for still runs; the terminated loop starts no
    // other.
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(window->market().days, 0.001);
    EXPECT_FALSE(window->isVisible());
    EXPECT_LT(counter.reads, 10'000) << "the close came through the pump";
}

} // namespace
} // namespace mirl::test
