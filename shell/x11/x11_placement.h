// Where the host's windows go on the screen.
#pragma once

#include <cstdint>
#include <optional>

#include "dock/host.h"

namespace ql::x11 {

// The window manager's work area as it was read: origin and size, wider than 32 bits so that
// no value it holds can wrap.
struct NetWorkArea {
    int64_t x;
    int64_t y;
    int64_t width;
    int64_t height;
};

// The work area as the screen (its root window, 0,0 to width × height) allows it: one that is
// missing, empty, or reaches beyond the screen anywhere is replaced by the whole screen.
DockWorkArea WorkAreaOnScreen(const std::optional<NetWorkArea>& workArea,
                              const DockWorkArea& screen);

// The part of the work area on the monitor; the whole monitor when they do not meet (a work
// area the window manager left stale), the work area as it is without a monitor.
DockWorkArea WorkAreaOnMonitor(const DockWorkArea& workArea,
                               const std::optional<DockWorkArea>& monitor);

struct PopupOrigin {
    int x;
    int y;
};

// Where a menu of width × height goes when opened from a tray icon occupying `icon` (root
// coordinates, right and bottom exclusive) with the pointer at column x, as desktop menus are
// placed: beside the icon, above it where the screen leaves room (its bottom-left corner at the
// icon's top and the pointer's column), else below it, and moved left to end inside the
// screen. Beside the icon, the menu never covers the pointer, so the release of the opening
// press chooses nothing. A menu taller than the room on either side goes on the roomier side,
// held inside the screen.
PopupOrigin MenuOrigin(const DockWorkArea& icon, int x, int width, int height,
                       const DockWorkArea& screen);

}  // namespace ql::x11
