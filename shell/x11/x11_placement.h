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

// Where a menu of width × height goes for a pointer at (x, y): its bottom-left corner at the
// pointer, flipped below or to the left of the pointer where the screen ends, never covering
// the pointer's own pixel (so the release of the opening press chooses nothing).
PopupOrigin MenuOrigin(int x, int y, int width, int height, int screenWidth, int screenHeight);

}  // namespace ql::x11
