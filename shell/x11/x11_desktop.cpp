/*
 * Works out the rectangles the dock is placed in, asking the X server afresh on each call. Two
 * readings are combined: the work area published as a root window property, and a monitor's
 * rectangle from RandR. The public queries start from the whole screen, pass it with the published
 * area to WorkAreaOnScreen, and give that result to WorkAreaOnMonitor. A reading that cannot be
 * had travels as an empty optional rather than as an error.
 */
#include "shell/x11/x11_desktop.h"

#include <optional>

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "shell/x11/x11_placement.h"

namespace ql::x11 {
namespace {

// Reads up to `count` CARDINALs of a root property; the number read.
long ReadCardinals(const Connection& c, Atom property, long* out, long count) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(c.x, c.root, property, 0, count, False, XA_CARDINAL,
                                          &type, &format, &items, &remaining, &data);
    long read = 0;
    // Success alone is not enough: a missing property comes back with type None, and one of
    // another type with its own type and no items. Both leave the count at 0.
    if (status == Success && type == XA_CARDINAL && format == 32 && data != nullptr) {
        const auto* values = reinterpret_cast<const long*>(data);  // Xlib hands out longs
        read = std::min<long>(static_cast<long>(items), count);
        std::copy(values, values + read, out);
    }
    if (data != nullptr) XFree(data);
    return read;
}

std::optional<NetWorkArea> ReadNetWorkArea(const Connection& c) {
    long desktop = 0;
    if (ReadCardinals(c, c.atoms.netCurrentDesktop, &desktop, 1) != 1) desktop = 0;
    // The buffer below holds four values for each of 65 desktops, so 64 is the highest index that
    // fits; anything outside falls back to desktop 0.
    if (desktop < 0 || desktop > 64) desktop = 0;
    long values[4 * 65] = {};
    const long read = ReadCardinals(c, c.atoms.netWorkarea, values, 4 * (desktop + 1));
    // The property lists x, y, width and height per desktop. Desktop 2 needs 12 values and starts
    // at index 8; a shorter list counts as no work area.
    if (read < 4 * (desktop + 1)) return std::nullopt;
    const long* area = values + 4 * desktop;
    return NetWorkArea{area[0], area[1], area[2], area[3]};
}

std::optional<DockWorkArea> CrtcArea(const Connection& c, XRRScreenResources* resources,
                                     RRCrtc crtc) {
    if (crtc == None) return std::nullopt;
    XRRCrtcInfo* info = XRRGetCrtcInfo(c.x, resources, crtc);
    if (info == nullptr) return std::nullopt;
    std::optional<DockWorkArea> area;
    if (info->mode != None && info->width > 0 && info->height > 0) {
        area = DockWorkArea{info->x, info->y, static_cast<int32_t>(info->x + info->width),
                            static_cast<int32_t>(info->y + info->height)};
    }
    XRRFreeCrtcInfo(info);
    return area;
}

// The primary monitor, or the first lit one when none is marked primary.
std::optional<DockWorkArea> PrimaryMonitor(const Connection& c) {
    if (!c.hasRandr) return std::nullopt;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(c.x, c.root);
    if (resources == nullptr) return std::nullopt;
    std::optional<DockWorkArea> area;
    const RROutput primary = XRRGetOutputPrimary(c.x, c.root);
    if (primary != None) {
        XRROutputInfo* output = XRRGetOutputInfo(c.x, resources, primary);
        if (output != nullptr) {
            area = CrtcArea(c, resources, output->crtc);
            XRRFreeOutputInfo(output);
        }
    }
    // Runs only while no area was found, so it also covers a primary output that is switched off
    // and has no CRTC.
    for (int i = 0; !area && i < resources->ncrtc; ++i) {
        area = CrtcArea(c, resources, resources->crtcs[i]);
    }
    XRRFreeScreenResources(resources);
    return area;
}

}  // namespace

DockWorkArea QueryWorkArea(const Connection& c) {
    const DockWorkArea screen{0, 0, DisplayWidth(c.x, c.screen), DisplayHeight(c.x, c.screen)};
    return WorkAreaOnMonitor(WorkAreaOnScreen(ReadNetWorkArea(c), screen), PrimaryMonitor(c));
}

DockWorkArea QueryScreenArea(const Connection& c) {
    const DockWorkArea screen{0, 0, DisplayWidth(c.x, c.screen), DisplayHeight(c.x, c.screen)};
    return PrimaryMonitor(c).value_or(screen);
}

DockWorkArea QueryWorkAreaOn(const Connection& c, const DockWorkArea& monitor) {
    const DockWorkArea screen{0, 0, DisplayWidth(c.x, c.screen), DisplayHeight(c.x, c.screen)};
    return WorkAreaOnMonitor(WorkAreaOnScreen(ReadNetWorkArea(c), screen), monitor);
}

}  // namespace ql::x11
