/*
 * Splits one anonymous memory file into equal whole-window buffers shared with the compositor. A
 * commit takes a buffer from Free, has its pixels brought up to date, and passes it to Send, which
 * marks it held until the release event clears the flag. Send also adds the change to what the
 * other buffers lack, so that each can catch up later.
 */
#include "shell/wayland/wayland_buffers.h"

#include <sys/mman.h>
#include <unistd.h>

namespace ql::wayland {

const wl_buffer_listener ShmBuffers::kListener = {ShmBuffers::OnRelease};

void ShmBuffers::OnRelease(void* data, wl_buffer*) {
    // The loop's next turn commits what waited for a free buffer.
    static_cast<Buffer*>(data)->held = false;
}

bool ShmBuffers::Create(wl_shm* shm, int32_t width, int32_t height) {
    Destroy();
    if (width <= 0 || height <= 0) return false;
    const size_t one = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    const size_t size = one * kCount;
    if (size > static_cast<size_t>(INT32_MAX)) return false;  // a pool's size is 32-bit
    const int fd = memfd_create("quenlow-window", MFD_CLOEXEC);
    if (fd < 0) return false;
    void* memory = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(size)) == 0) {
        memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    if (memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
    close(fd);  // the compositor has its own descriptor, the mapping stays
    memory_ = memory;
    size_ = size;
    // Sized once, before the loop: each listener keeps a pointer to its element, so the vector
    // must not reallocate while the buffers live.
    buffers_.resize(kCount);
    for (int i = 0; i < kCount; ++i) {
        Buffer& b = buffers_[i];
        b.pixels = reinterpret_cast<Pixel*>(static_cast<uint8_t*>(memory) + one * i);
        // At 100 × 50 one buffer takes 20000 bytes, so the second starts at offset 20000 of a
        // 40000-byte pool.
        b.buffer = wl_shm_pool_create_buffer(pool, static_cast<int32_t>(one * i), width, height,
                                             width * 4, WL_SHM_FORMAT_ARGB8888);
        wl_buffer_add_listener(b.buffer, &kListener, &b);
        b.rows.Reset(width, height);
    }
    wl_shm_pool_destroy(pool);
    return true;
}

void ShmBuffers::Destroy() {
    // The proxies go before the elements that serve as their listener data, so no release event
    // can write into a freed Buffer.
    for (Buffer& b : buffers_) {
        if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
    }
    buffers_.clear();
    if (memory_ != nullptr) munmap(memory_, size_);
    memory_ = nullptr;
    size_ = 0;
}

ShmBuffers::Buffer* ShmBuffers::Free() {
    for (Buffer& b : buffers_) {
        if (!b.held) return &b;
    }
    return nullptr;
}

wl_buffer* ShmBuffers::Send(Buffer& buffer, const DamageList& changed) {
    for (Buffer& b : buffers_) {
        if (&b == &buffer) continue;
        for (const Rect16& r : changed.Rects()) b.lacks.Add(r);
    }
    buffer.lacks.Clear();
    buffer.held = true;
    return buffer.buffer;
}

}  // namespace ql::wayland
