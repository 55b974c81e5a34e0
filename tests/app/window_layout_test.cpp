// The main window as it must look: its own properties, every label, spin edit and
// the picture at its place with its caption and name, the tab order, the focus at start, the
// scroll bars that come when the client area is smaller than the content, and its bounds when it
// is shown maximised and restored.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>

#include <ostream>
#include <string>
#include <vector>

#include "mirl/platform/client_area.hpp"
#include "mirl/platform/picture_box.hpp"
#include "mirl/platform/spin_edit.hpp"
#include "window_test_support.hpp"

/// Lets GoogleTest show a rectangle as its place and size.
inline void PrintTo(const QRect& rect, std::ostream* os) {
    *os << rect.width() << "x" << rect.height() << "+" << rect.x() << "+" << rect.y();
}

namespace mirl::test {
namespace {

/// Where a widget of the content stands in the client area.
QRect InClient(const TMirl005& window, const QWidget& widget) {
    // Mapping to the viewport rather than to the content takes the scroll offset in: a control at
    // y 496 in the content is found at 396 once the area is scrolled down by 100.
    return QRect(widget.mapTo(ClientOf(window).viewport(), QPoint(0, 0)), widget.size());
}

using WindowLayoutTest = WindowTest;

TEST_F(WindowLayoutTest, TheWindowsOwnProperties) {
    EXPECT_EQ(window->objectName(), QStringLiteral("Mirl005"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Mirl005"));
    EXPECT_EQ(window->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(window->font().pixelSize(), 11);
    // Two roles of the window's own palette are compared instead of a fixed colour, so the check
    // holds under any colour scheme.
    EXPECT_EQ(window->palette().color(QPalette::Window), window->palette().color(QPalette::Button));
    EXPECT_TRUE(window->findChildren<QMenuBar*>().isEmpty());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    // Tests that need the window on screen show it themselves, by ShowWithClientSize, show or
    // ShowMaximised.
    EXPECT_FALSE(window->isVisible()) << "built, not shown";
}

// What the window shows down its left side, row by row from the top: each caption (its label's
// name, its text, its place and least width, centred or not) and the spin edit beside it (its
// name, its place, its start text, range, step and longest text). A caption is never cut off:
// where the font at hand draws it wider than its place, the label widens.
struct ParameterRowOnScreen {
    const char* edit;
    const char* label;
    const char16_t* caption;
    // The width is a lower bound, which the test raises to the width of the text; place and height
    // are exact.
    QRect labelRect;
    // False means left-aligned; the label is centred vertically in both cases.
    bool centred;
    QRect editRect;
    const char* startText;
    int minValue;
    int maxValue;
    int increment;
    int maxLength;
};

// The maximum length a QLineEdit has when none is set, so such a row expects the default; SrefRk
// is the one row with a limit of its own.
constexpr int kUnlimited = 32767;

// Places are written out, not worked out from a row height, because labels and edits don't share
// one grid: LUw stands at 215 beside an edit at 216, LrefRw at 290 beside one at 288. The table
// must hold a row for every spin edit in the window, since its length is compared with their
// number.
const ParameterRowOnScreen kRowsOnScreen[] = {
    // clang-format off
    {"Sw",      "LW",      u" Wage, $/day",            {0,  16,  64, 14}, true,  {112,  16, 49, 23}, "200",  10, 500,    10, kUnlimited},
    {"SEp",     "LEp",     u" Productivity, Goods/$",  {0,  40, 106, 14}, true,  {112,  40, 49, 23}, "200",  10, 500,    10, kUnlimited},
    {"SrefVm",  "LRefVm",  u" Inventory Control Ref",  {0,  64, 105, 14}, true,  {112,  64, 49, 23}, "500", 100, 100000, 100, kUnlimited},
    {"SgainVm", "LgainVm", u" Inventory Control Gain", {0,  88, 110, 14}, true,  {112,  88, 49, 23}, "30",    1, 100,     1, kUnlimited},
    {"SrefRm",  "LrefRm",  u" Reserve Control Ref",    {0, 112, 101, 14}, true,  {112, 112, 49, 23}, "1000",  1, 10000, 100, kUnlimited},
    {"SgainRm", "LgainRm", u" Reserve Control Gain",   {0, 136, 106, 14}, true,  {112, 136, 49, 23}, "50",    1, 100,     1, kUnlimited},
    {"SUw",     "LUw",     u" Goods Used per day",     {0, 215, 103, 14}, true,  {112, 216, 49, 23}, "30",    1, 500,     1, kUnlimited},
    {"SrefVw",  "LrefVw",  u" Goods Inventory Ref",    {0, 240, 103, 14}, true,  {112, 240, 49, 23}, "100",   1, 1000,   10, kUnlimited},
    {"SgainVw", "LgainVw", u" Inventory Control Gain", {0, 264, 110, 14}, false, {112, 264, 49, 23}, "20",    1, 100,     1, kUnlimited},
    {"SrefRw",  "LrefRw",  u" Reserve Control Ref",    {0, 290, 101, 14}, true,  {112, 288, 49, 23}, "1000",  1, 5000,  100, kUnlimited},
    {"SgainRw", "LgainRw", u" Reserve Control Gain",   {0, 314, 106, 14}, true,  {112, 312, 49, 23}, "30",    1, 200,     1, kUnlimited},
    {"SUk",     "LUk",     u" Goods Used per day",     {0, 399, 103, 14}, true,  {112, 400, 49, 23}, "50",    1, 200,    10, kUnlimited},
    {"SrefVk",  "LrefVk",  u" Goods Inventory Ref",    {0, 424, 103, 14}, true,  {112, 424, 49, 23}, "200",   1, 1000,   10, kUnlimited},
    {"SGainVk", "LgainVk", u" Inventory Control Gain", {0, 448, 110, 14}, false, {112, 448, 49, 23}, "50",    1, 50,      1, kUnlimited},
    {"SrefRk",  "LRefRk",  u" Reserve Control Ref",    {0, 474, 101, 14}, true,  {112, 472, 49, 23}, "1",     1, 500,   100, 2000},
    {"SgainRk", "LgainRk", u" Reserve Control Gain",   {0, 499, 106, 14}, true,  {112, 496, 49, 23}, "1",     1, 50,      1, kUnlimited},
    // clang-format on
};

TEST_F(WindowLayoutTest, EveryParameterRowStandsInItsPlace) {
    ShowWithClientSize({1000, 700});
    // The loop finds a row whose control is missing; this count finds a spin edit that has no row.
    EXPECT_EQ(window->findChildren<SpinEdit*>().size(), std::size(kRowsOnScreen));
    for (const ParameterRowOnScreen& row : kRowsOnScreen) {
        SCOPED_TRACE(row.edit);
        const auto* caption = window->findChild<QLabel*>(QString::fromLatin1(row.label));
        // The label is dereferenced from here on, so a missing one ends the whole test and the
        // rows after it go unchecked.
        ASSERT_NE(caption, nullptr) << "no label " << row.label;
        EXPECT_EQ(caption->text(), QString::fromUtf16(row.caption));
        QRect labelRect = row.labelRect;
        // With a place 64 wide, a text drawn 70 wide gives an expected width of 70, and one drawn
        // 60 wide leaves it at 64. The left edge stays where it is, so a label grows to the right
        // only.
        labelRect.setWidth(
            std::max(labelRect.width(), caption->fontMetrics().horizontalAdvance(caption->text())));
        EXPECT_EQ(InClient(*window, *caption), labelRect);
        EXPECT_EQ(caption->alignment(),
                  (row.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        EXPECT_EQ(caption->font().pixelSize(), 11);

        const auto* edit = window->findChild<SpinEdit*>(QString::fromLatin1(row.edit));
        ASSERT_NE(edit, nullptr) << "no spin edit " << row.edit;
        EXPECT_EQ(InClient(*window, *edit), row.editRect);
        EXPECT_EQ(edit->text(), QString::fromLatin1(row.startText));
        EXPECT_EQ(edit->settings().minValue, row.minValue);
        EXPECT_EQ(edit->settings().maxValue, row.maxValue);
        EXPECT_EQ(edit->settings().increment, row.increment);
        // The limit is read from the line edit inside the spin edit, where it takes effect on
        // typing, and not from the settings.
        EXPECT_EQ(edit->lineEdit()->maxLength(), row.maxLength);
    }
}

TEST_F(WindowLayoutTest, SectionTitlesAndThePicture) {
    ShowWithClientSize({1000, 700});
    // These titles use smaller type than the 11 pixels of the row captions, so each carries its
    // own pixel size. Their widths are least widths too.
    const struct {
        const char* name;
        QRect rect;
        const char16_t* caption;
        int pixelSize;
    } titles[] = {
        {"Label1", {56, 0, 33, 10}, u"P L A N T", 8},
        {"Label2", {8, 192, 143, 10}, u"W A G E   I N C O M E  C O N S U M E R", 8},
        {"Label3", {8, 378, 135, 12}, u"CAPITAL INCOME CONSUMER", 9},
    };
    for (std::size_t i = 0; i < std::size(titles); ++i) {
        const auto& label = ChildOf<QLabel>(*window, QString::fromLatin1(titles[i].name));
        EXPECT_EQ(label.text(), QString::fromUtf16(titles[i].caption));
        EXPECT_EQ(label.font().pixelSize(), titles[i].pixelSize);
        QRect expected = titles[i].rect;
        expected.setWidth(
            std::max(expected.width(), label.fontMetrics().horizontalAdvance(label.text())));
        EXPECT_EQ(InClient(*window, label), expected) << titles[i].name;
    }
    const PictureBox& picture = PictureOf(*window);
    EXPECT_EQ(picture.objectName(), QStringLiteral("Image1"));
    // The picture sets the content's width: 472 + 329 = 801, the figure the scroll bar test
    // expects. Moving or widening it changes when the horizontal bar appears.
    EXPECT_EQ(InClient(*window, picture), QRect(472, 0, 329, 497));
    EXPECT_EQ(picture.image().size(), QSize(329, 497));
}

// The search goes through all descendants, so it also covers labels, scroll bars and the spin
// edits' buttons. One that took the focus could add a stop to the tab order or draw the keyboard
// away from an edit on a click.
TEST_F(WindowLayoutTest, OnlyTheSpinEditsTakeTheFocus) {
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        const bool isEditBox = qobject_cast<const QLineEdit*>(widget) != nullptr;
        const bool isSpinEdit = qobject_cast<const SpinEdit*>(widget) != nullptr;
        // A spin edit and the line edit inside it are separate widgets, and both are left out of
        // the check.
        if (isEditBox || isSpinEdit) continue;
        EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus)
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
}

TEST_F(WindowLayoutTest, TabRunsDownThePlantGroupThenFromSrefVwWithSUwLastAndWraps) {
    ShowWithClientSize({1000, 700});
    // The keyboard focus sits on the inner line edit, so the name is taken from its parent, the
    // spin edit. With no focus at all the result is "(none)", which matches no control.
    const auto focused = [] {
        const QWidget* edit = QApplication::focusWidget();
        return edit != nullptr && edit->parentWidget() != nullptr
                   ? edit->parentWidget()->objectName().toStdString()
                   : std::string("(none)");
    };
    // A window becomes active some time after it is shown, so the focus is waited for. The key
    // clicks below need a focus widget to go to.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == "Sw"; })) << "the focus starts on Sw";
    std::vector<std::string> order{focused()};
    // Sixteen presses for sixteen edits give seventeen names, and the last must be Sw again, which
    // proves the wrap.
    for (int i = 0; i < 16; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(focused());
    }
    const std::vector<std::string> expected{
        "Sw",      "SEp", "SrefVm", "SgainVm", "SrefRm", "SgainRm", "SrefVw", "SgainVw", "SrefRw",
        "SgainRw", "SUk", "SrefVk", "SGainVk", "SrefRk", "SgainRk", "SUw",    "Sw"};
    EXPECT_EQ(order, expected);
    // From Sw, going backwards must wrap to the end of the order as well.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(focused(), "SUw");
}

TEST_F(WindowLayoutTest, ScrollBarsComeWhereTheClientAreaIsSmallerThanTheContent) {
    // The first case is exactly the content's size and must show no bar. Where one side is too
    // small, the other has room to spare, so the space one bar takes up doesn't force the second:
    // at 1200 x 400 the vertical bar still leaves far more than 801.
    const struct {
        QSize window;
        bool horizontal;
        bool vertical;
    } cases[] = {
        {{801, 519}, false, false}, {{1600, 1000}, false, false}, {{569, 431}, true, true},
        {{1200, 400}, false, true}, {{700, 900}, true, false},
    };
    window->show();
    for (const auto& c : cases) {
        window->resize(c.window);
        // The window system may apply a resize later, so the size is waited for; the events
        // handled after it let the scroll area settle its bars before they are read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == c.window; }));
        QCoreApplication::processEvents();
        const ClientArea& client = ClientOf(*window);
        EXPECT_EQ(client.horizontalScrollBar()->isVisible(), c.horizontal) << c.window.width();
        EXPECT_EQ(client.verticalScrollBar()->isVisible(), c.vertical) << c.window.height();
        const QSize content = client.widget()->size();
        // The content keeps its size in every case and doesn't stretch with a larger window. Its
        // height comes from the lowest edit: 496 + 23 = 519.
        EXPECT_EQ(content, QSize(801, 519));
        if (c.horizontal) {
            // The range is the hidden part of the content. It is measured from the viewport, not
            // the window, because a vertical bar makes the viewport narrower: a viewport 555 wide
            // would give 801 - 555 = 246.
            EXPECT_EQ(client.horizontalScrollBar()->maximum(), 801 - client.viewport()->width());
        }
        if (c.vertical) {
            EXPECT_EQ(client.verticalScrollBar()->maximum(), 519 - client.viewport()->height());
        }
    }
}

TEST_F(WindowLayoutTest, ScrollingMovesTheControlsWithTheContent) {
    ShowWithClientSize({1000, 700});
    window->resize(569, 431);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(569, 431); }));
    QCoreApplication::processEvents();
    const SpinEdit& edit = EditOf(*window, ControlId::SgainRk);
    // A scroll bar clamps its value to its range. The window alone hides 519 - 431 = 88, so 100 is
    // reached only because the horizontal bar takes at least 12 more from the viewport's height; a
    // larger window here would scroll less and fail the last check.
    ClientOf(*window).verticalScrollBar()->setValue(100);
    EXPECT_EQ(edit.geometry(), QRect(112, 496, 49, 23)) << "its place in the content";
    EXPECT_EQ(InClient(*window, edit), QRect(112, 396, 49, 23));
}

TEST_F(WindowLayoutTest, ShownMaximisedWithTheRestoredBoundsKept) {
    window->ShowMaximised();
    EXPECT_TRUE(window->isMaximized());
    // No events are handled in between, so ShowMaximised must return with the window already on
    // screen.
    EXPECT_TRUE(window->windowHandle()->isExposed());
    // While maximised, the window keeps these bounds as the ones to go back to; the next test
    // checks that the frame, not the client, takes them.
    EXPECT_EQ(window->normalGeometry(), QRect(221, 141, 569, 431));
}

// The restored bounds are outer bounds: restored, the frame stands at 221, 141 and measures
// 569 x 431, and the client is that less the frame (the offscreen platform draws a frame of its
// own, so the two differ).
TEST_F(WindowLayoutTest, RestoredFromMaximisedTheFrameTakesTheRestoredBounds) {
    const QRect restored(221, 141, 569, 431);
    window->ShowMaximised();
    ASSERT_TRUE(window->isMaximized());
    window->showNormal();
    // The frame may reach its place only some events after showNormal, so the test waits for it
    // instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry() == restored; }))
        << "the frame does not come to 569 x 431 at 221, 141";
    // The pause lets late window events arrive, so a frame that reaches the bounds and then moves
    // again is caught.
    QTest::qWait(100);
    EXPECT_EQ(window->frameGeometry(), restored) << "and stays there";
    EXPECT_FALSE(window->isMaximized());
    const QMargins frame = window->windowHandle()->frameMargins();
    // With no margins the frame and client checks would be the same and show nothing about which
    // of them took the bounds.
    ASSERT_FALSE(frame.isNull()) << "without a frame the outer and the client size are one";
    // A frame 2 wide on every side, for example, would leave a client of 565 x 427 at 223, 143.
    EXPECT_EQ(window->geometry(), restored.marginsRemoved(frame));

    // Once there, the window is the user's to resize.
    window->resize(700, 500);
    // The wait gives any leftover correction time to run; the restored bounds must be applied once
    // and not forced on later sizes.
    QTest::qWait(100);
    EXPECT_EQ(window->size(), QSize(700, 500));
}

} // namespace
} // namespace mirl::test
