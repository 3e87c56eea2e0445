/*
 * Checks the geometry that places the dock and its tray menu on an X11 screen. A work area given
 * as origin and size becomes edges, or the whole screen if it doesn't fit; it is then cut down to
 * the primary monitor. MenuOrigin puts a menu beside the tray icon and keeps it on the screen. The
 * functions are called with plain numbers, so no X server is needed.
 */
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
    // Twice this value is 4294967294, which 32-bit signed arithmetic would turn into -2, an edge
    // that passes a check against 1024.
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
    // The result is the overlap of both rectangles: a monitor ending at row 1080 is cut to 1050.
    // Without any overlap the monitor's own rectangle is used, so the area is never empty here.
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

TEST(MenuOrigin, BesideTheTrayIconAndInsideTheScreen) {
    struct Case {
        const char* name;
        DockWorkArea icon;
        int x;  // the pointer's column, inside the icon
        PopupOrigin expected;
    };
    // A 100 × 50 menu on a 1024 × 768 screen, from a 24 × 24 icon.
    const Case cases[] = {
        {"tray at the bottom: above the icon, at the pointer", {500, 740, 524, 764}, 510, {510, 690}},
        {"tray at the top: below the icon", {500, 0, 524, 24}, 510, {510, 24}},
        {"bottom-right corner: above, moved left into the screen", {1000, 744, 1024, 768}, 1010,
         {924, 694}},
        {"top-right corner: below, moved left", {1000, 0, 1024, 24}, 1012, {924, 24}},
        {"just room above", {10, 50, 34, 74}, 20, {20, 0}},
        {"a tray off the screen's left edge", {-10, 300, 14, 324}, -5, {0, 250}},
    };
    const DockWorkArea screen{0, 0, 1024, 768};
    for (const Case& c : cases) {
        const PopupOrigin o = MenuOrigin(c.icon, c.x, 100, 50, screen);
        EXPECT_EQ(o.x, c.expected.x) << c.name;
        EXPECT_EQ(o.y, c.expected.y) << c.name;
        EXPECT_TRUE(o.x >= 0 && o.y >= 0 && o.x + 100 <= 1024 && o.y + 50 <= 768) << c.name;
        // Beside the icon: no row of the menu meets the icon's rows.
        EXPECT_TRUE(o.y + 50 <= c.icon.top || o.y >= c.icon.bottom) << c.name;
    }
}

TEST(MenuOrigin, AMenuTallerThanEitherSideStaysInsideTheScreen) {
    const DockWorkArea screen{0, 0, 1024, 768};
    // There are 100 rows above the icon and 644 below, too few for 700, so the menu starts at 124
    // and moves up to 768 - 700 = 68, over the icon.
    const PopupOrigin high = MenuOrigin({500, 100, 524, 124}, 510, 100, 700, screen);
    EXPECT_EQ(high.y, 68);  // the roomier side, below, pushed up to end at the screen's bottom
    // Larger than the screen both ways: the top left corner is what stays visible.
    const PopupOrigin huge = MenuOrigin({500, 100, 524, 124}, 510, 2000, 900, screen);
    EXPECT_EQ(huge.x, 0);
    EXPECT_EQ(huge.y, 0);
}

}  // namespace
}  // namespace ql::x11
