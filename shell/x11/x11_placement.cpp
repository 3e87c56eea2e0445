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
    if (part.left >= part.right || part.top >= part.bottom) return *monitor;
    return part;
}

PopupOrigin MenuOrigin(int x, int y, int width, int height, int screenWidth, int screenHeight) {
    PopupOrigin origin{x, y - height};
    if (origin.y < 0 && y + 1 + height <= screenHeight) origin.y = y + 1;
    if (x + width > screenWidth && x - width >= 0) origin.x = x - width;
    return origin;
}

}  // namespace ql::x11
