/*
 * Walks a rectangle of a frame row by row and hands each row to a premultiply routine chosen once
 * per call for the requested vector level.
 */
#include "engine/raster/premultiply.h"

#include <cstddef>

#include "engine/raster/premultiply_kernel.h"
#include "engine/raster/row_table.h"

namespace ql {

void PremultiplyRowScalar(const Pixel* source, Pixel* target, int32_t n) {
    // For example 0x80FF0000 becomes 0x807F0000, since 255 × 128 >> 8 is 127.
    for (int32_t x = 0; x < n; ++x) target[x] = PremultiplyPixel(source[x]);
}

void PremultiplyRowSse2(const Pixel* source, Pixel* target, int32_t n) {
#if defined(QL_SIMD_X86)
    PremultiplyKernel<Vec128>::Row(source, target, n);
#else
    PremultiplyRowScalar(source, target, n);
#endif
}

void PremultiplyRectAt(SimdLevel level, const Pixel* source, Pixel* target, int32_t width,
                       const Rect16* rect) {
    // An empty or inverted height needs no such test, as the loop below then runs zero times.
    if (rect->right <= rect->left) return;
    const auto row = RasterRowsAt(level).premultiplyRow;
    const int32_t n = rect->right - rect->left;
    for (int32_t y = rect->top; y < rect->bottom; ++y) {
        // Index of the row's first pixel: width 100, top 2 and left 10 give 210.
        const size_t start = static_cast<size_t>(y) * static_cast<size_t>(width) + rect->left;
        row(source + start, target + start, n);
    }
}

void PremultiplyRect(const Pixel* source, Pixel* target, int32_t width, const Rect16* rect) {
    PremultiplyRectAt(SimdLevelActive(), source, target, width, rect);
}

}  // namespace ql
