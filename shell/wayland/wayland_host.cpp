#include "shell/wayland/wayland_host.h"

#include <linux/input-event-codes.h>

#include "engine/runtime/engine.h"
#include "shell/posix/posix_portal.h"
#include "shell/posix/posix_timer.h"

namespace ql::wayland {
namespace {

// Client coordinates as the dock takes them: signed 16-bit, as on the other hosts.
int32_t ClientCoordinate(int64_t value) {
    return static_cast<int16_t>(value);
}

}  // namespace

DockWorkArea WaylandHost::WorkArea() const {
    const DockWorkArea area = window_.Area();
    return area.right > area.left ? area : startArea_;
}

std::optional<DockPoint> WaylandHost::QueryCursor() const {
    if (!known_) return DockPoint{0, kOutsideY};
    if (!inside_) return DockPoint{seen_.x, kOutsideY};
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

bool WaylandHost::PutInTray() {
    if (!item_.Show()) return false;
    window_.Hide();
    return true;
}

bool WaylandHost::TakeOutOfTray() {
    item_.Hide();
    if (!window_.Hidden()) return false;
    window_.Show();
    return true;
}

void WaylandHost::OpenAddress(const std::string& address) {
    posix::OpenPortal(address);
}

void WaylandHost::PresentRect(const Rect16& rect) {
    window_.Present(EngineFrameView(), rect);
}

void WaylandHost::SetTicking(SessionTick tick, bool on, uint32_t) {
    if (tick == SessionTick::Pump) pumping_ = on;
}

uint32_t WaylandHost::NowMs() const {
    return static_cast<uint32_t>(posix::MonotonicMs());
}

DockPoint WaylandHost::Seen() {
    seen_ = *QueryCursor();
    return seen_;
}

DockPoint WaylandHost::Motion(wl_fixed_t x, wl_fixed_t y, bool relativeMotion) {
    known_ = true;
    inside_ = true;
    if (buttons_ == 0 || !relativeMotion) {
        const DockWindowPlace now = window_.Place();
        const DockPoint origin = buttons_ == 0 ? DockPoint{now.left, now.top} : pressPlace_;
        pointerX_ = static_cast<int64_t>(origin.x) * 256 + SurfaceToBufferX(window_.Mapping(), x);
        pointerY_ = static_cast<int64_t>(origin.y) * 256 + SurfaceToBufferY(window_.Mapping(), y);
    }
    return Seen();
}

std::optional<DockPoint> WaylandHost::RelativeMotion(wl_fixed_t dx, wl_fixed_t dy) {
    if (buttons_ == 0) return std::nullopt;  // the surface stays, its coordinates say it all
    pointerX_ += MotionToPixels(dx, window_.Mapping().scale120);
    pointerY_ += MotionToPixels(dy, window_.Mapping().scale120);
    return Seen();
}

std::optional<DockPoint> WaylandHost::Leave() {
    inside_ = false;
    if (!known_) return std::nullopt;
    const DockPoint outside = *QueryCursor();
    if (outside.x == seen_.x && outside.y == seen_.y) return std::nullopt;
    seen_ = outside;
    return outside;
}

WaylandHost::Press WaylandHost::Button(uint32_t button, bool pressed) {
    const uint32_t bit = button == BTN_LEFT     ? 1
                         : button == BTN_RIGHT  ? 2
                         : button == BTN_MIDDLE ? 4
                                                : 0;
    if (pressed && buttons_ == 0) {
        const DockWindowPlace now = window_.Place();
        pressPlace_ = {now.left, now.top};
    }
    buttons_ = pressed ? buttons_ | bit : buttons_ & ~bit;
    // Only the primary button's release reaches the dock.
    const ButtonMeaning meaning =
        button == BTN_LEFT ? (pressed ? ButtonMeaning::PrimaryDown : ButtonMeaning::PrimaryUp)
        : button == BTN_RIGHT && pressed ? ButtonMeaning::SecondaryDown
                                         : ButtonMeaning::Nothing;
    if (meaning == ButtonMeaning::Nothing) return {meaning, seen_};
    return {meaning, Seen()};
}

}  // namespace ql::wayland
