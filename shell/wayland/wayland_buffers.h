// The window's shared-memory buffers: whole-window ARGB8888 (premultiplied) buffers in one
// memfd pool. The compositor reads a committed buffer until it releases it, so a buffer is
// written only while it is free. Each remembers what of the window's picture it lacks (what
// changed while it was away) and where it holds anything but zero, so that bringing it up to
// date writes only those parts, straight from the frame, and nothing is copied twice.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <vector>

#include "engine/foundation/geometry.h"
#include "engine/raster/surface.h"
#include "shell/posix/posix_bitmap_rows.h"
#include "shell/wayland/wayland_damage.h"

namespace ql::wayland {

class ShmBuffers {
  public:
    static constexpr int kCount = 2;

    struct Buffer {
        wl_buffer* buffer = nullptr;
        Pixel* pixels = nullptr;
        bool held = false;
        DamageList lacks;         // what of the picture changed since it was last written
        posix::BitmapRows rows;  // where it may hold anything but zero
    };

    ShmBuffers() = default;
    ~ShmBuffers() { Destroy(); }
    ShmBuffers(const ShmBuffers&) = delete;
    ShmBuffers& operator=(const ShmBuffers&) = delete;

    // kCount buffers of width × height, all transparent; false when the memory cannot be had.
    bool Create(wl_shm* shm, int32_t width, int32_t height);
    void Destroy();

    // A buffer the compositor does not hold, for the next commit; none when every one is held.
    // Before it goes, what it lacks and what changed since the last commit are written into it.
    Buffer* Free();
    // `buffer`, written up to date, goes to the compositor with `changed`: it is held until
    // released, and every other buffer lacks what changed.
    wl_buffer* Send(Buffer& buffer, const DamageList& changed);

  private:
    static void OnRelease(void* data, wl_buffer* buffer);
    static const wl_buffer_listener kListener;

    void* memory_ = nullptr;
    size_t size_ = 0;
    std::vector<Buffer> buffers_;
};

}  // namespace ql::wayland
