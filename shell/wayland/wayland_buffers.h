// The window's shared-memory buffers: whole-window ARGB8888 (premultiplied) buffers in one
// memfd pool. The compositor reads a committed buffer until it releases it, so a buffer is
// written only while it is free; each remembers what of the window's picture it lacks since it
// was last written, and catches up on that part alone.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/foundation/geometry.h"
#include "engine/raster/surface.h"

namespace ql::wayland {

class ShmBuffers {
  public:
    static constexpr int kCount = 2;

    ShmBuffers() = default;
    ~ShmBuffers() { Destroy(); }
    ShmBuffers(const ShmBuffers&) = delete;
    ShmBuffers& operator=(const ShmBuffers&) = delete;

    // kCount buffers of width × height, all transparent; false when the memory cannot be had.
    bool Create(wl_shm* shm, int32_t width, int32_t height);
    void Destroy();

    // A buffer the compositor does not hold, with `changed` (the part of `bitmap` that changed
    // since the last call) and everything else it missed copied in, marked held; none when
    // every buffer is held, in which case nothing is marked and `changed` is not taken.
    wl_buffer* Take(const Pixel* bitmap, const Rect16& changed);

    // Runs when the compositor releases a buffer (a commit that waited may go now).
    std::function<void()> released;

  private:
    struct Buffer {
        ShmBuffers* owner = nullptr;
        wl_buffer* buffer = nullptr;
        Pixel* pixels = nullptr;
        bool held = false;
        Rect16 stale{};  // what it lacks of the picture
    };
    static void OnRelease(void* data, wl_buffer* buffer);
    static const wl_buffer_listener kListener;

    int32_t width_ = 0;
    int32_t height_ = 0;
    void* memory_ = nullptr;
    size_t size_ = 0;
    std::vector<Buffer> buffers_;
};

}  // namespace ql::wayland
