// Blending whole rows with BlendPixelOver's arithmetic, and the exact division it needs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/raster/surface.h"

namespace ql {

// Replaces dst[i] by BlendPixelOver(src[i], dst[i], opacity) for i in 0 … count − 1, reading
// no destination pixel under a transparent source pixel. Uses the widest vector path the
// processor has; every path gives the same pixels as BlendRowScalar.
void BlendRow(Pixel* dst, const Pixel* src, int32_t count, uint8_t opacity);

// BlendRow over `rows` rows of `width` pixels, whose starts lie dstStride and srcStride pixels
// apart. One call for a whole block keeps the per-row cost to the loop itself, which matters
// for icon-sized rows.
void BlendRows(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
               int32_t width, int32_t rows, uint8_t opacity);

// The pixel-by-pixel reference of BlendRow, and of BlendRows row by row.
void BlendRowScalar(Pixel* dst, const Pixel* src, int32_t count, uint8_t opacity);
void BlendRowsScalar(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
                     int32_t width, int32_t rows, uint8_t opacity);

// The source's share of the colour over a partly transparent destination:
// (k × 256) / ((((256 − k) × da) >> 8) + k) for coverage k (0 … 255) and destination alpha da
// (1 … 254), computed with a reciprocal table instead of a division.
int32_t BlendShare(int32_t k, int32_t da);

// The same share with the integer division written out; the reference of BlendShare.
int32_t BlendShareDivide(int32_t k, int32_t da);

}  // namespace ql
