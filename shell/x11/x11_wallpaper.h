// The wallpaper behind the dock's window, for the window form without a compositor: the root
// window's background pixmap as named by _XROOTPMAP_ID (or ESETROOT_PMAP_ID), the properties
// wallpaper setters leave on the root. Read through the server only when the wallpaper or the
// window's place changes, and kept, so that presenting costs no request.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "dock/host.h"
#include "engine/raster/surface.h"
#include "shell/x11/x11_display.h"

namespace ql::x11 {

class Wallpaper {
  public:
    explicit Wallpaper(Connection& connection) : c_(connection) {}

    // Asks for the root's property changes (keeping whatever else this client selected there).
    void Watch();
    // True for a change of the root's wallpaper properties.
    bool ChangedBy(const XEvent& event) const;

    // Reads the part behind a window at `place`. Without a wallpaper pixmap, or one the server
    // no longer has or whose depth has no known format, the crop is black.
    void Read(const DockWindowPlace& place);
    // width × height colours 0x00RRGGBB of the last read, row by row.
    const Pixel* Crop() const { return crop_.data(); }

  private:
    Pixmap Current() const;

    Connection& c_;
    Atom rootPixmap_ = None;     // _XROOTPMAP_ID
    Atom setRootPixmap_ = None;  // ESETROOT_PMAP_ID
    std::vector<Pixel> crop_;
};

}  // namespace ql::x11
