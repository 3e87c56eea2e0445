/*
 * Follows one seat's pointer and passes on to the handlers what happens on the dock's surface.
 * SetSeat listens to the seat, whose capability events take or drop the pointer; the pointer's
 * enter event then decides whether the dock is under it. That answer stays in onDock_ and gates
 * motion, buttons, relative motion and leave until the next enter or leave. Callbacks get the
 * SeatPointer back through the listener's data pointer.
 */
#include "shell/wayland/wayland_pointer.h"

namespace ql::wayland {

const wl_seat_listener SeatPointer::kSeatListener = {SeatPointer::OnCapabilities,
                                                     SeatPointer::OnName};
const wl_pointer_listener SeatPointer::kPointerListener = {
    SeatPointer::OnEnter,       SeatPointer::OnLeave,    SeatPointer::OnMotion,
    SeatPointer::OnButton,      SeatPointer::OnAxis,     SeatPointer::OnFrame,
    SeatPointer::OnAxisSource,  SeatPointer::OnAxisStop, SeatPointer::OnAxisDiscrete,
    SeatPointer::OnAxisValue120};

const zwp_relative_pointer_v1_listener SeatPointer::kRelativeListener = {
    SeatPointer::OnRelativeMotion};

void SeatPointer::SetSeat(wl_seat* seat, zwp_relative_pointer_manager_v1* relative) {
    // The old pointer goes first, while a dock under it can still be told of the leave. The
    // destructor comes through here too, so the leave handler must still be callable then.
    Drop();
    seat_ = seat;
    relativeManager_ = relative;
    if (seat_ != nullptr) wl_seat_add_listener(seat_, &kSeatListener, this);
}

void SeatPointer::Drop() {
    // relative_ is made only from a live pointer, so without a pointer there is nothing else to
    // release.
    if (pointer_ == nullptr) return;
    if (relative_ != nullptr) zwp_relative_pointer_v1_destroy(relative_);
    relative_ = nullptr;
    // The release request exists only from a certain wl_pointer version on; an older pointer can
    // only be destroyed on the client's side.
    if (wl_pointer_get_version(pointer_) >= WL_POINTER_RELEASE_SINCE_VERSION) {
        wl_pointer_release(pointer_);
    } else {
        wl_pointer_destroy(pointer_);
    }
    pointer_ = nullptr;
    // A destroyed pointer delivers no leave event, so the dock is told here, or it would go on
    // believing the pointer is over it.
    if (onDock_ && handlers_.leave) handlers_.leave();
    onDock_ = false;
}

void SeatPointer::OnCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto* self = static_cast<SeatPointer*>(data);
    const bool has = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    // The event also comes when another capability changes, such as the keyboard; a pointer
    // already held is kept.
    if (has && self->pointer_ == nullptr) {
        self->pointer_ = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(self->pointer_, &kPointerListener, self);
    } else if (!has) {
        self->Drop();
    }
}

void SeatPointer::OnName(void*, wl_seat*, const char*) {}

// The relative pointer is asked for at the first enter: a pointer taken just after its device
// went away never hears one, and wlroots 0.15 (sway 1.7) crashes on a relative pointer for it.
void SeatPointer::OnEnter(void* data, wl_pointer* pointer, uint32_t, wl_surface* surface,
                          wl_fixed_t x, wl_fixed_t y) {
    auto* self = static_cast<SeatPointer*>(data);
    if (self->relative_ == nullptr && self->relativeManager_ != nullptr) {
        self->relative_ =
            zwp_relative_pointer_manager_v1_get_relative_pointer(self->relativeManager_, pointer);
        zwp_relative_pointer_v1_add_listener(self->relative_, &kRelativeListener, self);
    }
    // Later motion and button events name no surface, so the answer is remembered from here.
    self->onDock_ = self->handlers_.isDock(surface);
    // The enter event carries the first position; without passing it on, the dock would not know
    // where the pointer is until it moved.
    if (self->onDock_) self->handlers_.motion(x, y);
}

void SeatPointer::OnLeave(void* data, wl_pointer*, uint32_t, wl_surface*) {
    auto* self = static_cast<SeatPointer*>(data);
    // Leaving another surface of the program is not reported.
    if (self->onDock_) self->handlers_.leave();
    self->onDock_ = false;
}

void SeatPointer::OnMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto* self = static_cast<SeatPointer*>(data);
    if (self->onDock_) self->handlers_.motion(x, y);
}

void SeatPointer::OnButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button,
                           uint32_t state) {
    auto* self = static_cast<SeatPointer*>(data);
    if (self->onDock_) {
        self->handlers_.button(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
    }
}

// Sent only while the pointer is on one of the program's surfaces, or held pressed on one.
void SeatPointer::OnRelativeMotion(void* data, zwp_relative_pointer_v1*, uint32_t, uint32_t,
                                   wl_fixed_t dx, wl_fixed_t dy, wl_fixed_t, wl_fixed_t) {
    auto* self = static_cast<SeatPointer*>(data);
    if (self->onDock_) self->handlers_.relativeMotion(dx, dy);
}

}  // namespace ql::wayland
