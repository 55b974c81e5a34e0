// The main window zoomed (--zoom, Ctrl+Plus, Ctrl+Minus, Ctrl+0): every control, caption, title
// and the picture at its zoomed place, the captions and titles in fonts near the zoomed height
// that keep each to its room, scroll bars where the zoomed content
// does not fit, the status line at the bottom of the start client area, the dashboard drawn again
// at once, the trends window's texts following, and no number of the model touched.
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <map>
#include <string>
#include <utility>

#include "mirl/app/trend_view.hpp"
#include "mirl/app/trends_window.hpp"
#include "scenario_replay.hpp"
#include "window_test_support.hpp"

/// Lets GoogleTest show a rectangle as its place and size.
inline void PrintTo(const QRect& rect, std::ostream* os) {
    *os << rect.width() << "x" << rect.height() << "+" << rect.x() << "+" << rect.y();
}

namespace mirl::test {
namespace {

/// Where a widget of the content stands in the client area.
QRect InClient(const TMirl005& window, const QWidget& widget) {
    return QRect(widget.mapTo(ClientOf(window).viewport(), QPoint(0, 0)), widget.size());
}

class WindowZoomTest : public WindowTest {
protected:
    void Shown(QSize size) {
        window->resize(size);
        ASSERT_TRUE(ShowActive(*window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; }));
        QCoreApplication::processEvents();
    }

    Rgb At(int x, int y) const {
        return ClientOf(*window).surface().PixelAt(x, y).value_or(Rgb{1, 2, 3});
    }
};

/// A widget's place at a zoom.
struct ZoomedWidget {
    const char* name;
    QRect place; ///< its width is the least: a caption may widen its label
};

struct ZoomCase {
    double zoom;
    QSize content;
    int arrowWidth; ///< a spin edit's arrow buttons, 15 pixels wide at zoom 1
    std::vector<ZoomedWidget> widgets;
};

TEST_F(WindowZoomTest, EveryWidgetStandsAtItsZoomedPlace) {
    const ZoomCase cases[] = {
        {2.0,
         {1602, 1038},
         30,
         {
             {"Sw", {224, 32, 98, 46}},
             {"SgainRk", {224, 992, 98, 46}},
             {"LW", {0, 32, 128, 28}},
             {"LgainRk", {0, 998, 212, 28}},
             {"Label1", {112, 0, 66, 20}},
             {"Label3", {16, 756, 270, 24}},
             {"Image1", {944, 0, 658, 994}},
         }},
        {1.5,
         // 801 x 1.5 = 1201.5 and 519 x 1.5 = 778.5, rounded away from zero
         {1202, 779},
         23,
         {
             {"Sw", {168, 24, 74, 35}},
             {"LW", {0, 24, 96, 21}},
             {"Label3", {12, 567, 203, 18}},
             {"Image1", {708, 0, 494, 746}},
         }},
    };
    Shown({2040, 1500});
    for (const ZoomCase& c : cases) {
        window->SetZoom(c.zoom);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->zoom(), c.zoom);
        EXPECT_EQ(ClientOf(*window).widget()->size(), c.content) << c.zoom;
        EXPECT_EQ(EditOf(*window, ControlId::SrefVk).upButton()->width(), c.arrowWidth) << c.zoom;
        for (const ZoomedWidget& expected : c.widgets) {
            SCOPED_TRACE(std::string(expected.name) + " at " + std::to_string(c.zoom));
            const auto* widget = window->findChild<QWidget*>(QString::fromLatin1(expected.name));
            ASSERT_NE(widget, nullptr);
            const QRect place = InClient(*window, *widget);
            EXPECT_EQ(place.topLeft(), expected.place.topLeft());
            EXPECT_EQ(place.height(), expected.place.height());
            if (const auto* label = qobject_cast<const QLabel*>(widget)) {
                EXPECT_EQ(place.width(),
                          std::max(expected.place.width(),
                                   label->fontMetrics().horizontalAdvance(label->text())));
            } else {
                EXPECT_EQ(place.width(), expected.place.width());
            }
        }
    }
}

/// True when `text` at `pixelSize` in `font`'s family takes more than `room` pixels.
bool Overflows(QFont font, int pixelSize, const QString& text, int room) {
    font.setPixelSize(pixelSize);
    return QFontMetrics(font).horizontalAdvance(text) > room;
}

