// Straight-alpha FrameBuffer pixels laid over an opaque backdrop, for a window that has no
// alpha of its own: each colour is the premultiplied colour plus the backdrop's colour times
// (255 − alpha), divided by 255 with the rounding compositors use (pixman's), so that the result
// equals what a compositor shows of the premultiplied window over the same backdrop.
// The alpha byte is kept, so the window's shape can still be read from the result; a pixel of
// alpha 0 gives 0, as the shape leaves it out.
#pragma once

#include <cstdint>

#include "engine/foundation/geometry.h"
#include "engine/raster/premultiply.h"
#include "engine/raster/simd.h"
#include "engine/raster/surface.h"

namespace ql {

// x × y / 255, rounded as compositors round it.
inline uint32_t MultiplyUnit8(uint32_t x, uint32_t y) {
    const uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// `s` straight alpha, `backdrop` 0x??RRGGBB (its top byte is ignored).
inline Pixel PremultiplyOverPixel(Pixel s, Pixel backdrop) {
    const uint32_t a = s >> 24;
    if (a == 0) return 0;
    if (a == 255) return s;
    const Pixel p = PremultiplyPixel(s);
    const uint32_t rest = 255 - a;
    const uint32_t r = ((p >> 16) & 0xFF) + MultiplyUnit8((backdrop >> 16) & 0xFF, rest);
    const uint32_t g = ((p >> 8) & 0xFF) + MultiplyUnit8((backdrop >> 8) & 0xFF, rest);
    const uint32_t b = (p & 0xFF) + MultiplyUnit8(backdrop & 0xFF, rest);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Converts `rect` (inside the frame) of `source` over the same pixels of `backdrop` into
// `target`; all three are `width` pixels per row.
void PremultiplyOverRect(const Pixel* source, const Pixel* backdrop, Pixel* target,
                         int32_t width, const Rect16* rect);

// The same with the vector forms capped at `level`; SimdLevel::Scalar is the pixel-by-pixel
// form the others are checked against.
void PremultiplyOverRectAt(SimdLevel level, const Pixel* source, const Pixel* backdrop,
                           Pixel* target, int32_t width, const Rect16* rect);

// One row of n pixels in each form, for the raster's row table (row_table.h).
void PremultiplyOverRowScalar(const Pixel* source, const Pixel* backdrop, Pixel* target,
                              int32_t n);
void PremultiplyOverRowSse2(const Pixel* source, const Pixel* backdrop, Pixel* target, int32_t n);
void PremultiplyOverRowAvx2(const Pixel* source, const Pixel* backdrop, Pixel* target, int32_t n);

}  // namespace ql
