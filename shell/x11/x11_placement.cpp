/*
 * Computes rectangles and positions from the numbers passed in, without touching the X server. A
 * work area is checked against the screen, then cut to one monitor; a menu is placed beside its
 * icon.
 */
#include "shell/x11/x11_placement.h"

#include <algorithm>

namespace ql::x11 {

DockWorkArea WorkAreaOnScreen(const std::optional<NetWorkArea>& workArea,
                              const DockWorkArea& screen) {
    if (!workArea) return screen;
    const NetWorkArea& a = *workArea;
    const bool onScreen = a.width > 0 && a.height > 0 && a.x >= screen.left &&
                          a.y >= screen.top && a.x + a.width <= screen.right &&
                          a.y + a.height <= screen.bottom;
    if (!onScreen) return screen;
    // Both corners lie within the screen's 32-bit edges by now, so narrowing loses nothing.
    return DockWorkArea{static_cast<int32_t>(a.x), static_cast<int32_t>(a.y),
                        static_cast<int32_t>(a.x + a.width), static_cast<int32_t>(a.y + a.height)};
}

DockWorkArea WorkAreaOnMonitor(const DockWorkArea& workArea,
                               const std::optional<DockWorkArea>& monitor) {
    if (!monitor) return workArea;
    const DockWorkArea part{std::max(workArea.left, monitor->left),
                            std::max(workArea.top, monitor->top),
                            std::min(workArea.right, monitor->right),
                            std::min(workArea.bottom, monitor->bottom)};
    // Touching edges count as no overlap, since right and bottom are exclusive.
    if (part.left >= part.right || part.top >= part.bottom) return *monitor;
    return part;
}

PopupOrigin MenuOrigin(const DockWorkArea& icon, int x, int width, int height,
                       const DockWorkArea& screen) {
    const int above = icon.top - screen.top;
    const int below = screen.bottom - icon.bottom;
    int y = icon.top - height;
    // With 500 rows above, 550 below and a menu of 600, neither side fits and the roomier one
    // below wins; the clamp then pulls the menu up.
    if (above < height) y = below >= height || below > above ? icon.bottom : icon.top - height;
    // The inner max keeps clamp's upper bound from falling under its lower one, which would be
    // undefined; an oversized menu starts at the screen's top.
    y = std::clamp(y, screen.top, std::max(screen.top, screen.bottom - height));
    const int left = std::clamp(x, screen.left, std::max(screen.left, screen.right - width));
    return {left, y};
}

}  // namespace ql::x11
