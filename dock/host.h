// What the dock needs from the program that puts it on screen. Each host (Win32, X11, the
// headless one for tests and tools) implements this interface and installs itself before the
// dock runs.
#pragma once

#include <cstdint>

namespace ql {

// A rectangle of the desktop in screen pixels; right and bottom exclusive.
struct DockWorkArea {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

class DockHost {
  public:
    virtual ~DockHost() = default;

    // The desktop's work area: the screen less the task bars.
    virtual DockWorkArea WorkArea() const = 0;
};

// Installs the host the dock talks to; none restores the built-in headless host. The host
// must outlive its installation.
void DockInstallHost(DockHost* host);

// The installed host, or the built-in headless one when none is installed.
DockHost& DockInstalledHost();

}  // namespace ql
