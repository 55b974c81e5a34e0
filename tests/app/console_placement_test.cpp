// Where the trends window goes beside the main window: within the screen's available area with
// its title bar, never over the main window's caption or its controls, smaller where it must be.
#include "mirl/app/console_placement.hpp"

#include <gtest/gtest.h>

#include <ostream>

/// Lets GoogleTest show a rectangle as its place and size.
inline void PrintTo(const QRect& rect, std::ostream* os) {
    *os << rect.width() << "x" << rect.height() << "+" << rect.x() << "+" << rect.y();
}

namespace mirl::test {
namespace {

/// A window manager's frame: a title bar of 22 pixels, a border of 1.
const QMargins kFrame{1, 22, 1, 1};
/// What the trends window asks for.
constexpr QSize kWanted{720, 600};

TEST(ConsolePlacement, BesideTheMainWindowNeverOverItsCaptionOrControls) {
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
        const QRect placed = ConsoleFrame(c.area, c.mainClient, c.controls, kWanted, kFrame);
        EXPECT_EQ(placed, c.placed) << c.what;
        EXPECT_TRUE(c.area.contains(placed)) << c.what;
        EXPECT_FALSE(placed.intersects(c.controls)) << c.what;
        const QRect caption(c.mainClient.left() - 1, c.mainClient.top() - 22,
                            c.mainClient.width() + 2, 22);
        EXPECT_FALSE(placed.intersects(caption)) << c.what;
    }
}

// Where no room of the least size is left beside the controls, the console keeps its least size
// within the area, and only then stands over them.
TEST(ConsolePlacement, TooSmallAnAreaKeepsTheLeastSize) {
    const QRect area(0, 0, 600, 300);
    const QRect placed = ConsoleFrame(area, {0, 22, 600, 278}, {0, 22, 322, 278}, kWanted, kFrame);
    EXPECT_EQ(placed, QRect(280, 22, kLeastConsoleWidth, 278));
    EXPECT_TRUE(area.contains(placed));
    const QRect lower =
        ConsoleFrame({0, 0, 600, 200}, {0, 22, 600, 178}, {0, 22, 161, 178}, kWanted, kFrame);
    EXPECT_EQ(lower.height(), 200);
    EXPECT_EQ(lower.top(), 0) << "its least height within the area, its title bar in it";
}

} // namespace
} // namespace mirl::test
