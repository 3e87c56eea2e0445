// Where the host's windows go on the screen.
#pragma once

#include <optional>

#include "dock/host.h"

namespace ql::x11 {

// The part of the work area on the monitor; the whole monitor when they do not meet (a work
// area the window manager left stale), the work area as it is without a monitor.
DockWorkArea WorkAreaOnMonitor(const DockWorkArea& workArea,
                               const std::optional<DockWorkArea>& monitor);

struct PopupOrigin {
    int x;
    int y;
};

// Where a menu of width × height goes for a pointer at (x, y): its bottom-left corner at the
// pointer, flipped below or to the left of the pointer where the screen ends, never covering
// the pointer's own pixel (so the release of the opening press chooses nothing).
PopupOrigin MenuOrigin(int x, int y, int width, int height, int screenWidth, int screenHeight);

}  // namespace ql::x11
