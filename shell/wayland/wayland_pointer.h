// The seat's pointer: taken when the seat gains the pointer capability and dropped when it
// loses it (a pointer kept past that hears nothing from the next device). Its events on the
// dock's surface arrive here in surface coordinates, and, where the compositor
// offers it, its relative motion: the pointer's own movement, whatever the surface does.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>

#include "shell/wayland/wayland_connection.h"

namespace ql::wayland {

class SeatPointer {
  public:
    struct Handlers {
        std::function<bool(const wl_surface*)> isDock;  // events on other surfaces are dropped
        std::function<void(wl_fixed_t x, wl_fixed_t y)> motion;  // entering is a motion too
        std::function<void()> leave;
        std::function<void(uint32_t button, bool pressed)> button;  // Linux input codes
        std::function<void(wl_fixed_t dx, wl_fixed_t dy)> relativeMotion;
    };

    explicit SeatPointer(Handlers handlers) : handlers_(std::move(handlers)) {}
    ~SeatPointer() { SetSeat(nullptr, nullptr); }
    SeatPointer(const SeatPointer&) = delete;
    SeatPointer& operator=(const SeatPointer&) = delete;

    // Follows this seat's capabilities; none drops the pointer. `relative` (none where the
    // compositor lacks it) gives each pointer its relative motion.
    void SetSeat(wl_seat* seat, zwp_relative_pointer_manager_v1* relative);
    bool HasRelativeMotion() const { return relative_ != nullptr; }

  private:
    void Drop();
    static void OnCapabilities(void* data, wl_seat* seat, uint32_t capabilities);
    static void OnName(void* data, wl_seat* seat, const char* name);
    static void OnEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface,
                        wl_fixed_t x, wl_fixed_t y);
    static void OnLeave(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface);
    static void OnMotion(void* data, wl_pointer* pointer, uint32_t time, wl_fixed_t x,
                         wl_fixed_t y);
    static void OnButton(void* data, wl_pointer* pointer, uint32_t serial, uint32_t time,
                         uint32_t button, uint32_t state);
    static void OnAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
    static void OnFrame(void*, wl_pointer*) {}
    static void OnAxisSource(void*, wl_pointer*, uint32_t) {}
    static void OnAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
    static void OnAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
    static void OnAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
    static void OnRelativeMotion(void* data, zwp_relative_pointer_v1* pointer, uint32_t timeHigh,
                                 uint32_t timeLow, wl_fixed_t dx, wl_fixed_t dy,
                                 wl_fixed_t dxUnaccelerated, wl_fixed_t dyUnaccelerated);
    static const wl_seat_listener kSeatListener;
    static const wl_pointer_listener kPointerListener;
    static const zwp_relative_pointer_v1_listener kRelativeListener;

    Handlers handlers_;
    wl_seat* seat_ = nullptr;
    zwp_relative_pointer_manager_v1* relativeManager_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    zwp_relative_pointer_v1* relative_ = nullptr;
    bool onDock_ = false;
};

}  // namespace ql::wayland
