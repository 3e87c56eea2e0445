// The tray icon: a small window that the desktop's tray manager embeds (the XEmbed system-tray
// protocol), showing the application icon at whatever size the tray gives it.
#pragma once

#include <X11/Xlib.h>

#include "engine/raster/surface.h"
#include "shell/x11/x11_display.h"

namespace ql::x11 {

inline constexpr char kTrayTooltip[] = "桌面导航";

class TrayIcon {
  public:
    explicit TrayIcon(Connection& connection) : c_(connection) {}
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    bool ManagerPresent() const;
    // Asks the tray manager to embed the icon; false, with no icon, when there is no manager or
    // the request could not be delivered.
    bool Add();
    void Remove();
    bool Shown() const { return window_ != None; }
    bool Owns(Window window) const { return window != None && window == window_; }

    enum class Action { Nothing, LeftPress, RightPress, Enter, Leave };
    struct Press {
        Action action = Action::Nothing;
        int rootX = 0;
        int rootY = 0;
    };
    // Redraws on exposure and resizing; reports presses and the pointer entering or leaving.
    Press HandleEvent(const XEvent& event);

  private:
    void Draw();

    Connection& c_;
    Window window_ = None;
    Surface* image_ = nullptr;  // the application icon at the last side drawn
    int width_ = 0;
    int height_ = 0;
};

}  // namespace ql::x11
