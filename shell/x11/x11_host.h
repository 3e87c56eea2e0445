// The dock's host operations on X11: the window, the pointer grab, the notification-area icon,
// the present and the clock. Pointer input goes to the dock session as X delivers it.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>

#include "dock/host.h"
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

    // The window was recreated in the other form: a running capture moves to the new window.
    void WindowRecreated();

  private:
    Connection& c_;
    DockWindow& window_;
    TrayChoice& tray_;
    std::function<void(bool)> openMenu_;
    std::function<void()> endRunLoop_;
    bool captured_ = false;
};

}  // namespace ql::x11
