// A dock session: the start, run and stop of the dock on one host. It loads the settings,
// starts the engine, builds the scene and the title, runs the 10 ms pump and the 40 ms cursor
// poll, hands pointer input to the engine (motion coalesced to one move per pump tick, the
// latest, and on a host that asks for it at most one per refresh of its monitor; positions narrowed to 16 bits; presses and releases the engine's queue cannot take
// held back in order), brings the dock back from the notification area, and stops.
//
// A host calls, in this order: Load, then creates its window with the placement; StartEngine;
// Show once the window is on screen. Then, as things happen: the pointer operations, the tray
// and menu operations, and the timers (Tick, or NextDeadline and RunDue). The dock's records and
// the engine exist once per process, so one session runs at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "dock/config.h"
#include "dock/host.h"
#include "dock/motion_pacer.h"

namespace ql {

inline constexpr uint32_t kDockPumpPeriodMs = 10;
inline constexpr uint32_t kDockCursorPollPeriodMs = 40;
// Presses and releases held while the engine's queue is full; a flood beyond this (no hand
// makes one) drops the newest.
inline constexpr size_t kDockHeldEventLimit = 4096;

class DockSession {
  public:
    explicit DockSession(DockHost& host);
    // Gives back what the session built (scene, title, images, timers) and uninstalls the
    // host, so that a later session in the same process starts from nothing.
    ~DockSession();
    DockSession(const DockSession&) = delete;
    DockSession& operator=(const DockSession&) = delete;

    // Installs the host and reads the settings and images beside the executable: the window's
    // size, place and "AlwaysOnTop" value. Nothing when another session runs (`ok` false).
    struct Placement {
        bool ok;
        DockWindowPlacement window;
    };
    Placement Load();
    // Installs the dock's event handler, the present and the clock, and starts the engine with
    // the window's size; false when it does not start (or, in a process that ran an earlier
    // session, when the size differs from the engine's frame, which keeps its first size).
    bool StartEngine();
    // The window's first show: the pump starts, the scene and the title are built, the whole
    // frame is presented and the icons rise. Later calls do nothing.
    void Show();

    // Pointer input of the dock's window in client coordinates, as the window system delivers
    // it: inside the window, or anywhere while the pointer is captured.
    void PointerMove(int32_t x, int32_t y);
    void PointerDown(int32_t x, int32_t y);
    void PointerUp(int32_t x, int32_t y);
    void SecondaryDown(int32_t x, int32_t y);

    // The screen showed the last frame (DockHost::ReadyForFrame): a move that waited goes at
    // the next pump step.
    void FrameShown();

    // The notification-area icon: a primary press brings the dock back (also when the tray
    // goes away), a secondary press opens the menu.
    void TrayLeftPress();
    void TrayRightPress();
    // The menu's commands: the portal address opens; the exit removes the icon and ends.
    void MenuPortal();
    void MenuExit();
    // The checked "PortalUrl", empty when the entry is disabled.
    const std::string& PortalAddress() const { return portal_; }

    // Timers, for a host with a wait loop: the earliest deadline on the host's clock (none
    // while nothing is due until input comes), and the run of every tick that is due.
    std::optional<uint32_t> NextDeadline() const;
    void RunDue();
    // Timers, for a host with periodic system timers (DockHost::SetTicking): one tick.
    void Tick(SessionTick tick);

    // Whether the dock should start again because a load now, with the system's scale in
    // quarters, would choose another scale than the loaded one. Never while it ends: once the
    // exit sequence plays, a new start would bring back a dock the user has closed.
    bool NeedsNewScale(int32_t systemQuarters) const;

    // Stops the timers; nothing of the dock runs afterwards. DockHost::EndProgram calls it.
    void End();
    bool Ended() const { return ended_; }
    bool Shown() const { return shown_; }

  private:
    friend class DockHost;
    struct HeldEvent {
        int32_t code;
        int32_t param;
        int16_t x;
        int16_t y;
    };
    struct Periodic {
        bool on = false;
        uint32_t period = 0;
        uint32_t deadline = 0;
    };

    void Button(int32_t code, int32_t param, int32_t x, int32_t y);
    void Hold(int32_t code, int32_t param, int16_t x, int16_t y);
    void Feed();
    void FlushMotion();
    void FlushPacedMotion();
    int64_t NowUs() const;
    void Report(int16_t x, int16_t y);
    void SetDockPoll(bool on);
    void UpdatePollTick();
    void PollCursor();
    void LookAtCursor();
    void WindowHidden();
    bool InsideWindow(int16_t x, int16_t y) const;
    DockPoint LastPoint() const;
    void PumpStep();
    void WakePump();
    void StartTick(SessionTick tick, Periodic& timer, uint32_t period);
    void StopTick(SessionTick tick, Periodic& timer);
    static bool TakeDue(Periodic& timer, uint32_t now);

    DockHost& host_;
    bool loaded_ = false;
    bool started_ = false;
    bool shown_ = false;
    bool ended_ = false;
    bool dockPoll_ = false;  // the dock's own poll (magnified, dragging)
    bool watch_ = false;     // the cursor was last seen inside the window
    Periodic pump_;
    Periodic poll_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::string portal_;
    MotionPacer motion_;  // the latest move, posted at the next pump step the host's pace allows
    bool reported_ = false;  // lastX_, lastY_ hold the last point reported to the dock
    int16_t lastX_ = 0;
    int16_t lastY_ = 0;
    std::deque<HeldEvent> held_;
};

}  // namespace ql
