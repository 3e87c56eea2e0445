// Blending whole rows with BlendPixelOver's arithmetic on the widest vector path the run may use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/raster/blend_rule.h"
#include "engine/raster/surface.h"

namespace ql {

// Replaces dst[i] by BlendPixelOver(src[i], dst[i], opacity) for i in 0 … count − 1, reading
// no destination pixel under a transparent source pixel. Every path gives the same pixels as
// BlendRowScalar.
void BlendRow(Pixel* dst, const Pixel* src, int32_t count, uint8_t opacity);

// BlendRow over `rows` rows of `width` pixels, whose starts lie dstStride and srcStride pixels
// apart. One call for a whole block keeps the per-row cost to the loop itself, which matters
// for icon-sized rows.
void BlendRows(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
               int32_t width, int32_t rows, uint8_t opacity);

// The destination rows first copied from `under` (another picture's rows), then BlendRows of the
// source over them, in one pass that never reads the destination: what a compositor's copy of
// one layer followed by a blend-mode layer over it gives.
void BlendRowsOnto(Pixel* dst, ptrdiff_t dstStride, const Pixel* under, ptrdiff_t underStride,
                   const Pixel* src, ptrdiff_t srcStride, int32_t width, int32_t rows,
                   uint8_t opacity);

// The destination rows first filled with `background`, then BlendRows of the source over them,
// in one pass that never reads the destination: what a compositor's clear followed by the first
// layer drawn gives.
void BlendRowsOntoBackground(Pixel* dst, ptrdiff_t dstStride, const Pixel* src,
                             ptrdiff_t srcStride, int32_t width, int32_t rows, uint8_t opacity,
                             Pixel background);

}  // namespace ql
