// The dock's host operations on X11: the window, the pointer grab, the notification-area icon,
// the present and the clock. Pointer input goes to the dock session as X delivers it.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <string>

#include "dock/host.h"
#include "dock/motion_pacer.h"
#include "shell/x11/x11_display.h"
#include "shell/x11/x11_tray_choice.h"
#include "shell/x11/x11_window.h"

namespace ql::x11 {

class X11Host final : public DockHost {
  public:
    // `openMenu` opens the tray menu at the last press on the icon; `endRunLoop` ends the loop.
    X11Host(Connection& connection, DockWindow& window, TrayChoice& tray,
            std::function<void(bool portalEnabled)> openMenu, std::function<void()> endRunLoop)
        : c_(connection),
          window_(window),
          tray_(tray),
          openMenu_(std::move(openMenu)),
          endRunLoop_(std::move(endRunLoop)) {}

    DockWorkArea WorkArea() const override;
    DockWorkArea ScreenArea() const override;
    std::optional<DockPoint> QueryCursor() const override;
    DockMonitor ChosenMonitor(std::string_view setting) const override;
    int64_t MotionPeriodUs() const override { return RefreshPeriodUs(refreshHz_); }
    DockWindowPlace WindowPlace() const override;
    void MoveWindow(int32_t left, int32_t top) override;
    void CapturePointer() override;
    void ReleasePointer() override;
    bool PutInTray() override;
    bool TakeOutOfTray() override;
    void RemoveTrayIcon() override;
    void OpenTrayMenu(bool portalEnabled) override;
    void OpenAddress(const std::string& address) override;
    void PresentRect(const Rect16& rect) override;
    uint32_t NowMs() const override;
    void EndRunLoop() override;
    bool SleepsWhenIdle() const override { return true; }

    // The refresh rate of the dock's monitor in hertz (0: unknown, 60 Hz is assumed), which
    // paces the pointer moves handed to the dock.
    void SetRefreshRate(double hertz) { refreshHz_ = hertz; }
    // The window was recreated in the other form: a running capture moves to the new window.
    void WindowRecreated();
    // The monitor the last load asked for, as the desktop has it now.
    DockMonitor MonitorNow() const { return ChosenMonitor(monitorSetting_); }
    // The monitor as the last look found it (at start: the settings load's), without asking
    // the server again.
    const DockMonitor& LastMonitor() const { return lastMonitor_; }

  private:
    Connection& c_;
    DockWindow& window_;
    TrayChoice& tray_;
    std::function<void(bool)> openMenu_;
    std::function<void()> endRunLoop_;
    bool captured_ = false;
    double refreshHz_ = 0;
    mutable std::string monitorSetting_;  // remembered for placing again after changes
    mutable DockMonitor lastMonitor_{};
};

}  // namespace ql::x11
