// Where the tray icon's menu opens, as desktop menus are placed: beside the icon, above it when
// the icon sits in the lower half of its monitor (a task bar at the bottom), below it otherwise,
// left-aligned at the pointer. The icon's rectangle is also the menu's excluded rectangle, so
// that a menu without room on its side goes to the other side of the icon, not over it.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace ql::win32 {

struct TrayMenuPlace {
    int x;
    int y;
    UINT flags;  // alignment flags for TrackPopupMenuEx, with TPM_RIGHTBUTTON and TPM_VERTICAL
};

TrayMenuPlace TrayMenuPlaceFor(const RECT& icon, POINT cursor, const RECT& monitor);

// The icon's rectangle: as the notification area reports it, or, where it cannot, the small
// icon's size on each side of the pointer (enough to clear an icon the pointer is on).
RECT TrayIconRect(HWND owner, UINT id, POINT cursor);

}  // namespace ql::win32
