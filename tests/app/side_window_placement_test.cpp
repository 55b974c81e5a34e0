// Where the windows beside the main window go (the trends window, the classroom window): within
// the screen's available area with their title bars, never over the main window's caption or
// its controls, clear of each other where the screen has room, smaller where they must be.
#include "mirl/app/side_window_placement.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

/// Lets GoogleTest show a rectangle as its place and size.
inline void PrintTo(const QRect& rect, std::ostream* os) {
    *os << rect.width() << "x" << rect.height() << "+" << rect.x() << "+" << rect.y();
}

namespace mirl::test {
namespace {

/// A window manager's frame: a title bar of 22 pixels, a border of 1.
const QMargins kFrame{1, 22, 1, 1};
/// The trends window: it asks for 722 x 623 framed, and could be made as small as 302 x 223
/// (which the least size of every window beside the main one raises to 320 x 240).
const SideWindow kConsole{{720, 600}, {300, 200}, kFrame};
/// The classroom window: 642 x 583 framed, at the least 510 x 319.
const SideWindow kPanel{{640, 560}, {508, 296}, kFrame};

/// The main window's title bar over its client area.
QRect CaptionOf(const QRect& mainClient) {
    return QRect(mainClient.left() - 1, mainClient.top() - 22, mainClient.width() + 2, 22);
}

/// Where `window` goes alone.
QRect Alone(const QRect& area, const QRect& mainClient, const QRect& controls,
            const SideWindow& window) {
    const SidePlacement placed = PlaceSideWindow(area, mainClient, controls, window);
    EXPECT_TRUE(placed.others.empty());
    return placed.frame;
}

TEST(SideWindowPlacement, BesideTheMainWindowNeverOverItsCaptionOrControls) {
    const struct {
        const char* what;
        QRect area;
        QRect mainClient;
        QRect controls;
        QRect placed; // the frame
    } cases[] = {
        {"maximised on 1280 x 1000: at the right, below the caption",
         {0, 0, 1280, 1000},
         {0, 22, 1280, 978},
         {0, 22, 161, 519},
         {558, 22, 722, 623}},
        {"maximised at zoom 3 on 1024 x 768: narrower, right of the controls",
         {0, 0, 1024, 768},
         {0, 22, 1024, 746},
         {0, 22, 484, 746},
         {484, 22, 540, 623}},
        {"on 800 x 600 at zoom 2: lower too",
         {0, 0, 800, 600},
         {0, 22, 800, 578},
         {0, 22, 322, 578},
         {322, 22, 478, 578}},
        {"restored at 221, 141, too little room beside it: over its right part",
         {0, 0, 1280, 1000},
         {222, 163, 567, 408},
         {222, 163, 161, 408},
         {558, 163, 722, 623}},
        {"a small window at the left: beside it, at its height",
         {0, 0, 1280, 1000},
         {1, 23, 400, 300},
         {1, 23, 161, 300},
         {402, 1, 722, 623}},
        {"a second screen to the right of the first",
         {1280, 0, 1920, 1050},
         {1280, 22, 1920, 1028},
         {1280, 22, 161, 519},
         {2478, 22, 722, 623}},
        {"a panel above the area: the title bar stays below it",
         {0, 40, 1280, 960},
         {0, 62, 1280, 938},
         {0, 62, 161, 519},
         {558, 62, 722, 623}},
    };
    for (const auto& c : cases) {
        const QRect placed = Alone(c.area, c.mainClient, c.controls, kConsole);
        EXPECT_EQ(placed, c.placed) << c.what;
        EXPECT_TRUE(c.area.contains(placed)) << c.what;
        EXPECT_FALSE(placed.intersects(c.controls)) << c.what;
        EXPECT_FALSE(placed.intersects(CaptionOf(c.mainClient))) << c.what;
    }
}

// Where no room of the least size is left beside the controls, a window keeps its least size
// within the area, and only then stands over them.
TEST(SideWindowPlacement, TooSmallAnAreaKeepsTheLeastSize) {
    const QRect area(0, 0, 600, 300);
    const QRect placed = Alone(area, {0, 22, 600, 278}, {0, 22, 322, 278}, kConsole);
    EXPECT_EQ(placed, QRect(280, 22, kLeastSideWidth, 278));
    EXPECT_TRUE(area.contains(placed));
    const QRect lower = Alone({0, 0, 600, 200}, {0, 22, 600, 178}, {0, 22, 161, 178}, kConsole);
    EXPECT_EQ(lower.height(), 200);
    EXPECT_EQ(lower.top(), 0) << "its least height within the area, its title bar in it";
}

/// What a window placed before tells of itself, framed: where it stands, the height it asks for
/// and the least it can be made.
PlacedSideWindow Placed(const QRect& frame, const SideWindow& window) {
    return {frame, window.wanted.height() + 23, window.least.height() + 23};
}

// The trends window and the classroom window opened one after the other, in either order, on a
// table of screens and main windows: the second stands below the first in the column they
// share; where the column is too low for both, the first keeps its top and is made lower, the
// two sharing the column's height in proportion to the heights they ask for; only where the
// area is too small for both at their least sizes do they cover each other.
TEST(SideWindowPlacement, TheSecondWindowSharesTheColumnOfTheFirst) {
    const struct {
        const char* what;
        QRect area;
        QRect mainClient;
        QRect controls;
        bool consoleFirst;
        QRect first;      // the first window's frame, placed alone
        QRect second;     // the second's
        QRect firstAfter; // the first's frame then
        bool clear;       // clear of each other and of the controls
    } cases[] = {
        {"maximised on 1600 x 1000: the classroom window below the console",
         {0, 0, 1600, 1000},
         {0, 22, 1600, 978},
         {0, 22, 161, 519},
         true,
         {878, 22, 722, 623},
         {958, 527, 642, 473},
         {878, 22, 722, 505},
         true},
        {"maximised on 1600 x 1000, the classroom window first: the console below it",
         {0, 0, 1600, 1000},
         {0, 22, 1600, 978},
         {0, 22, 161, 519},
         false,
         {958, 22, 642, 583},
         {878, 495, 722, 505},
         {958, 22, 642, 473},
         true},
        {"maximised on 1600 x 1400: room for both, the console kept as it is",
         {0, 0, 1600, 1400},
         {0, 22, 1600, 1378},
         {0, 22, 161, 519},
         true,
         {878, 22, 722, 623},
         {958, 645, 642, 583},
         {878, 22, 722, 623},
         true},
        {"maximised on 1280 x 1024",
         {0, 0, 1280, 1024},
         {0, 22, 1280, 1002},
         {0, 22, 161, 519},
         true,
         {558, 22, 722, 623},
         {638, 540, 642, 484},
         {558, 22, 722, 518},
         true},
        {"maximised on 1280 x 800",
         {0, 0, 1280, 800},
         {0, 22, 1280, 778},
         {0, 22, 161, 519},
         true,
         {558, 22, 722, 623},
         {638, 424, 642, 376},
         {558, 22, 722, 402},
         true},
        {"maximised at zoom 3 on 1024 x 768: the column narrower",
         {0, 0, 1024, 768},
         {0, 22, 1024, 746},
         {0, 22, 484, 746},
         true,
         {484, 22, 540, 623},
         {484, 407, 540, 361},
         {484, 22, 540, 385},
         true},
        {"a small window at the left: both beside it",
         {0, 0, 1280, 1000},
         {1, 23, 400, 300},
         {1, 23, 161, 300},
         true,
         {402, 1, 722, 623},
         {402, 517, 642, 483},
         {402, 1, 722, 516},
         true},
        {"restored with room beside it on 1600 x 1000",
         {0, 0, 1600, 1000},
         {100, 100, 567, 408},
         {100, 100, 161, 408},
         true,
         {668, 78, 722, 623},
         {668, 554, 642, 446},
         {668, 78, 722, 476},
         true},
        {"restored lower on 1600 x 1000",
         {0, 0, 1600, 1000},
         {222, 163, 567, 408},
         {222, 163, 161, 408},
         true,
         {790, 141, 722, 623},
         {790, 585, 642, 415},
         {790, 141, 722, 444},
         true},
        {"a second screen to the right of the first",
         {1280, 0, 1920, 1050},
         {1280, 22, 1920, 1028},
         {1280, 22, 161, 519},
         true,
         {2478, 22, 722, 623},
         {2558, 553, 642, 497},
         {2478, 22, 722, 531},
         true},
        {"a panel above the area",
         {0, 40, 1280, 960},
         {0, 62, 1280, 938},
         {0, 62, 161, 519},
         true,
         {558, 62, 722, 623},
         {638, 547, 642, 453},
         {558, 62, 722, 485},
         true},
        {"on 800 x 600 at zoom 2: the classroom window's least width over the controls",
         {0, 0, 800, 600},
         {0, 22, 800, 578},
         {0, 22, 322, 578},
         true,
         {322, 22, 478, 578},
         {290, 281, 510, 319},
         {322, 22, 478, 259},
         false},
        {"on 600 x 400, no room for both: the second over the first",
         {0, 0, 600, 400},
         {0, 22, 600, 378},
         {0, 22, 161, 378},
         true,
         {161, 22, 439, 378},
         {90, 22, 510, 378},
         {161, 22, 439, 378},
         false},
    };
    for (const auto& c : cases) {
        const SideWindow& first = c.consoleFirst ? kConsole : kPanel;
        const SideWindow& second = c.consoleFirst ? kPanel : kConsole;
        const QRect alone = Alone(c.area, c.mainClient, c.controls, first);
        EXPECT_EQ(alone, c.first) << c.what;
        const PlacedSideWindow before[] = {Placed(alone, first)};
        const SidePlacement placed =
            PlaceSideWindow(c.area, c.mainClient, c.controls, second, before);
        EXPECT_EQ(placed.frame, c.second) << c.what;
        ASSERT_EQ(placed.others.size(), 1u) << c.what;
        EXPECT_EQ(placed.others[0], c.firstAfter) << c.what;
        for (const QRect& frame : {placed.frame, placed.others[0]}) {
            EXPECT_TRUE(c.area.contains(frame)) << c.what;
            EXPECT_FALSE(frame.intersects(CaptionOf(c.mainClient))) << c.what;
        }
        if (c.clear) {
            EXPECT_FALSE(placed.frame.intersects(placed.others[0])) << c.what;
            EXPECT_FALSE(placed.frame.intersects(c.controls)) << c.what;
            EXPECT_FALSE(placed.others[0].intersects(c.controls)) << c.what;
        }
    }
}

// The rules in their order, with the others wherever the user has left them: the topmost gap
// that holds the window whole; the column shared with the lowest of them; the tallest gap that
// holds its least height; left of them; over them.
TEST(SideWindowPlacement, EachRuleInItsTurn) {
    const QRect area(0, 0, 1600, 1400);
    const QRect mainClient(0, 22, 1600, 1378);
    const QRect controls(0, 22, 161, 519);
    const struct {
        const char* what;
        std::vector<PlacedSideWindow> others;
        QRect placed;
        std::vector<QRect> othersAfter;
    } cases[] = {
        {"a gap of its height between two, though the lower could share its height",
         {{{900, 22, 700, 100}, 100, 100}, {{900, 705, 700, 500}, 500, 240}},
         {958, 122, 642, 583},
         {{900, 22, 700, 100}, {900, 705, 700, 500}}},
        {"no gap of its height: the lowest shares its height from its top down",
         {{{900, 22, 700, 100}, 100, 100}, {{900, 400, 700, 600}, 600, 240}},
         {958, 907, 642, 493},
         {{900, 22, 700, 100}, {900, 400, 700, 507}}},
        {"the lowest lower than it asks: it shares what it has, and is not made higher",
         {{{900, 22, 700, 700}, 700, 240}, {{900, 750, 700, 300}, 900, 240}},
         {958, 1050, 642, 350},
         {{900, 22, 700, 700}, {900, 750, 700, 300}}},
        {"the lowest cannot be made lower: the tallest gap holding its least height",
         {{{900, 22, 700, 100}, 100, 100}, {{900, 500, 700, 600}, 600, 600}},
         {958, 122, 642, 378},
         {{900, 22, 700, 100}, {900, 500, 700, 600}}},
        {"of two gaps holding its least height, the taller",
         {{{900, 22, 700, 100}, 100, 100}, {{900, 450, 700, 550}, 550, 550}},
         {958, 1000, 642, 400},
         {{900, 22, 700, 100}, {900, 450, 700, 550}}},
        {"no gap holds its least height: left of the others",
         {{{900, 22, 700, 1378}, 1378, 1378}},
         {258, 22, 642, 583},
         {{900, 22, 700, 1378}}},
        {"no room left of them either: over them, at the column's top",
         {{{400, 22, 1200, 1378}, 1378, 1378}},
         {958, 22, 642, 583},
         {{400, 22, 1200, 1378}}},
        {"one out of its column's way: at the top",
         {{{161, 600, 500, 500}, 500, 240}},
         {958, 22, 642, 583},
         {{161, 600, 500, 500}}},
    };
    for (const auto& c : cases) {
        const SidePlacement placed = PlaceSideWindow(area, mainClient, controls, kPanel, c.others);
        EXPECT_EQ(placed.frame, c.placed) << c.what;
        EXPECT_EQ(placed.others, c.othersAfter) << c.what;
    }
}

} // namespace
} // namespace mirl::test