// Zoomed, a font's text does not grow exactly with its height. Every caption keeps to the room
// before its spin edit and every section title to the column of controls below it, in a font at
// most the zoomed height and within a few percent of it: the largest such, one for all captions
// and one for titles of one height, so that the text stays even.
TEST_F(WindowZoomTest, CaptionsAndTitlesKeepToTheirRoomInFontsNearTheZoomedHeight) {
    constexpr double kFewPercent = 0.06;
    Shown({2040, 1500});
    for (const double zoom : {1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        window->SetZoom(zoom);
        QCoreApplication::processEvents();

        const double zoomedHeight = 11 * zoom;
        const int size = window->font().pixelSize();
        EXPECT_LE(size, zoomedHeight);
        EXPECT_GE(size, (1 - kFewPercent) * zoomedHeight);
        bool oneMoreOverflows = size + 1 > zoomedHeight;
        for (const ParameterControl& control : kControls) {
            SCOPED_TRACE(std::string(control.name));
            const auto& caption = ChildOf<QLabel>(
                *window, QString::fromUtf8(control.label.data(),
                                           static_cast<qsizetype>(control.label.size())));
            const QRect label = InClient(*window, caption);
            const QRect edit = InClient(*window, EditOf(*window, control.id));
            const int room = edit.left() - label.left();
            EXPECT_EQ(caption.font().pixelSize(), size);
            EXPECT_LE(caption.fontMetrics().horizontalAdvance(caption.text()), room);
            EXPECT_LE(label.right(), edit.left() - 1) << "the label stops before its edit";
            if (Overflows(caption.font(), size + 1, caption.text(), room)) oneMoreOverflows = true;
        }
        EXPECT_TRUE(oneMoreOverflows) << "a pixel larger would still fit: not the largest";

        const int controlsRight = InClient(*window, EditOf(*window, ControlId::Sw)).right() + 1;
        std::map<int, int> sizeOfHeight;
        for (const auto& [name, height] :
             {std::pair{"Label1", 8}, std::pair{"Label2", 8}, std::pair{"Label3", 9}}) {
            SCOPED_TRACE(name);
            const auto& title = ChildOf<QLabel>(*window, QString::fromLatin1(name));
            const int titleSize = title.font().pixelSize();
            EXPECT_LE(titleSize, height * zoom);
            EXPECT_GE(titleSize, (1 - kFewPercent) * height * zoom);
            const auto [shared, first] = sizeOfHeight.emplace(height, titleSize);
            if (!first) {
                EXPECT_EQ(titleSize, shared->second) << "titles of one height alike";
            }
            const QRect place = InClient(*window, title);
            EXPECT_LE(place.left() + title.fontMetrics().horizontalAdvance(title.text()),
                      controlsRight);
        }
    }
}

// Zoomed and back at 1, every widget stands where the layout puts it, as in a window never zoomed.
TEST_F(WindowZoomTest, BackAtOneEveryWidgetStandsAsLaidOut) {
    Shown({1000, 700});
    std::vector<std::pair<QString, QRect>> laidOut;
    const QWidget& content = *ClientOf(*window).widget();
    for (const QWidget* widget :
         content.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        laidOut.emplace_back(widget->objectName(), widget->geometry());
    }
    const QFont font = window->font();
    window->SetZoom(2.5);
    window->SetZoom(1.0);
    for (const auto& [name, place] : laidOut) {
        const auto* widget = content.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), place) << name.toStdString();
    }
    EXPECT_EQ(window->font(), font);
    EXPECT_EQ(content.size(), QSize(801, 519));
    EXPECT_EQ(laidOut.size(), 16u + 16u + 3u + 1u) << "edits, captions, titles and the picture";
}

TEST_F(WindowZoomTest, ScrollBarsComeWhereTheZoomedContentDoesNotFit) {
    const struct {
        QSize window;
        double zoom;
        bool horizontal;
        bool vertical;
    } cases[] = {
        {{1000, 700}, 1.0, false, false}, {{1000, 700}, 2.0, true, true},
        {{1700, 800}, 2.0, false, true},  {{1300, 1100}, 1.5, false, false},
        {{1100, 1100}, 1.5, true, false},
    };
    window->show();
    for (const auto& c : cases) {
        window->resize(c.window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == c.window; }));
        window->SetZoom(c.zoom);
        QCoreApplication::processEvents();
        const ClientArea& client = ClientOf(*window);
        EXPECT_EQ(client.horizontalScrollBar()->isVisible(), c.horizontal)
            << c.window.width() << " at " << c.zoom;
        EXPECT_EQ(client.verticalScrollBar()->isVisible(), c.vertical)
            << c.window.height() << " at " << c.zoom;
    }
}

class ZoomedWindowTest : public WindowZoomTest {
protected:
    WindowSettings Settings() const override {
        WindowSettings settings;
        settings.zoom = 2.0;
        return settings;
    }
};

// The status line is drawn from the client height recorded at start, which the zoom does not
// change: its white box stands 50 to 11 pixels above that bottom at zoom 2 (25 to 6 in the
// layout's pixels).
TEST_F(ZoomedWindowTest, TheStatusLineStandsTwiceAsHighAboveTheStartBottom) {
    Shown({1000, 700});
    RunTicks(1);
    const int bottom = ClientOf(*window).viewport()->height();
    EXPECT_EQ(window->startClientHeight(), bottom);
    EXPECT_EQ(At(1, bottom - 50), kWhite);
    EXPECT_EQ(At(1, bottom - 11), kWhite);
    EXPECT_NE(At(1, bottom - 51), kWhite);
    EXPECT_NE(At(1, bottom - 10), kWhite);
}

