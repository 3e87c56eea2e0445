// The dock's window: a borderless dock-type window of the configured size and place that
// never takes the focus, and its window bitmap (the whole window in premultiplied form).
// Two forms: with a compositor, a 32-bit ARGB window that the compositor blends; without one,
// a window of the default visual whose shape leaves out every fully transparent pixel and
// whose partly transparent pixels are blended over the wallpaper behind the window.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <vector>

#include "dock/host.h"
#include "engine/foundation/geometry.h"
#include "engine/raster/surface.h"
#include "shell/posix/posix_alpha_shape.h"
#include "shell/posix/posix_bitmap_rows.h"
#include "shell/x11/x11_display.h"
#include "shell/x11/x11_wallpaper.h"

namespace ql::x11 {

class DockWindow {
  public:
    explicit DockWindow(Connection& connection) : c_(connection) {}
    ~DockWindow();
    DockWindow(const DockWindow&) = delete;
    DockWindow& operator=(const DockWindow&) = delete;

    // Creates the window (unmapped) and its fully transparent bitmap. The ARGB form is taken
    // only when asked for and the screen has a 32-bit visual. False when the display offers
    // neither form (no 24- or 32-bit TrueColor visual with 32-bit pixels).
    bool Create(const DockWindowPlace& place, bool alwaysOnTop, bool argb);
    // Recreates the window in the other form, keeping its place, its state and its picture.
    void SetForm(bool argb);
    bool ArgbForm() const { return argb_; }

    Window Id() const { return window_; }
    // True for the dock's window.
    bool Owns(Window window) const { return window != None && window == window_; }

    void Show();
    void Hide();
    bool Shown() const { return shown_; }
    void Move(int32_t left, int32_t top);
    DockWindowPlace Place() const { return place_; }

    // The window's icon for task lists and switchers: straight-alpha pixels, width × height.
    void SetIcon(const Surface* icon);

    // Premultiplies `rect` of the frame (the engine's FrameBuffer, whose transparent parts the
    // scene knows) into the bitmap and sends that part to the server, with that part of the
    // shape (the input shape, and in the shape form the bounding one) unless it is the part
    // last presented and its shape did not change.
    void Present(const Pixel* frame, const Rect16& rect);
    // The root's wallpaper changed: in the shape form the window is blended over it again.
    void WallpaperChanged();
    // The window's configuration changed (a window manager may have moved it): in the shape
    // form, a new place on the screen is blended over the wallpaper there.
    void Configured();
    // Tells the root's events that change the wallpaper apart.
    const Wallpaper& Backdrop() const { return wallpaper_; }
    // Sends the exposed part of the bitmap again, unless the last put came after the exposure
    // and covered it: a shape that grows exposes what the put right after it paints.
    void Repaint(const XExposeEvent& exposed);

  private:
    bool CreateBitmap();
    bool CreateWindow(bool argb);
    void DestroyWindow();
    void SetProperties();
    void ReadWallpaper(int32_t left, int32_t top);
    void PresentWhole();
    void PutRect(int32_t x, int32_t y, int32_t width, int32_t height);
    void UpdateShape(int32_t x, int32_t y, int32_t width, int32_t height, bool whole);
    void SendShape(const std::vector<posix::ShapeRect>& runs, int32_t x, int32_t y, int32_t width,
                   int32_t height, bool whole);

    Connection& c_;
    DockWindowPlace place_{};
    bool alwaysOnTop_ = false;
    bool argb_ = false;
    bool shown_ = false;
    Window window_ = None;
    Colormap colormap_ = None;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    bool useShm_ = false;
    Pixel* bits_ = nullptr;  // the shared segment, or heapBits_
    std::vector<Pixel> heapBits_;
    std::vector<unsigned long> iconProperty_;
    Wallpaper wallpaper_{c_};  // read in the shape form only
    DockWindowPlace wallpaperPlace_{};  // where it was read for
    // The frame last presented (the engine's FrameBuffer, which lives as long as the program),
    // to present again when what lies behind the window changed.
    const Pixel* frame_ = nullptr;
    posix::BitmapRows rows_;                     // where bits_ may hold anything but zero
    posix::AlphaShapeBuilder shape_;             // kept for its buffers
    std::vector<XRectangle> shapeRects_;  // likewise
    // The rectangle of the last present and its shape as sent: presented again with the same
    // runs, it needs no shape request.
    Rect16 lastShapeBox_{};
    std::vector<posix::ShapeRect> lastShape_;
    // The request number and rectangle of the last put, none (0) in a new window.
    unsigned long lastPutSerial_ = 0;
    Rect16 lastPutRect_{};
};

}  // namespace ql::x11
