#include "engine/raster/blend_row.h"

#include "engine/raster/row_table.h"

namespace ql {

void BlendRows(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
               int32_t width, int32_t rows, uint8_t opacity) {
    RasterRows().blendRows(dst, dstStride, src, srcStride, width, rows, opacity);
}

void BlendRowsOnto(Pixel* dst, ptrdiff_t dstStride, const Pixel* under, ptrdiff_t underStride,
                   const Pixel* src, ptrdiff_t srcStride, int32_t width, int32_t rows,
                   uint8_t opacity) {
    RasterRows().blendRowsOnto(dst, dstStride, under, underStride, src, srcStride, width, rows,
                               opacity);
}

void BlendRowsOntoBackground(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
                             int32_t width, int32_t rows, uint8_t opacity, Pixel background) {
    // The vector forms take the rule's case of a transparent destination, so they serve only
    // backgrounds of alpha 0 (the scene's own); others are filled and blended.
    if (PixelAlpha(background) != 0 || width <= 0) {
        BlendRowsOntoBackgroundScalar(dst, dstStride, src, srcStride, width, rows, opacity,
                                      background);
        return;
    }
    RasterRows().blendRowsOntoClear(dst, dstStride, src, srcStride, width, rows, opacity,
                                    background);
}

void BlendRow(Pixel* dst, const Pixel* src, int32_t count, uint8_t opacity) {
    // With a single row the strides never lead to another row, so 0 serves.
    BlendRows(dst, 0, src, 0, count, 1, opacity);
}

}  // namespace ql
