// The desktop's work area as the dock sees it: the window manager's work area of the current
// desktop (the screen less its panels), kept to the primary monitor so that the dock never
// straddles two screens.
#pragma once

#include "dock/host.h"
#include "shell/x11/x11_display.h"

namespace ql::x11 {

DockWorkArea QueryWorkArea(const Connection& connection);
// The primary monitor (the whole screen without RandR), which a computed place is kept on.
DockWorkArea QueryScreenArea(const Connection& connection);

// The same kept to the given monitor rather than the primary.
DockWorkArea QueryWorkAreaOn(const Connection& connection, const DockWorkArea& monitor);

}  // namespace ql::x11
