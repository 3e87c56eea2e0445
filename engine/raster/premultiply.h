// Conversion of straight-alpha FrameBuffer pixels to the premultiplied form window systems
// take: alpha 0 gives 0, alpha 255 the pixel unchanged, otherwise each colour byte times alpha
// shifted right by 8, the alpha byte kept.
#pragma once

#include <cstdint>

#include "engine/foundation/geometry.h"
#include "engine/raster/simd.h"
#include "engine/raster/surface.h"

namespace ql {

inline Pixel PremultiplyPixel(Pixel s) {
    const uint32_t a = s >> 24;
    if (a == 0) return 0;
    if (a == 255) return s;
    const uint32_t r = ((s >> 16) & 0xFF) * a >> 8;
    const uint32_t g = ((s >> 8) & 0xFF) * a >> 8;
    const uint32_t b = (s & 0xFF) * a >> 8;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Converts `rect` (inside the frame) of `source` into the same pixels of `target`; both are
// `width` pixels per row. Takes the widest vector form the processor may use.
void PremultiplyRect(const Pixel* source, Pixel* target, int32_t width, const Rect16* rect);

// The same with the vector forms capped at `level` (and at what the build and the processor
// have); SimdLevel::Scalar is the pixel-by-pixel form the others are checked against.
void PremultiplyRectAt(SimdLevel level, const Pixel* source, Pixel* target, int32_t width,
                       const Rect16* rect);

// One row of n pixels in each form; the vector ones only where the run may use them.
void PremultiplyRowScalar(const Pixel* source, Pixel* target, int32_t n);
void PremultiplyRowSse2(const Pixel* source, Pixel* target, int32_t n);
void PremultiplyRowAvx2(const Pixel* source, Pixel* target, int32_t n);

}  // namespace ql
