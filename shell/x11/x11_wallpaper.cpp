/*
 * Follows the desktop background through the pixmap that root window properties name, and cuts out
 * the part behind the dock. Watch must come first: it creates the two property atoms and asks for
 * property changes on the root. When ChangedBy recognises such a change, Read can fetch the
 * current pixmap, its size and channel masks, and pass WallpaperCrop a callback that reads pixels.
 * The pixmap belongs to another client and may disappear at any moment, so requests on it run
 * under an error trap.
 */
#include "shell/x11/x11_wallpaper.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstddef>
#include <cstring>

#include "shell/x11/x11_wallpaper_crop.h"

namespace ql::x11 {
namespace {

// The channel masks of a pixmap of `depth`: those of the screen's TrueColor visual of that
// depth, else the usual layouts of 15, 16 and 24 or 32 bits; none for other depths.
bool MasksForDepth(const Connection& c, int depth, WallpaperMasks* masks) {
    // A pixmap carries a depth but no visual, so its channel layout has to be inferred.
    XVisualInfo info{};
    if (XMatchVisualInfo(c.x, c.screen, depth, TrueColor, &info)) {
        *masks = {info.red_mask, info.green_mask, info.blue_mask};
        return true;
    }
    switch (depth) {
        case 15:
            *masks = {0x7C00, 0x03E0, 0x001F};
            return true;
        case 16:
            *masks = {0xF800, 0x07E0, 0x001F};
            return true;
        case 24:
        case 32:
            *masks = {0xFF0000, 0x00FF00, 0x0000FF};
            return true;
        default:
            return false;
    }
}

// Fills `out` with width × height pixels, rows packed without gaps. False when the server refuses
// the rectangle or the pixmap is gone; `out` is then untouched.
bool ReadPixels(::Display* x, Pixmap pixmap, const WallpaperMasks& masks, int32_t left,
                int32_t top, int32_t width, int32_t height, Pixel* out) {
    ErrorTrap trap(x);
    XImage* image = XGetImage(x, pixmap, left, top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (trap.Failed() || image == nullptr) {
        if (image != nullptr) XDestroyImage(image);
        return false;
    }
    // The common layout can be copied straight from memory, sparing an XGetPixel call per pixel.
    const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                       masks.red == 0xFF0000 && masks.green == 0xFF00 && masks.blue == 0xFF;
    for (int32_t y = 0; y < height; ++y) {
        Pixel* row = out + static_cast<size_t>(y) * static_cast<size_t>(width);
        if (plain) {
            // Rows in the image may be padded, so they are stepped by bytes_per_line and not by
            // width × 4.
            const char* line = image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line;
            for (int32_t i = 0; i < width; ++i) {
                uint8_t b[4];
                std::memcpy(b, line + static_cast<ptrdiff_t>(i) * 4, 4);
                // Bytes 30 20 10 (hex) become 0x102030 whatever the host's byte order; the fourth
                // byte is dropped, leaving the top eight bits zero.
                row[i] = static_cast<Pixel>(b[2]) << 16 | static_cast<Pixel>(b[1]) << 8 | b[0];
            }
        } else {
            for (int32_t i = 0; i < width; ++i) row[i] = WallpaperColour(XGetPixel(image, i, y), masks);
        }
    }
    XDestroyImage(image);
    return true;
}

}  // namespace

void Wallpaper::Watch() {
    // False creates the atom if it does not exist yet, so a property set for the first time later
    // on is still recognised.
    rootPixmap_ = XInternAtom(c_.x, "_XROOTPMAP_ID", False);
    setRootPixmap_ = XInternAtom(c_.x, "ESETROOT_PMAP_ID", False);
    XWindowAttributes attributes{};
    // XSelectInput replaces this client's whole mask on the root; without the earlier bits, events
    // chosen elsewhere on this connection would stop.
    const long selected =
        XGetWindowAttributes(c_.x, c_.root, &attributes) != 0 ? attributes.your_event_mask : 0;
    XSelectInput(c_.x, c_.root, selected | PropertyChangeMask);
}

bool Wallpaper::ChangedBy(const XEvent& event) const {
    return event.type == PropertyNotify && event.xproperty.window == c_.root &&
           event.xproperty.atom != None &&
           (event.xproperty.atom == rootPixmap_ || event.xproperty.atom == setRootPixmap_);
}

// The first of the two properties that names a pixmap.
Pixmap Wallpaper::Current() const {
    for (const Atom property : {rootPixmap_, setRootPixmap_}) {
        if (property == None) continue;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // The length of 1 counts 32-bit units, enough for one pixmap id. A property of another
        // type returns its type but no data, and fails the test below.
        const int status = XGetWindowProperty(c_.x, c_.root, property, 0, 1, False, XA_PIXMAP,
                                              &type, &format, &count, &after, &data);
        Pixmap pixmap = None;
        if (status == Success && type == XA_PIXMAP && format == 32 && count == 1 &&
            data != nullptr) {
            // Xlib hands out format 32 values as unsigned longs, so the id is read at that width.
            pixmap = static_cast<Pixmap>(*reinterpret_cast<unsigned long*>(data));
        }
        if (data != nullptr) XFree(data);
        if (pixmap != None) return pixmap;
    }
    return None;
}

void Wallpaper::Read(const DockWindowPlace& place) {
    const Pixmap pixmap = Current();
    Window root = None;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    WallpaperMasks masks{};
    bool known = false;
    if (pixmap != None) {
        // The property can outlive its pixmap; asking for the geometry then raises an X error,
        // which must count as an unknown wallpaper.
        ErrorTrap trap(c_.x);
        const Status got =
            XGetGeometry(c_.x, pixmap, &root, &x, &y, &width, &height, &border, &depth);
        known = !trap.Failed() && got != 0 && width > 0 && height > 0 &&
                MasksForDepth(c_, static_cast<int>(depth), &masks);
    }
    // The geometry may have been filled in although the depth has no known masks; zeroing it gives
    // WallpaperCrop the same 0 × 0 size as when there is no pixmap.
    if (!known) {
        width = 0;
        height = 0;
    }
    crop_ = WallpaperCrop(static_cast<int32_t>(width), static_cast<int32_t>(height), place,
                          [&](int32_t left, int32_t top, int32_t w, int32_t h, Pixel* out) {
                              return ReadPixels(c_.x, pixmap, masks, left, top, w, h, out);
                          });
}

}  // namespace ql::x11
