// The dock's pointer handling: what an event means follows from the state and from the region
// of the window the pointer is in.
#include "dock/input.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "dock/animation.h"
#include "dock/config.h"
#include "dock/context.h"
#include "dock/geometry.h"
#include "dock/host.h"
#include "dock/ini_file.h"
#include "dock/launch.h"
#include "dock/magnify.h"
#include "dock/paths.h"
#include "dock/title.h"
#include "engine/runtime/engine.h"
#include "engine/scene/compose.h"
#include "engine/scene/layer.h"

namespace ql {
namespace {

// The window's regions in client coordinates, from the settings.
struct Regions {
    int32_t rowLeft;    // x0
    int32_t rowRight;   // x0 + m × N, exclusive
    int32_t baseline;   // B = H − P / 2
    int32_t restSize;   // m
    int32_t magnified;  // M
    int32_t height;     // H
    int32_t count;      // N

    bool InRowSpan(int32_t x) const { return x >= rowLeft && x < rowRight; }
    bool InRestingBand(int32_t x, int32_t y) const {
        return InRowSpan(x) && y >= baseline - restSize && y < baseline;
    }
    bool InMagnifiedBand(int32_t y) const { return y >= baseline - magnified && y < baseline; }
    bool InLowerPanel(int32_t x, int32_t y) const {
        return InRowSpan(x) && y >= baseline && y < height;
    }
    // The pointer's place along the resting row in slots (Fixed), the same in every state.
    // Wide enough for any 16-bit x; only values on the row are ever stored.
    int64_t PointerPos(int32_t x) const {
        return (static_cast<int64_t>(x - rowLeft) * 65536) / restSize;
    }
    bool OnRow(int64_t p) const { return p >= 0 && p < static_cast<int64_t>(count) * 65536; }
};

Regions RegionsFromGeometry() {
    const DockGeometry& g = DockGetGeometry();
    Regions r{};
    r.rowLeft = g.rowLeft;
    r.rowRight = g.rowRight;
    r.baseline = g.baseline;
    r.restSize = g.restSize > 0 ? g.restSize : 1;
    r.magnified = g.magnified;
    r.height = g.height;
    r.count = g.count;
    return r;
}

void HandleResting(const EngineEvent& event, int32_t x, int32_t y, const Regions& regions) {
    DockContext& ctx = DockContextInstance();
    const DockConfig& config = DockConfigInstance();
    DockHost& host = DockInstalledHost();
    if (event.code == PointerMove && regions.InRestingBand(x, y)) {
        ctx.pointerPos = static_cast<Fixed>(regions.PointerPos(x));
        DockRenderTitle();
        DockShowTitle(1);
        DockPlaceTitle();
        DockStartZoomIn();
        host.StartCursorPoll();
        return;
    }
    if (event.code != PointerDown || !regions.InLowerPanel(x, y)) return;
    if (event.param == 0 && config.canMove == 1) {
        ctx.state = Dragging;
        ctx.dragAnchorX = x;
        ctx.dragAnchorY = y;
        host.StartCursorPoll();
        // The release must reach the dock wherever it happens, or the drag would never end.
        host.CapturePointer();
    } else if (event.param == 1 && config.canMinimize == 1) {
        DockStartSinking();
    }
}

void LeaveMagnified() {
    DockStartZoomOut(ZoomingOut);
    DockShowTitle(0);
    DockInstalledHost().StopCursorPoll();
}

void MoveMagnified(int32_t x, int32_t y, const Regions& regions) {
    DockContext& ctx = DockContextInstance();
    if (!regions.InMagnifiedBand(y)) {
        LeaveMagnified();
        return;
    }
    const int64_t p64 = regions.PointerPos(x);
    const bool onRow = regions.OnRow(p64);
    if (onRow && static_cast<Fixed>(p64) != ctx.pointerPos) {
        const auto p = static_cast<Fixed>(p64);
        if ((p >> 16) != (ctx.pointerPos >> 16)) {
            ctx.pressed = 0;  // a press on one icon and a release on another is no click
            ctx.pointerPos = p;
            DockRenderTitle();
        }
        ctx.pointerPos = p;
        DockDrawMagnified();
        DockPlaceTitle();
    }
    SceneRedrawAll();
    if (!onRow) LeaveMagnified();
}

void ReleaseOnHovered() {
    DockContext& ctx = DockContextInstance();
    ctx.pressed = 0;
    DockRedrawHovered();
    const int32_t hovered = ctx.pointerPos >> 16;
    if (hovered != DockConfigInstance().exitIcon - 1) {
        DockLaunch(hovered + 1);
        return;
    }
    DockStartZoomOut(ExitZoomingOut);
    DockInstalledHost().StopCursorPoll();
    LayerSetVisible(ctx.textLayer, 0);
}

void HandleMagnified(const EngineEvent& event, int32_t x, int32_t y, const Regions& regions) {
    DockContext& ctx = DockContextInstance();
    if (event.code == PointerMove) {
        MoveMagnified(x, y, regions);
        return;
    }
    if (event.param != 0) return;  // the secondary button means nothing over the icons
    // pointerPos 0 is also "no icon": a press on the row's very first column counts for none.
    if (ctx.pointerPos == 0) return;
    if (event.code == PointerDown) {
        ctx.pressed = 1;
        DockRedrawHovered();
    } else if (event.code == PointerUp && ctx.pressed == 1) {
        ReleaseOnHovered();
    }
}

// Both edges in one write, so that no reader ever sees half a move. A failed write leaves the
// window where it was dropped and says why in one line.
void SaveWindowPosition(const DockWindowPlace& place) {
    const std::string path = DockIniPath();
    const std::string left = std::to_string(place.left);
    const std::string top = std::to_string(place.top);
    std::string why;
    if (ProfileWriteStrings(path, "Define", {{"LocationLeft", left}, {"LocationTop", top}},
                            &why)) {
        return;
    }
    std::fprintf(stderr, "quenlow: the place %s,%s was not saved in %s: %s\n", left.c_str(),
                 top.c_str(), path.c_str(), why.c_str());
}

// A window edge moved by (cursor - anchor), held within 32 bits however far it was dragged.
int32_t MovedBy(int32_t edge, int32_t cursor, int32_t anchor) {
    const int64_t moved = int64_t{edge} + cursor - anchor;
    return static_cast<int32_t>(std::clamp<int64_t>(moved, INT32_MIN, INT32_MAX));
}

void HandleDragging(const EngineEvent& event) {
    DockContext& ctx = DockContextInstance();
    DockHost& host = DockInstalledHost();
    if (event.code == PointerMove) {
        // The live cursor, not the queued point: the window may have moved since it was posted.
        const DockPoint cursor = host.CursorPosition();
        const DockWindowPlace place = host.WindowPlace();
        host.MoveWindow(MovedBy(place.left, cursor.x, ctx.dragAnchorX),
                        MovedBy(place.top, cursor.y, ctx.dragAnchorY));
    } else if (event.code == PointerUp) {
        ctx.state = Resting;
        host.StopCursorPoll();
        // The pointer goes free first: the write may wait for another writer's lock.
        host.ReleasePointer();
        SaveWindowPosition(host.WindowPlace());
    }
}

}  // namespace

uint8_t DockHandleEvent(const EngineEvent* event) {
    const DockState state = DockContextInstance().state;
    if (event == nullptr || (state != Resting && state != Magnified && state != Dragging)) {
        return 0;
    }
    const int32_t x = EventPointX(event->point);
    const int32_t y = EventPointY(event->point);
    const Regions regions = RegionsFromGeometry();
    if (state == Resting) {
        HandleResting(*event, x, y, regions);
    } else if (state == Magnified) {
        HandleMagnified(*event, x, y, regions);
    } else {
        HandleDragging(*event);
    }
    return 1;
}

}  // namespace ql
