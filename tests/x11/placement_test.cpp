#include "shell/x11/x11_placement.h"

#include <gtest/gtest.h>

namespace ql::x11 {
namespace {

bool operator==(const DockWorkArea& a, const DockWorkArea& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(WorkAreaOnScreen, OnlyAWorkAreaThatLiesOnTheScreenIsTaken) {
    const DockWorkArea screen{0, 0, 1024, 768};
    struct Case {
        const char* name;
        std::optional<NetWorkArea> area;
        DockWorkArea expected;
    };
    const int64_t big = 0x7fffffff;
    const Case cases[] = {
        {"panels taken off", NetWorkArea{0, 24, 1024, 720}, {0, 24, 1024, 744}},
        {"the whole screen", NetWorkArea{0, 0, 1024, 768}, screen},
        {"tiny but on the screen", NetWorkArea{10, 10, 1, 1}, {10, 10, 11, 11}},
        {"none", std::nullopt, screen},
        {"beyond the screen", NetWorkArea{5000, 5000, 100, 100}, screen},
        {"partly beyond", NetWorkArea{900, 0, 300, 768}, screen},
        {"above the screen", NetWorkArea{0, -10, 1024, 700}, screen},
        {"sums that would wrap in 32 bits", NetWorkArea{big, big, big, big}, screen},
        {"empty", NetWorkArea{10, 10, 0, 100}, screen},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(WorkAreaOnScreen(c.area, screen) == c.expected) << c.name;
    }
}

TEST(WorkAreaOnMonitor, KeepsThePartOnThePrimaryMonitor) {
    const DockWorkArea twoScreens{0, 0, 3840, 1050};  // panels left 30 rows at the bottom
    struct Case {
        const char* name;
        std::optional<DockWorkArea> monitor;
        DockWorkArea expected;
    };
    const Case cases[] = {
        {"no monitor information", std::nullopt, twoScreens},
        {"primary on the left", DockWorkArea{0, 0, 1920, 1080}, {0, 0, 1920, 1050}},
        {"primary on the right", DockWorkArea{1920, 0, 3840, 1080}, {1920, 0, 3840, 1050}},
        {"a stale work area off the monitor", DockWorkArea{4000, 0, 5000, 800},
         {4000, 0, 5000, 800}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(WorkAreaOnMonitor(twoScreens, c.monitor) == c.expected) << c.name;
    }
}

TEST(MenuOrigin, OpensAboveRightOfThePointerAndFlipsAtTheEdges) {
    struct Case {
        const char* name;
        int x, y;
        PopupOrigin expected;
    };
    // A 100 × 50 menu on a 1024 × 768 screen.
    const Case cases[] = {
        {"room everywhere: bottom-left corner at the pointer", 500, 700, {500, 650}},
        {"tray at the top: below the pointer", 500, 10, {500, 11}},
        {"tray at the right: left of the pointer", 1000, 700, {900, 650}},
        {"top-right corner: both", 1010, 5, {910, 6}},
    };
    for (const Case& c : cases) {
        const PopupOrigin o = MenuOrigin(c.x, c.y, 100, 50, 1024, 768);
        EXPECT_EQ(o.x, c.expected.x) << c.name;
        EXPECT_EQ(o.y, c.expected.y) << c.name;
        // The pointer's own pixel is never inside, so the opening release chooses nothing.
        const bool covered = c.x >= o.x && c.x < o.x + 100 && c.y >= o.y && c.y < o.y + 50;
        EXPECT_FALSE(covered) << c.name;
    }
}

}  // namespace
}  // namespace ql::x11
