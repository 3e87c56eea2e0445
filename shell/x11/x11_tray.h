// The tray icon: a small window that the desktop's tray manager embeds (the XEmbed system-tray
// protocol), showing the application icon at whatever size the tray gives it.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>

#include "engine/raster/surface.h"
#include "shell/x11/x11_display.h"

namespace ql::x11 {

inline constexpr char kTrayTooltip[] = "桌面导航";
// A tray manager that has not embedded the icon by then never will: the dock comes back.
inline constexpr int64_t kTrayEmbedWaitMs = 5000;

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
    // While the icon waits to be embedded: when it must have been (kTrayEmbedWaitMs after Add).
    std::optional<int64_t> EmbedDeadline() const;
    void Remove();
    bool Shown() const { return window_ != None; }
    bool Owns(Window window) const { return window != None && window == window_; }

    // Lost: the icon is gone (its window destroyed, or let go by the tray), and with it the
    // way back to the dock.
    enum class Action { Nothing, LeftPress, RightPress, Enter, Leave, Lost };
    struct Press {
        Action action = Action::Nothing;
        int rootX = 0;
        int rootY = 0;
    };
    // Redraws on exposure and resizing (told by the server, never by another client's sent
    // event); reports presses, the pointer entering or leaving, and the icon's loss.
    Press HandleEvent(const XEvent& event);

  private:
    void Draw();

    Connection& c_;
    Window window_ = None;
    Surface* image_ = nullptr;  // the application icon at the last side drawn
    int width_ = 0;
    int height_ = 0;
    bool embedded_ = false;
    int64_t addedMs_ = 0;
};

}  // namespace ql::x11
