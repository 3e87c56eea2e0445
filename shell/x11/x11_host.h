// The dock's host operations on X11, and the forwarding of pointer input into the engine:
// motion is coalesced to the latest point and posted before each pump step or ahead of a
// button event, so that a fast pointer cannot fill the engine's queue with stale points.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <string>

#include "dock/host.h"
#include "shell/x11/x11_display.h"
#include "shell/x11/x11_motion_pacer.h"
#include "shell/x11/x11_timer.h"
#include "shell/x11/x11_tray_choice.h"
#include "shell/x11/x11_window.h"

namespace ql::x11 {

inline constexpr int64_t kPumpPeriodMs = 10;
inline constexpr int64_t kCursorPollPeriodMs = 40;

class X11Host final : public DockHost {
  public:
    // `wakePump` runs before anything is posted, so that a sleeping pump step comes back.
    X11Host(Connection& connection, DockWindow& window, TrayChoice& tray,
            std::function<void()> wakePump, std::function<void()> endProgram)
        : c_(connection),
          window_(window),
          tray_(tray),
          wakePump_(std::move(wakePump)),
          endProgram_(std::move(endProgram)) {}

    DockWorkArea WorkArea() const override;
    DockWorkArea ScreenArea() const override;
    DockMonitor ChosenMonitor(std::string_view setting) const override;
    void StartCursorPoll() override;
    void StopCursorPoll() override;
    DockPoint CursorPosition() const override;
    DockWindowPlace WindowPlace() const override;
    void MoveWindow(int32_t left, int32_t top) override;
    void CapturePointer() override;
    void ReleasePointer() override;
    bool HideToTray() override;
    void EndProgram() override;

    // Pointer events of the dock's window, in client coordinates.
    void Motion(int x, int y);
    void PrimaryDown(int x, int y);
    void PrimaryUp(int x, int y);
    void SecondaryDown(int x, int y);
    // Posts the coalesced motion, if any, when a refresh of the monitor has passed since the
    // last one (before each pump step); the pump stays on while one is pending.
    void FlushPacedMotion();
    bool MotionPending() const { return pacer_.Pending(); }
    // The refresh rate of the dock's monitor in hertz (0: unknown, 60 Hz is assumed).
    void SetRefreshRate(double hertz) { pacer_.SetRate(hertz); }

    PeriodicTimer& CursorPollTimer() { return poll_; }
    // One tick of the cursor poll: posts a move when the cursor's client position changed.
    void PollCursor();
    // The window was recreated in the other form: a running capture moves to the new window.
    void WindowRecreated();
    // The monitor the last load asked for, as the desktop has it now.
    DockMonitor MonitorNow() const { return ChosenMonitor(monitorSetting_); }

  private:
    void Post(int x, int y);
    // Posts the coalesced motion, if any, at once: ahead of a button event or a poll.
    void FlushMotion();

    Connection& c_;
    DockWindow& window_;
    TrayChoice& tray_;
    std::function<void()> wakePump_;
    std::function<void()> endProgram_;
    PeriodicTimer poll_{kCursorPollPeriodMs};
    mutable std::string monitorSetting_;  // remembered for placing again after changes
    bool captured_ = false;
    MotionPacer pacer_;
    int lastX_ = INT32_MIN;  // the last point posted
    int lastY_ = INT32_MIN;
};

// Client coordinates as the engine takes them: signed 16-bit, as the X protocol carries them.
inline int32_t ClientCoordinate(int value) {
    return static_cast<int16_t>(value);
}

}  // namespace ql::x11
