// Pixel access shared by the raster operations: where a pixel lies in its Surface and the value
// of one of its channels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/raster/surface.h"

namespace ql {

// Surfaces have a stride of exactly `width` pixels.
inline Pixel* PixelAt(const Surface* s, int32_t x, int32_t y) {
    return s->pixels + static_cast<ptrdiff_t>(y) * s->width + x;
}

// The byte of `p` at bit `shift` (24 alpha, 16 red, 8 green, 0 blue).
inline int32_t Channel(Pixel p, int shift) {
    return static_cast<int32_t>((p >> shift) & 255);
}

}  // namespace ql
