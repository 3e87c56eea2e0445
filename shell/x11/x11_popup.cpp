/*
 * Keeps at most one X window per PopupWindow and sends it a picture from client memory. Show
 * replaces a previous window and sends the first picture, Redraw sends the pixels again when the
 * owner asks, and Hide destroys the window and sets window_ back to None, which marks it as
 * hidden. No picture is kept here, so the caller must hold on to it for redraws.
 */
#include "shell/x11/x11_popup.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dock/text_render.h"

namespace ql::x11 {

PopupWindow::~PopupWindow() {
    Hide();
}

void PopupWindow::Show(int x, int y, const Surface* picture, long eventMask) {
    Hide();
    const int width = picture->width;
    const int height = picture->height;
    const int screenWidth = DisplayWidth(c_.x, c_.screen);
    const int screenHeight = DisplayHeight(c_.x, c_.screen);
    // The inner max keeps the range valid for a picture larger than the screen, which then starts
    // at 0. A picture 102 wide at x 1900 on a 1920 screen moves to 1818.
    x = std::clamp(x, 0, std::max(0, screenWidth - width));
    y = std::clamp(y, 0, std::max(0, screenHeight - height));

    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.save_under = True;
    attributes.background_pixel = BlackPixel(c_.x, c_.screen);
    attributes.event_mask = eventMask | ExposureMask;
    window_ = XCreateWindow(c_.x, c_.root, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                            CopyFromParent,
                            CWOverrideRedirect | CWSaveUnder | CWBackPixel | CWEventMask,
                            &attributes);
    SetWindowName(c_, window_, name_);
    // Xlib reads format 32 data as an array of long, the size of an Atom, so type_ can be passed
    // as it is.
    XChangeProperty(c_.x, window_, c_.atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type_), 1);
    XMapRaised(c_.x, window_);
    Redraw(picture);
}

void PopupWindow::Redraw(const Surface* picture) {
    if (window_ == None) return;
    XImage* image = XCreateImage(c_.x, DefaultVisual(c_.x, c_.screen),
                                 DefaultDepth(c_.x, c_.screen), ZPixmap, 0,
                                 reinterpret_cast<char*>(picture->pixels),
                                 static_cast<unsigned>(picture->width),
                                 static_cast<unsigned>(picture->height), 32, picture->width * 4);
    if (image == nullptr) return;
    if (image->bits_per_pixel == 32) {
        // States the byte order of the pixels in memory; Xlib swaps them if the server wants the
        // other.
        image->byte_order = LSBFirst;
        GC gc = XCreateGC(c_.x, window_, 0, nullptr);
        XPutImage(c_.x, window_, gc, image, 0, 0, 0, 0, static_cast<unsigned>(picture->width),
                  static_cast<unsigned>(picture->height));
        XFreeGC(c_.x, gc);
    }
    // XDestroyImage would free the pixels too, but they belong to the surface.
    image->data = nullptr;
    XDestroyImage(image);
}

void PopupWindow::Hide() {
    if (window_ == None) return;
    XDestroyWindow(c_.x, window_);
    window_ = None;
}

void PaintText(Surface* surface, TextFont* font, const char* text, int x, int y, Pixel colour) {
    if (font == nullptr) return;
    const size_t count =
        static_cast<size_t>(surface->width) * static_cast<size_t>(surface->height);
    std::vector<uint32_t> mask(count, 0);
    TextDraw(font, text, mask.data(), surface->width, surface->height, x, y);
    // Any nonzero mask value gives the full colour, without blending; zero leaves the pixel alone.
    for (size_t i = 0; i < count; ++i) {
        if (mask[i] != 0) surface->pixels[i] = colour;
    }
}

}  // namespace ql::x11
