/*
 * Pure arithmetic on screen rectangles: one function cuts a work area to a monitor, the other
 * places a menu beside the pointer.
 */
#include "shell/x11/x11_placement.h"

#include <algorithm>

namespace ql::x11 {

DockWorkArea WorkAreaOnMonitor(const DockWorkArea& workArea,
                               const std::optional<DockWorkArea>& monitor) {
    if (!monitor) return workArea;
    const DockWorkArea part{std::max(workArea.left, monitor->left),
                            std::max(workArea.top, monitor->top),
                            std::min(workArea.right, monitor->right),
                            std::min(workArea.bottom, monitor->bottom)};
    if (part.left >= part.right || part.top >= part.bottom) return *monitor;
    return part;
}

PopupOrigin MenuOrigin(int x, int y, int width, int height, int screenWidth, int screenHeight) {
    // The menu covers rows up to y - 1. With height 54 and the pointer at y 30 the top would be
    // -24, so it moves to 31 if the screen has room below.
    PopupOrigin origin{x, y - height};
    if (origin.y < 0 && y + 1 + height <= screenHeight) origin.y = y + 1;
    if (x + width > screenWidth && x - width >= 0) origin.x = x - width;
    return origin;
}

}  // namespace ql::x11
