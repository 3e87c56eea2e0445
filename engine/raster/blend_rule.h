// The engine's single blending rule: source-over for straight alpha in exact integers, for one
// pixel and pixel by pixel over a row. Every blit, effect, scaler and the compositor reads it
// from here; the vector rows of blend_row.h are held against these forms.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/raster/surface.h"

namespace ql {

// Source-over of `source` onto `destination` with the source alpha scaled by `opacity`.
Pixel BlendPixelOver(Pixel source, Pixel destination, uint8_t opacity);

// Replaces dst[i] by BlendPixelOver(src[i], dst[i], opacity) for i in 0 … count − 1, reading no
// destination pixel under a transparent source pixel; the reference of BlendRow.
void BlendRowScalar(Pixel* dst, const Pixel* src, int32_t count, uint8_t opacity);
// BlendRowScalar over `rows` rows whose starts lie dstStride and srcStride pixels apart.
void BlendRowsScalar(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
                     int32_t width, int32_t rows, uint8_t opacity);

// Copies the `under` rows to dst, then blends the source over them with BlendRowsScalar: the
// reference of BlendRowsOnto.
void BlendRowsOntoScalar(Pixel* dst, ptrdiff_t dstStride, const Pixel* under,
                         ptrdiff_t underStride, const Pixel* src, ptrdiff_t srcStride,
                         int32_t width, int32_t rows, uint8_t opacity);

// Fills the rows with `background`, then blends the source over them with BlendRowsScalar:
// the reference of BlendRowsOntoBackground.
void BlendRowsOntoBackgroundScalar(Pixel* dst, ptrdiff_t dstStride, const Pixel* src,
                                   ptrdiff_t srcStride, int32_t width, int32_t rows,
                                   uint8_t opacity, Pixel background);

// The source's share of the colour over a partly transparent destination:
// (k × 256) / ((((256 − k) × da) >> 8) + k) for coverage k (0 … 255) and destination alpha da
// (1 … 254), computed with a reciprocal table instead of a division.
int32_t BlendShare(int32_t k, int32_t da);

// The same share with the integer division written out; the reference of BlendShare.
int32_t BlendShareDivide(int32_t k, int32_t da);

}  // namespace ql
