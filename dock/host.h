// What the dock needs from the program that puts it on screen. Each host (Win32, X11, the
// headless one for tests and tools) implements this interface and installs itself before the
// dock runs. Calls go one way: the dock calls the installed host; hosts call the dock and the
// engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ql {

// A rectangle of the desktop in screen pixels; right and bottom exclusive.
struct DockWorkArea {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// A point in window client coordinates (may lie outside the window).
struct DockPoint {
    int32_t x;
    int32_t y;
};

// The window's place on the screen and its size, in screen pixels.
struct DockWindowPlace {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

// The monitor the dock goes on: its work area, the system's scale there in quarters of a pixel
// per unit (4 is 1.0; 0 when the system does not say), and the monitor's whole rectangle, which
// a place computed from the work area is kept on (none: no such limit).
struct DockMonitor {
    DockWorkArea workArea;
    int32_t scaleQuarters;
    std::optional<DockWorkArea> screen;
};

class DockHost {
  public:
    virtual ~DockHost() = default;

    // The desktop's work area: the screen less the task bars.
    virtual DockWorkArea WorkArea() const = 0;
    // The screen (of several monitors, the one the work area lies on) that a place computed
    // from the work area is kept on; a host that knows no more gives the work area.
    virtual DockWorkArea ScreenArea() const { return WorkArea(); }

    // The monitor the "Monitor" setting names (empty or "0": the primary; n: the n-th from the
    // left; otherwise an output's name; one that is not there: the primary). A host that knows
    // one screen only gives its work area.
    virtual DockMonitor ChosenMonitor(std::string_view setting) const {
        (void)setting;
        return {WorkArea(), 0, ScreenArea()};
    }

    // The 40 ms cursor poll: while it runs the host posts a pointer move whenever the cursor's
    // client position differs from the last one it reported, also outside the window.
    virtual void StartCursorPoll() = 0;
    virtual void StopCursorPoll() = 0;

    // The cursor's live position in client coordinates.
    virtual DockPoint CursorPosition() const = 0;

    // The window's current place and size.
    virtual DockWindowPlace WindowPlace() const = 0;
    // Moves the window to (left, top) without repainting it; the size stays.
    virtual void MoveWindow(int32_t left, int32_t top) = 0;

    // While captured, every pointer release reaches the dock even when it happens outside
    // the window, so a drag always ends.
    virtual void CapturePointer() = 0;
    virtual void ReleasePointer() = 0;

    // Puts the icon into the notification area and hides the window; false when the icon
    // could not be added, in which case the window stays shown.
    virtual bool HideToTray() = 0;

    // Ends the program's run loop; nothing of the dock runs afterwards.
    virtual void EndProgram() = 0;
};

// Installs the host the dock talks to; none restores the built-in stand-in. The host must
// outlive its installation.
void DockInstallHost(DockHost* host);

// The installed host, or a stand-in (a 1920 × 1080 work area, no window: every operation does
// nothing, HideToTray fails) when none is installed.
DockHost& DockInstalledHost();

}  // namespace ql
