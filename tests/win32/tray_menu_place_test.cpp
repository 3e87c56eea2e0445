/*
 * Checks where the tray icon's menu opens. TrayMenuPlaceFor turns an icon rectangle, a pointer
 * position and a monitor into an anchor and popup flags that must agree, and TrayIconRect has to
 * give a usable rectangle even when the icon can't be found.
 */
#include "shell/win32/tray_menu_place.h"

#include <gtest/gtest.h>

namespace ql::win32 {
namespace {

TEST(TrayMenuPlace, BesideTheIconTowardsTheMonitorsMiddle) {
    struct Case {
        const char* name;
        RECT icon;
        POINT cursor;
        int x, y;
        UINT vertical;
    };
    const RECT monitor{0, 0, 1024, 768};
    // The anchor takes the pointer's column and the icon's edge facing the monitor's middle, row
    // 384 here: an icon at rows 370 to 383 still opens downwards, from 383.
    const Case cases[] = {
        {"task bar at the bottom: above the icon", {1000, 744, 1016, 760}, {1008, 750}, 1008, 744,
         TPM_BOTTOMALIGN},
        {"tray at the top left: below the icon", {5, 20, 21, 36}, {13, 28}, 13, 36, TPM_TOPALIGN},
        {"just above the middle: below", {500, 370, 516, 383}, {505, 375}, 505, 383,
         TPM_TOPALIGN},
    };
    for (const Case& c : cases) {
        const TrayMenuPlace place = TrayMenuPlaceFor(c.icon, c.cursor, monitor);
        EXPECT_EQ(place.x, c.x) << c.name;
        EXPECT_EQ(place.y, c.y) << c.name;
        // TPM_TOPALIGN is 0, so a top-aligned case passes only if neither other bit is set.
        EXPECT_EQ(place.flags & (TPM_TOPALIGN | TPM_BOTTOMALIGN | TPM_VCENTERALIGN), c.vertical)
            << c.name;
        // Either button chooses, and a menu without room flips across the icon, not over it.
        EXPECT_TRUE(place.flags & TPM_RIGHTBUTTON) << c.name;
        EXPECT_TRUE(place.flags & TPM_VERTICAL) << c.name;
    }
}

TEST(TrayMenuPlace, AnUnknownIconRectangleClearsThePointersIcon) {
    const POINT cursor{300, 20};
    const RECT r = TrayIconRect(nullptr, 1, cursor);  // no such icon
    // The pointer may be anywhere on the icon, so a full icon size on each side is needed to cover
    // it.
    EXPECT_GE(r.right - cursor.x, GetSystemMetrics(SM_CXSMICON));
    EXPECT_GE(cursor.x - r.left, GetSystemMetrics(SM_CXSMICON));
    EXPECT_GE(r.bottom - cursor.y, GetSystemMetrics(SM_CYSMICON));
    EXPECT_GE(cursor.y - r.top, GetSystemMetrics(SM_CYSMICON));
}

}  // namespace
}  // namespace ql::win32
