// Small opaque windows above everything else (the tray menu, the tray icon's tooltip): an
// override-redirect window of the default visual that shows a picture drawn with the engine.
#pragma once

#include <X11/Xlib.h>

#include "engine/raster/surface.h"
#include "shell/x11/x11_display.h"


namespace ql {
struct TextFont;
}

namespace ql::x11 {

class PopupWindow {
  public:
    PopupWindow(Connection& connection, const char* name, Atom type)
        : c_(connection), name_(name), type_(type) {}
    ~PopupWindow();
    PopupWindow(const PopupWindow&) = delete;
    PopupWindow& operator=(const PopupWindow&) = delete;

    // Shows the picture with its top-left corner at (x, y) of the screen, moved inside the
    // screen where it would reach past an edge; `eventMask` is what the window listens to.
    void Show(int x, int y, const Surface* picture, long eventMask);
    // Sends a new picture of the same size.
    void Redraw(const Surface* picture);
    void Hide();
    bool Shown() const { return window_ != None; }
    bool Owns(Window window) const { return window != None && window == window_; }
    Window Id() const { return window_; }

  private:
    Connection& c_;
    const char* name_;
    Atom type_;
    Window window_ = None;
};

// Draws `text` with the font at (x, y) of the surface in one opaque colour.
void PaintText(Surface* surface, TextFont* font, const char* text, int x, int y, Pixel colour);

}  // namespace ql::x11
