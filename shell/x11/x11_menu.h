// The tray icon's menu and tooltip, drawn with the engine and the dock's text drawing. The menu
// holds the pointer and the keyboard while it is open: a click outside it or Escape closes it,
// releasing either button over an enabled item chooses that item.
#pragma once

#include <X11/Xlib.h>

#include "engine/raster/surface.h"
#include "shell/x11/x11_display.h"
#include "shell/x11/x11_placement.h"
#include "shell/x11/x11_popup.h"

namespace ql {
struct TextFont;
}

namespace ql::x11 {

inline constexpr char kMenuTitle[] = "功能菜单";
inline constexpr char kMenuPortal[] = "产品门户";
inline constexpr char kMenuExit[] = "退出";

// The font of the menu and the tooltip, created once on first use (none when no face at all
// can be had: then the texts are left out, the items still work).
TextFont* PopupFont();
void PopupFontRelease();

class TrayMenu {
  public:
    explicit TrayMenu(Connection& connection);
    ~TrayMenu();
    TrayMenu(const TrayMenu&) = delete;
    TrayMenu& operator=(const TrayMenu&) = delete;

    // Opens beside the tray icon occupying `icon` (root coordinates), at the pointer's column.
    void Open(const DockWorkArea& icon, int rootX, bool portalEnabled);
    void Close();
    bool IsOpen() const { return popup_.Shown(); }
    bool Owns(Window window) const { return popup_.Owns(window); }

    enum class Command { Nothing, Portal, Exit };
    // Any pointer or key event while open (the grab sends them all here).
    Command HandleEvent(const XEvent& event);

  private:
    int ItemAt(Window window, int x, int y) const;
    void Render();

    Connection& c_;
    PopupWindow popup_;
    Surface* picture_ = nullptr;
    bool portalEnabled_ = false;
    int hovered_ = -1;
    int itemHeight_ = 0;
};

class TrayTooltip {
  public:
    explicit TrayTooltip(Connection& connection);
    ~TrayTooltip();
    TrayTooltip(const TrayTooltip&) = delete;
    TrayTooltip& operator=(const TrayTooltip&) = delete;

    // Shows the tooltip text just below and right of the pointer.
    void Show(int rootX, int rootY);
    void Hide();
    bool Owns(Window window) const { return popup_.Owns(window); }
    void Repaint();

  private:
    PopupWindow popup_;
    Surface* picture_ = nullptr;
};

}  // namespace ql::x11