// A new zoom draws everything again at once, even while the market stands still: what was drawn
// at the old zoom is gone.
TEST_F(ZoomedWindowTest, ANewZoomDrawsTheDashboardAgainAtOnce) {
    Shown({1700, 1200});
    RunTicks(51);
    window->SetPaused(true);
    // The price's bar, at least 100 pixels long once the price is above 6.7: its row's middle is
    // at y 68 (Sw's top 16, the fourth slot 42 below, the bar 6 below that, 4 into it), 100
    // pixels into it at x 331 (SrefVm's right edge 161, 70 to the gauges), in the layout's pixels.
    ASSERT_GT(window->market().P, 100.0 / 15);
    const int bottom = window->startClientHeight();
    ASSERT_EQ(At(1, bottom - 50), kWhite);
    EXPECT_EQ(At(662, 136), kRed);
    window->SetZoom(1.0);
    EXPECT_NE(At(1, bottom - 50), kWhite) << "the status box of zoom 2 is gone";
    EXPECT_EQ(At(1, bottom - 25), kWhite) << "and the status box of zoom 1 is there";
    EXPECT_EQ(At(160, 1), kBackdropColour) << "the backdrop of zoom 1";
    EXPECT_EQ(At(331, 68), kRed);
    EXPECT_NE(At(662, 136), kRed);
    window->SetZoom(3.0);
    EXPECT_EQ(At(1, bottom - 75), kWhite);
    EXPECT_NE(At(160, 1), kBackdropColour) << "the backdrop starts at 459 at zoom 3";
    EXPECT_EQ(At(460, 1), kBackdropColour);
    EXPECT_EQ(At(993, 204), kRed);
    EXPECT_EQ(window->ticksDone(), 51);
}

TEST_F(WindowZoomTest, CtrlPlusMinusAndZeroStepTheZoom) {
    Shown({1000, 700});
    QWidget* edit = EditOf(*window, ControlId::Sw).lineEdit();
    const struct {
        int key;
        double zoom;
    } presses[] = {
        {Qt::Key_Plus, 1.25}, {Qt::Key_Equal, 1.5}, {Qt::Key_Minus, 1.25}, {Qt::Key_0, 1.0},
        {Qt::Key_Minus, 1.0}, {Qt::Key_Plus, 1.25}, {Qt::Key_Plus, 1.5},   {Qt::Key_Plus, 1.75},
        {Qt::Key_Plus, 2.0},  {Qt::Key_Plus, 2.25}, {Qt::Key_Plus, 2.5},   {Qt::Key_Plus, 2.75},
        {Qt::Key_Plus, 3.0},  {Qt::Key_Plus, 3.0},  {Qt::Key_0, 1.0},
    };
    for (const auto& press : presses) {
        QTest::keyClick(edit, static_cast<Qt::Key>(press.key), Qt::ControlModifier);
        EXPECT_EQ(window->zoom(), press.zoom) << press.key;
    }
    EXPECT_EQ(EditOf(*window, ControlId::Sw).text(), QStringLiteral("200")) << "nothing typed";
}

// The zoom is only how the window draws: a session zoomed this way and that runs the very market
// of a session never zoomed, and logs no change.
TEST_F(WindowZoomTest, ZoomingTouchesNoNumberOfTheModel) {
    Shown({1000, 700});
    FakeCounter otherCounter{kFrequency, {kStartReading}, kFrequency};
    MessageLoop otherLoop{Application::instance()};
    TMirl005 plain(Application::instance(), otherLoop, otherCounter);
    RunTicks(1);
    bool plainDone = false;
    plain.AppIdle(plainDone);
    const std::int32_t startHeight = window->startClientHeight();
    for (const double zoom : {2.0, 1.5, 3.0, 1.0, 1.25}) {
        RunTicks(40);
        window->SetZoom(zoom);
        for (int i = 0; i < 40; ++i) {
            bool done = false;
            plain.AppIdle(done);
        }
    }
    EXPECT_EQ(BitsOf(window->market()), BitsOf(plain.market()));
    EXPECT_TRUE(window->Session().changes.empty());
    EXPECT_EQ(window->startClientHeight(), startHeight) << "the height recorded at start stays";
}

TEST_F(WindowZoomTest, TheTrendsWindowsTextsFollowTheZoom) {
    Shown({1000, 700});
    window->ShowTrends();
    TrendsWindow& trends = *window->Trends();
    const QFont base = trends.font();
    const int chartFont = trends.View().canvas().style().fontPixelSize;
    window->SetZoom(2.0);
    EXPECT_DOUBLE_EQ(trends.font().pointSizeF(), 2.0 * base.pointSizeF());
    EXPECT_EQ(trends.View().canvas().style().fontPixelSize, 2 * chartFont);
    EXPECT_EQ(ChildOf<QWidget>(trends, QStringLiteral("step")).font().pointSizeF(),
              2.0 * base.pointSizeF());
    window->SetZoom(1.0);
    EXPECT_EQ(trends.font(), base);
    EXPECT_EQ(trends.View().canvas().style().fontPixelSize, chartFont);
}

} // namespace
} // namespace mirl::test
