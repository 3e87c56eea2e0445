/*
 * Asks the X server which monitors there are, how fast one of them refreshes, and which scale the
 * desktop's resource database implies. ListMonitors prefers RandR's monitor list and falls back to
 * the outputs in use. MonitorRefreshRate instead searches the CRTCs by position, so it needs only
 * a rectangle and no monitor name. An answer that cannot be had is an empty list or 0. Xlib's
 * replies are copied or evaluated before they are freed, so the results hold no pointers into
 * them.
 */
#include "shell/x11/x11_monitors.h"

// Before Xrender.h (through Xrandr.h), whose filter names are macros.
#include "dock/scale.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <string>

#include "shell/x11/x11_resource_dpi.h"

namespace ql::x11 {
namespace {

std::string AtomName(const Connection& c, Atom atom) {
    if (atom == None) return {};
    char* name = XGetAtomName(c.x, atom);
    std::string text = name != nullptr ? name : "";
    if (name != nullptr) XFree(name);
    return text;
}

std::vector<DockMonitorEntry> RandrMonitors(const Connection& c) {
    std::vector<DockMonitorEntry> list;
    int count = 0;
    // True asks for active monitors only.
    XRRMonitorInfo* monitors = XRRGetMonitors(c.x, c.root, True, &count);
    if (monitors == nullptr) return list;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors[i];
        if (m.width <= 0 || m.height <= 0) continue;
        list.push_back({AtomName(c, m.name), {m.x, m.y, m.x + m.width, m.y + m.height},
                        m.primary != 0});
    }
    XRRFreeMonitors(monitors);
    return list;
}

std::vector<DockMonitorEntry> LitOutputs(const Connection& c) {
    std::vector<DockMonitorEntry> list;
    // The Current form returns the configuration the server already knows, without making it probe
    // the hardware again, which can be slow.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(c.x, c.root);
    if (resources == nullptr) return list;
    const RROutput primary = XRRGetOutputPrimary(c.x, c.root);
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(c.x, resources, resources->outputs[i]);
        if (output == nullptr) continue;
        XRRCrtcInfo* crtc =
            output->crtc != None ? XRRGetCrtcInfo(c.x, resources, output->crtc) : nullptr;
        if (crtc != nullptr && crtc->mode != None && crtc->width > 0 && crtc->height > 0) {
            list.push_back({std::string(output->name, static_cast<size_t>(output->nameLen)),
                            {crtc->x, crtc->y, static_cast<int32_t>(crtc->x + crtc->width),
                             static_cast<int32_t>(crtc->y + crtc->height)},
                            resources->outputs[i] == primary});
        }
        if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return list;
}

}  // namespace

std::vector<DockMonitorEntry> ListMonitors(const Connection& c) {
    if (!c.hasRandr) return {};
    std::vector<DockMonitorEntry> list;
    if (c.hasRandrMonitors) list = RandrMonitors(c);
    // An empty monitor list also leads to the outputs, not just a server without RandR 1.5.
    return list.empty() ? LitOutputs(c) : list;
}

double MonitorRefreshRate(const Connection& c, const DockWorkArea& area) {
    if (!c.hasRandr) return 0;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(c.x, c.root);
    if (resources == nullptr) return 0;
    // The centre decides which CRTC is meant: edges 1920 and 4480 give 3200. Widening before the
    // addition keeps large coordinates from overflowing.
    const int64_t x = (int64_t{area.left} + area.right) / 2;
    const int64_t y = (int64_t{area.top} + area.bottom) / 2;
    double rate = 0;
    // Stops at the first CRTC that yields a rate, so with mirrored screens the earlier one in the
    // list counts.
    for (int i = 0; i < resources->ncrtc && rate == 0; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(c.x, resources, resources->crtcs[i]);
        if (crtc == nullptr) continue;
        const bool under = crtc->mode != None && x >= crtc->x && x < crtc->x + int64_t{crtc->width} &&
                           y >= crtc->y && y < crtc->y + int64_t{crtc->height};
        for (int m = 0; under && m < resources->nmode; ++m) {
            const XRRModeInfo& mode = resources->modes[m];
            // The totals include the blanking around the visible picture. A dot clock of
            // 148,500,000 with totals of 2200 by 1125 gives 60 Hz. Zero totals are skipped, which
            // avoids a division by zero.
            const double pixels = static_cast<double>(mode.hTotal) * mode.vTotal;
            if (mode.id == crtc->mode && pixels > 0) rate = mode.dotClock / pixels;
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return rate;
}

int32_t SystemScaleQuarters(const Connection& c) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // The database is text of a few kilobytes; 64 KiB (in 32-bit units) is more than any.
    const int status = XGetWindowProperty(c.x, c.root, XA_RESOURCE_MANAGER, 0, 16384, False,
                                          XA_STRING, &type, &format, &items, &remaining, &data);
    int32_t quarters = 0;
    if (status == Success && type == XA_STRING && format == 8 && data != nullptr) {
        // In format 8 the item count is the length in bytes. The view points into Xlib's buffer,
        // so it has to be parsed before the XFree below.
        const std::string_view text(reinterpret_cast<const char*>(data), items);
        if (const auto dpi = ResourceDpi(text)) quarters = ScaleFromDpi(*dpi);
    }
    if (data != nullptr) XFree(data);
    return quarters;
}

}  // namespace ql::x11
