/*
 * Lays a rectangle of straight-alpha pixels over a backdrop row by row, through a routine chosen
 * once per call for the requested vector level.
 */
#include "engine/raster/premultiply_over.h"

#include <cstddef>

#include "engine/raster/premultiply_over_kernel.h"
#include "engine/raster/row_table.h"

namespace ql {

void PremultiplyOverRowScalar(const Pixel* source, const Pixel* backdrop, Pixel* target,
                              int32_t n) {
    // For example 0x80FF0000 over white gives 0x80FE7F7F: red is 127 premultiplied plus a backdrop
    // share of 127, green and blue are the share alone.
    for (int32_t x = 0; x < n; ++x) target[x] = PremultiplyOverPixel(source[x], backdrop[x]);
}

void PremultiplyOverRowSse2(const Pixel* source, const Pixel* backdrop, Pixel* target, int32_t n) {
#if defined(QL_SIMD_X86)
    PremultiplyOverKernel<Vec128>::Row(source, backdrop, target, n);
#else
    PremultiplyOverRowScalar(source, backdrop, target, n);
#endif
}

void PremultiplyOverRectAt(SimdLevel level, const Pixel* source, const Pixel* backdrop,
                           Pixel* target, int32_t width, const Rect16* rect) {
    // Leaves before the row lookup, so a row routine is always given at least one pixel.
    if (rect->right <= rect->left) return;
    const auto row = RasterRowsAt(level).premultiplyOverRow;
    const int32_t n = rect->right - rect->left;
    for (int32_t y = rect->top; y < rect->bottom; ++y) {
        // One offset serves all three buffers, so they must share the same width and origin.
        const size_t start = static_cast<size_t>(y) * static_cast<size_t>(width) + rect->left;
        row(source + start, backdrop + start, target + start, n);
    }
}

void PremultiplyOverRect(const Pixel* source, const Pixel* backdrop, Pixel* target,
                         int32_t width, const Rect16* rect) {
    PremultiplyOverRectAt(SimdLevelActive(), source, backdrop, target, width, rect);
}

}  // namespace ql
