// The dock's host operations on Wayland, and the forwarding of pointer input into the engine:
// motion is coalesced to the latest point and posted before each pump step or ahead of a
// button event. Wayland tells a client where the pointer is only while it is over one of its
// surfaces (or holds a button pressed on one), so the cursor position is the last one the
// dock's surface saw, and leaving the surface is posted as a move far above the window, off
// every band of the dock. While a button is held the surface may move under the pointer (a
// drag), and compositors differ in what they then report: sway keeps giving coordinates
// relative to where the surface was at the press. So the pointer is followed by its relative
// motion where the compositor offers it, else as relative to the place at the press.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <wayland-client.h>

#include "dock/host.h"
#include "shell/wayland/wayland_window.h"
#include "shell/x11/x11_timer.h"

namespace ql::wayland {

inline constexpr int64_t kPumpPeriodMs = 10;
inline constexpr int64_t kCursorPollPeriodMs = 40;
// Where a pointer that left the window is reported: above it, outside every band.
inline constexpr int32_t kOutsideY = -32768;

class WaylandHost final : public DockHost {
  public:
    // `wakePump` runs before anything is posted, so that a sleeping pump step comes back.
    // `hideToTray` puts the icon into the tray and hides the window, or says it cannot.
    // `takeOutOfTray` removes the tray's icon and shows the window; `removeTrayIcon` only
    // removes the icon.
    WaylandHost(DockWindow& window, std::function<void()> wakePump,
                std::function<void()> endProgram, std::function<bool()> hideToTray,
                std::function<bool()> takeOutOfTray, std::function<void()> removeTrayIcon)
        : window_(window),
          wakePump_(std::move(wakePump)),
          endProgram_(std::move(endProgram)),
          hideToTray_(std::move(hideToTray)),
          takeOutOfTray_(std::move(takeOutOfTray)),
          removeTrayIcon_(std::move(removeTrayIcon)) {}

    DockWorkArea WorkArea() const override;
    void CursorPollChanged(bool on) override;
    // The last place the dock's surface saw; outside it, a point above the window.
    std::optional<DockPoint> QueryCursor() const override;
    DockWindowPlace WindowPlace() const override;
    void MoveWindow(int32_t left, int32_t top) override;
    // A press on the surface keeps the pointer's events on it until the release: nothing to do.
    void CapturePointer() override {}
    void ReleasePointer() override {}
    bool PutInTray() override { return hideToTray_(); }
    bool TakeOutOfTray() override { return takeOutOfTray_(); }
    void RemoveTrayIcon() override { removeTrayIcon_(); }
    // The tray's host shows the exported menu: a Wayland client cannot place one of its own at
    // a point of the screen.
    void OpenTrayMenu(bool) override {}
    void OpenAddress(const std::string& address) override;
    void PresentRect(const Rect16& rect) override;
    void EndRunLoop() override;

    // The free area the window is placed in before the window exists.
    void SetStartArea(const DockWorkArea& area) { startArea_ = area; }

    // Pointer events on the dock's surface, in surface coordinates; `relativeMotion` tells
    // whether RelativeMotion follows the pointer's movement.
    void Motion(wl_fixed_t x, wl_fixed_t y, bool relativeMotion);
    void RelativeMotion(wl_fixed_t dx, wl_fixed_t dy);
    void Leave();
    void Button(uint32_t button, bool pressed);
    // Posts the coalesced motion, if any (before each pump step).
    void FlushMotion();

    x11::PeriodicTimer& CursorPollTimer() { return poll_; }
    // One tick of the cursor poll: posts a move when the cursor's client position changed.
    void PollCursor();

  private:
    void Post(DockPoint point);

    DockWindow& window_;
    std::function<void()> wakePump_;
    std::function<void()> endProgram_;
    std::function<bool()> hideToTray_;
    std::function<bool()> takeOutOfTray_;
    std::function<void()> removeTrayIcon_;
    DockWorkArea startArea_{0, 0, 1920, 1080};
    x11::PeriodicTimer poll_{kCursorPollPeriodMs};
    // The pointer in the free area's coordinates, in 1/256 pixels (the window's place plus the
    // surface point), so that it stays right while the window moves under it.
    bool known_ = false;
    bool inside_ = false;
    int64_t pointerX_ = 0;
    int64_t pointerY_ = 0;
    uint32_t buttons_ = 0;    // the buttons held, one bit each
    DockPoint pressPlace_{};  // the window's place when the first of them was pressed
    bool motionPending_ = false;
    int32_t lastX_ = INT32_MIN;  // the last point posted
    int32_t lastY_ = INT32_MIN;
};

}  // namespace ql::wayland
