// What the dock needs from the program that puts it on screen. Each host (Win32, X11, Wayland,
// the headless one for tests and tools) implements the virtual operations: window-system facts
// and requests only. A dock session (dock/session.h) runs the dock on a host and installs it;
// the dock then reaches the host through DockInstalledHost(). Calls go one way: the dock and
// the session call the host; the host calls the session with what happened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/foundation/geometry.h"

namespace ql {

class DockSession;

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

// The session's two periodic ticks.
enum class SessionTick { Pump, CursorPoll };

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

    // ---- Window-system operations: each host implements these. ----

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

    // The cursor's live position in client coordinates, also outside the window; none where
    // the window system does not tell (the session then knows only the pointer events).
    virtual std::optional<DockPoint> QueryCursor() const = 0;

    // The window's current place and size.
    virtual DockWindowPlace WindowPlace() const = 0;
    // Moves the window to (left, top) without repainting it; the size stays.
    virtual void MoveWindow(int32_t left, int32_t top) = 0;

    // While captured, every pointer release reaches the session even when it happens outside
    // the window, so a drag always ends.
    virtual void CapturePointer() = 0;
    virtual void ReleasePointer() = 0;

    // Puts the icon into the notification area and hides the window; false when the icon
    // could not be added, in which case the window stays shown.
    virtual bool PutInTray() = 0;
    // Removes the notification-area icon and shows the window; false when the icon could not
    // be removed, in which case nothing changed and a later press tries again.
    virtual bool TakeOutOfTray() = 0;
    // Removes the notification-area icon if there is one (before the program ends).
    virtual void RemoveTrayIcon() = 0;
    // Opens the notification-area menu at the pointer; its portal entry only when enabled.
    virtual void OpenTrayMenu(bool portalEnabled) = 0;
    // Opens a checked web address in the user's browser; a failed start shows nothing.
    virtual void OpenAddress(const std::string& address) = 0;

    // Brings `rect` of the FrameBuffer (EngineFrameView, straight alpha) to the screen: the
    // host premultiplies it into its window bitmap and shows the window's picture. Called by
    // the compositor with the scene lock held: it must not call back into the scene.
    virtual void PresentRect(const Rect16& rect) = 0;

    // Milliseconds on the clock the host waits by, wrapping at 32 bits; the engine's timers
    // count by it too. The platform's tick count unless a host has a clock of its own.
    virtual uint32_t NowMs() const;

    // Ends the host's run loop; nothing of the dock runs afterwards.
    virtual void EndRunLoop() = 0;

    // A host driven by periodic system timers (window timers) runs the tick with the given
    // period while it is on and calls DockSession::Tick on each; starting a tick that runs
    // begins a new period. A host with a wait loop ignores this and asks
    // DockSession::NextDeadline instead.
    virtual void SetTicking(SessionTick tick, bool on, uint32_t periodMs);

    // The shortest time between two pointer moves handed to the dock, in microseconds: a
    // refresh of the monitor the dock is on, so that no move is drawn that the screen cannot
    // show; 0 hands the latest move over at every pump step.
    virtual int64_t MotionPeriodUs() const { return 0; }

    // False while the screen has not shown the last frame it was given (a compositor that says
    // when it has: Wayland's frame callbacks): pointer moves then wait, with the pump asleep
    // unless something else runs, and the host calls DockSession::FrameShown once it has.
    virtual bool ReadyForFrame() const { return true; }

    // True when the pump may stop while nothing is queued and no animation runs (the host's
    // loop then sleeps until input comes); false keeps it stepping every period.
    virtual bool SleepsWhenIdle() const;

    // The dock turned its cursor poll on or off (hosts that show or record it).
    virtual void CursorPollChanged(bool on);

    // A look found the cursor outside the window after it was last seen inside. A window
    // system that learns the cursor's place only from its own windows' input (and so would not
    // report a return to the point it last saw) is told the place here.
    virtual void CursorLeftWindow();

    // ---- What the dock asks; the running session answers with the host (session.cpp). ----

    // The 40 ms cursor poll: while it runs a pointer move is posted whenever the cursor's
    // client position differs from the last one reported, also outside the window.
    void StartCursorPoll();
    void StopCursorPoll();
    // The cursor's client position: the live one where the system has it, else the last point
    // the session saw.
    DockPoint CursorPosition() const;
    // PutInTray, with the session's watch on the cursor ended while the window is away.
    bool HideToTray();
    // Ends the session, then the run loop.
    void EndProgram();

  private:
    friend class DockSession;
    DockSession* session_ = nullptr;  // set while a session runs on this host
};

// Installs the host the dock talks to; none restores the built-in stand-in. The host must
// outlive its installation. A session installs its host itself.
void DockInstallHost(DockHost* host);

// The installed host, or a stand-in (a 1920 × 1080 work area, no window: every operation does
// nothing, HideToTray fails) when none is installed.
DockHost& DockInstalledHost();

}  // namespace ql
