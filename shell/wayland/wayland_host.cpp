#include "shell/wayland/wayland_host.h"

#include <linux/input-event-codes.h>

#include "engine/runtime/engine.h"
#include "shell/x11/x11_portal.h"

namespace ql::wayland {
namespace {

// Client coordinates as the engine takes them: signed 16-bit, as on the other hosts.
int32_t ClientCoordinate(int64_t value) {
    return static_cast<int16_t>(value);
}

}  // namespace

DockWorkArea WaylandHost::WorkArea() const {
    const DockWorkArea area = window_.Area();
    return area.right > area.left ? area : startArea_;
}

void WaylandHost::CursorPollChanged(bool on) {
    if (on) {
        poll_.Start(x11::MonotonicMs());
    } else {
        poll_.Stop();
    }
}

std::optional<DockPoint> WaylandHost::QueryCursor() const {
    if (!known_) return DockPoint{0, kOutsideY};
    if (!inside_) return DockPoint{lastX_ == INT32_MIN ? 0 : lastX_, kOutsideY};
    const DockWindowPlace place = window_.Place();
    // Whole pixels, rounded toward minus infinity (left of or above the window stays negative).
    return DockPoint{ClientCoordinate((pointerX_ >> 8) - place.left),
                     ClientCoordinate((pointerY_ >> 8) - place.top)};
}

DockWindowPlace WaylandHost::WindowPlace() const {
    return window_.Place();
}

void WaylandHost::MoveWindow(int32_t left, int32_t top) {
    window_.Move(left, top);
}

void WaylandHost::EndRunLoop() {
    endProgram_();
}

void WaylandHost::OpenAddress(const std::string& address) {
    x11::OpenPortal(address);
}

void WaylandHost::PresentRect(const Rect16& rect) {
    window_.Present(EngineFrameView(), rect);
}

void WaylandHost::Post(DockPoint point) {
    wakePump_();
    lastX_ = point.x;
    lastY_ = point.y;
    EnginePostPointerMove(point.x, point.y);
}

void WaylandHost::Motion(wl_fixed_t x, wl_fixed_t y, bool relativeMotion) {
    known_ = true;
    inside_ = true;
    if (buttons_ == 0 || !relativeMotion) {
        const DockWindowPlace now = window_.Place();
        const DockPoint origin = buttons_ == 0 ? DockPoint{now.left, now.top} : pressPlace_;
        pointerX_ = static_cast<int64_t>(origin.x) * 256 + x;
        pointerY_ = static_cast<int64_t>(origin.y) * 256 + y;
    }
    wakePump_();  // the pump step posts it
    // While motion arrives the pointer's place is known: the poll is needed only once it stops.
    poll_.Postpone(x11::MonotonicMs());
    motionPending_ = true;
}

void WaylandHost::RelativeMotion(wl_fixed_t dx, wl_fixed_t dy) {
    if (buttons_ == 0) return;  // the surface stays, its coordinates say it all
    pointerX_ += dx;
    pointerY_ += dy;
}

void WaylandHost::Leave() {
    inside_ = false;
    motionPending_ = false;
    if (!known_) return;
    const DockPoint outside = CursorPosition();
    if (outside.x != lastX_ || outside.y != lastY_) Post(outside);
}

void WaylandHost::FlushMotion() {
    if (!motionPending_) return;
    motionPending_ = false;
    Post(CursorPosition());
}

void WaylandHost::Button(uint32_t button, bool pressed) {
    const uint32_t bit = button == BTN_LEFT     ? 1
                         : button == BTN_RIGHT  ? 2
                         : button == BTN_MIDDLE ? 4
                                                : 0;
    if (pressed && buttons_ == 0) {
        const DockWindowPlace now = window_.Place();
        pressPlace_ = {now.left, now.top};
    }
    buttons_ = pressed ? buttons_ | bit : buttons_ & ~bit;
    if (button != BTN_LEFT && button != BTN_RIGHT) return;
    // Only the primary button's release reaches the dock.
    if (button == BTN_RIGHT && !pressed) return;
    FlushMotion();
    wakePump_();
    const DockPoint at = CursorPosition();
    if (button == BTN_RIGHT) {
        EnginePostSecondaryDown(at.x, at.y);
    } else if (pressed) {
        EnginePostPointerDown(at.x, at.y);
    } else {
        EnginePostPointerUp(at.x, at.y);
    }
}

void WaylandHost::PollCursor() {
    FlushMotion();
    const DockPoint point = CursorPosition();
    if (point.x == lastX_ && point.y == lastY_) return;
    Post(point);
}

}  // namespace ql::wayland
